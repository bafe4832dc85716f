/*
 * Opens a file through platform::openForReading and turns what that found into a ReadFault, then
 * hands out the bytes piece by piece. read gives nothing both when the file never opened, which
 * fault() explains, and when the system reports an error.
 */
#include "store/disk/InputFile.h"

namespace kelvane {

InputFile::InputFile(const std::filesystem::path &file)
{
    platform::ReadOpening opening = platform::ReadOpening::Missing;
    file_ = platform::openForReading(file, opening, size_);
    switch (opening) {
    case platform::ReadOpening::Opened:
        fault_ = ReadFault::None;
        break;
    case platform::ReadOpening::NotAFile:
        fault_ = ReadFault::NotAFile;
        break;
    case platform::ReadOpening::Missing:
        fault_ = ReadFault::Missing;
        break;
    }
}

std::optional<std::size_t> InputFile::read(char *into, std::size_t size)
{
    if (!file_.isOpen())
        return std::nullopt;
    const std::int64_t count = platform::readBytes(file_, into, size);
    if (count < 0)
        return std::nullopt;
    return static_cast<std::size_t>(count);
}

} // namespace kelvane
