/*
 * Creates a uniquely named folder under the system's temporary directory and deletes it with its
 * contents on destruction.
 */
#include "support/TempFolder.h"

#include <atomic>
#include <chrono>
#include <random>
#include <string>

namespace kelvane::test {

TempFolder::TempFolder()
{
    static std::atomic<int> counter{0};
    std::random_device random;
    const auto name = "kelvane-test-" + std::to_string(random()) + "-" + std::to_string(counter++);
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Gives the owner back any rights a test removed, which could block the deletion; errors are
    // ignored so the destructor does not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

} // namespace kelvane::test
