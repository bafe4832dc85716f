/*
 * Checks which folder holds the program's data: KELVANE_HOME if it is set, else the program's own
 * folder when that is writable and not the installed one, else the user's data folder. ScopedEnv
 * fixes the environment for a case, as the values of the machine would otherwise decide the
 * result.
 */
#include "state/AppPaths.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace kelvane;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // A null value removes the variable. The name is kept as a pointer, so it has to outlive the
    // object, as a string literal does.
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        // The text getenv points to may change with the setenv below, so it is copied. An old_
        // without a value means the variable was not set, which differs from set but empty.
        if (const char *old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would put the old value back a second time.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(AppPaths, aCopyRunFromItsOwnFolderKeepsItsDataBesideItself)
{
    ScopedEnv noHome("KELVANE_HOME", nullptr);
    test::TempFolder folder;
    EXPECT_EQ(AppPaths::resolve(folder.path(), "/user/data").programFolder, folder.path());
}

TEST(AppPaths, anInstalledCopyKeepsItsDataInTheUsersFolder)
{
    ScopedEnv noHome("KELVANE_HOME", nullptr);
    EXPECT_EQ(AppPaths::resolve(installedBinFolder(), "/user/data").programFolder, "/user/data");
    // A folder nobody can write to, such as one that is not there, is not the user's either.
    test::TempFolder folder;
    EXPECT_EQ(AppPaths::resolve(folder.path() / "missing", "/user/data").programFolder, "/user/data");
}

TEST(AppPaths, kelvaneHomeWinsOverEveryOtherFolder)
{
    test::TempFolder folder;
    // setenv copies the text, so the temporary path may end with this statement.
    ScopedEnv home("KELVANE_HOME", (folder.path() / "home").c_str());
    EXPECT_EQ(AppPaths::resolve(installedBinFolder(), "/user/data").programFolder, folder.path() / "home");
    EXPECT_EQ(AppPaths::resolve(folder.path(), "/user/data").programFolder, folder.path() / "home");
}

TEST(AppPaths, theUsersDataFolderFollowsXdgDataHome)
{
    {
        ScopedEnv dataHome("XDG_DATA_HOME", "/srv/share");
        EXPECT_EQ(AppPaths::defaultUserDataFolder(), "/srv/share/kelvane");
    }
    ScopedEnv home("HOME", "/home/seller");
    // Unset, empty and relative values all fall back to .local/share under HOME. The cast gives
    // the list one element type; with a bare nullptr it could not be deduced.
    for (const char *unusable : {static_cast<const char *>(nullptr), "", "relative/share"}) {
        ScopedEnv dataHome("XDG_DATA_HOME", unusable);
        EXPECT_EQ(AppPaths::defaultUserDataFolder(), "/home/seller/.local/share/kelvane");
    }
}
