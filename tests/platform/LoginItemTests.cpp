/*
 * Drives LoginItem against a temporary configuration folder: enabling writes a desktop entry under
 * autostart whose Exec line runs the launcher, disabling removes it, and each failure comes back
 * as an error value. The fixture first creates an executable launcher so that enabling can
 * succeed. The failure tests build their own LoginItem with a broken launcher, a blocked or absent
 * autostart folder, or an empty path, and check that no entry appears. Separate tests pin the Exec
 * quoting rules, the defaults forProgram takes from XDG_CONFIG_HOME and from the running
 * executable, and the libexec layout.
 */
#include "platform/LoginItem.hpp"
#include "support/CommonTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace spinewise {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TemporaryDirectory;

/// Writes `path` with `mode`, making its folders.
void writeFile(const fs::path& path, fs::perms mode) {
    // Parents are made first so that a launcher under nested libexec folders can be written into a
    // fresh temporary directory.
    fs::create_directories(path.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the file exists
    // with its content before its permissions change.
    std::ofstream(path) << "#!/bin/sh\n";
    // Permissions are set after writing, so a mode without execute bits still leaves the written
    // content in place; the not-executable case relies on this.
    fs::permissions(path, mode);
}

class LoginItemTest : public ::testing::Test {
protected:
    // Members are initialised before the constructor body runs, so `launcher` already holds its
    // path here; only the launcher is created, not the autostart folder, so enabling must make
    // that folder itself.
    LoginItemTest() { writeFile(launcher, fs::perms::owner_all); }

    // Declared first because members initialise in declaration order and every path below is
    // computed from its path().
    TemporaryDirectory config;
    const fs::path autostart = config.path() / "autostart";
    // The one entry file the tests expect setEnabled to write under autostart for
    // kLauncherIdentifier.
    const fs::path entry = autostart / "com.brightfold.spinewise-launcher.desktop";
    const fs::path launcher = config.path() / "libexec/spinewise/spinewise-launcher";
    LoginItem item{std::string(LoginItem::kLauncherIdentifier), autostart, launcher};
};

TEST_F(LoginItemTest, EnablingWritesAnAutostartEntryThatRunsTheLauncher) {
    // setEnabled returns nullopt on success and an error object on failure.
    ASSERT_EQ(item.setEnabled(true), std::nullopt);

    // The file must match desktopEntry exactly; the checks below then pin the parts of that text
    // individually.
    EXPECT_EQ(readFile(entry), LoginItem::desktopEntry(launcher));
    const auto text = readFile(entry);
    // rfind with start position 0 only tests for a prefix, so the group header must be the very
    // first line.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    // Exec is matched with a newline on each side, so extra text before or after the path fails
    // the check.
    EXPECT_NE(text.find("\nExec=" + launcher.string() + "\n"), std::string::npos);
}

TEST_F(LoginItemTest, EnablingFailsAndWritesNothingWhenTheLauncherCannotRun) {
    const struct {
        const char* name;
        fs::path launcher;
        const char* reason;
    } cases[] = {
        {"missing", config.path() / "nowhere/spinewise-launcher", "No such file or directory"},
        {"a folder", config.path() / "libexec/spinewise", "not a file"},
        {"not executable", config.path() / "plain/spinewise-launcher", "not executable"},
    };
    // Only the third case's file is created, with read and write but no execute bits; the first
    // case's folder never exists, and the second names the folder that holds the fixture's own
    // launcher.
    writeFile(config.path() / "plain/spinewise-launcher", fs::perms::owner_read | fs::perms::owner_write);
    for (const auto& [name, path, reason] : cases) {
        SCOPED_TRACE(name);
        const LoginItem broken(std::string(LoginItem::kLauncherIdentifier), autostart, path);

        const auto error = broken.setEnabled(true);

        // ASSERT returns from the whole test, so a case that reports no error also skips the cases
        // after it; the dereferences below need the error.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description, "Failed to enable login item.");
        // The reason must name both the offending path and the cause, e.g. "not executable" for
        // the plain file.
        EXPECT_NE(error->reason.find(path.string()), std::string::npos) << error->reason;
        EXPECT_NE(error->reason.find(reason), std::string::npos) << error->reason;
        // All cases share `autostart` and the identifier, so this one entry path shows whether
        // anything was written.
        EXPECT_FALSE(fs::exists(entry));
        // Disabling when nothing was written still succeeds, so an item whose enable failed can
        // always be switched off.
        EXPECT_EQ(broken.setEnabled(false), std::nullopt);
    }
}

// The second enable must overwrite the first, and nothing else, such as a leftover from writing,
// may sit next to the entry afterwards.
TEST_F(LoginItemTest, EnablingTwiceReplacesTheEntryAndLeavesNothingBeside) {
    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    ASSERT_EQ(item.setEnabled(true), std::nullopt);

    // std::distance over a directory_iterator counts the entries in the autostart folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(autostart), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::exists(entry));
}

TEST_F(LoginItemTest, DisablingRemovesTheEntryAndAMissingEntryIsNoFailure) {
    ASSERT_EQ(item.setEnabled(true), std::nullopt);

    ASSERT_EQ(item.setEnabled(false), std::nullopt);
    EXPECT_FALSE(fs::exists(entry));
    // A second disable finds no entry and still returns no error.
    EXPECT_EQ(item.setEnabled(false), std::nullopt);
}

// Two failure routes, each tried for enabling and for disabling: an autostart folder below a
// regular file, and no autostart folder at all. Each error carries the same domain and code 500,
// and a description that depends only on the direction.
TEST_F(LoginItemTest, FailuresCarryTheIdentifierCode500AndTheFixedDescription) {
    // A file where the configuration folder should be: no entry can live below it.
    std::ofstream(config.path() / "file") << "x";
    const LoginItem blocked(std::string(LoginItem::kLauncherIdentifier), config.path() / "file/autostart",
                            "/usr/libexec/spinewise/spinewise-launcher");
    // std::nullopt gives the item no autostart folder at all.
    const LoginItem homeless(std::string(LoginItem::kLauncherIdentifier), std::nullopt,
                             "/usr/libexec/spinewise/spinewise-launcher");

    for (const auto* broken : {&blocked, &homeless}) {
        for (const bool enabled : {true, false}) {
            SCOPED_TRACE(enabled ? "enable" : "disable");
            const auto error = broken->setEnabled(enabled);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain, "com.brightfold.spinewise-launcher");
            EXPECT_EQ(error->code, 500);
            EXPECT_EQ(error->description, enabled ? "Failed to enable login item." : "Failed to disable login item.");
            EXPECT_FALSE(error->reason.empty());
        }
    }
}

// An empty launcher path must fail the enable rather than write an Exec line with nothing to run,
// and no entry file may appear.
TEST_F(LoginItemTest, EnablingWithoutAKnownLauncherFailsRatherThanWritingABrokenEntry) {
    const LoginItem lost(std::string(LoginItem::kLauncherIdentifier), autostart, fs::path());

    const auto error = lost.setEnabled(true);

    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, "Failed to enable login item.");
    EXPECT_FALSE(fs::exists(entry));
}

// Calls desktopEntry directly, with no fixture or files, and checks only the Exec line each
// launcher path produces.
TEST(LoginItemEntryTest, ExecQuotesAndEscapesTheLauncherPathAsDesktopEntriesRequire) {
    const struct {
        const char* launcher;
        const char* exec;
    } cases[] = {
        {"/usr/libexec/spinewise/spinewise-launcher", "Exec=/usr/libexec/spinewise/spinewise-launcher\n"},
        {"/home/ann/My Apps/spinewise-launcher", "Exec=\"/home/ann/My Apps/spinewise-launcher\"\n"},
        // Inside quotes ", `, $ and \ take a backslash; the value level doubles backslashes again.
        {"/srv/$x/a\"b/spinewise-launcher", "Exec=\"/srv/\\\\$x/a\\\\\"b/spinewise-launcher\"\n"},
        {"/srv/a\\b/spinewise-launcher", "Exec=\"/srv/a\\\\\\\\b/spinewise-launcher\"\n"},
        // A percent sign would start a field code.
        {"/srv/100%/spinewise-launcher", "Exec=/srv/100%%/spinewise-launcher\n"},
    };
    for (const auto& [launcher, exec] : cases) {
        SCOPED_TRACE(launcher);
        // The search starts at a newline, so Exec must begin a line; the whole entry is printed on
        // failure.
        EXPECT_NE(LoginItem::desktopEntry(launcher).find(std::string("\n") + exec), std::string::npos)
            << LoginItem::desktopEntry(launcher);
    }
}

// forProgram takes the autostart folder from XDG_CONFIG_HOME and puts the launcher beside the
// running program, so the test points the variable at a temporary folder and restores it once the
// item is built and enabled.
TEST(LoginItemProgramTest, UsesTheConfigHomeAndTheLauncherBesideThisProgram) {
    // The build tree mirrors the installed layout: the launcher is built beside the tests.
    TemporaryDirectory config;
    // getenv's pointer may not survive the setenv below, so the old value is copied into a string
    // first; nullopt records that it was unset.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);

    // The item is built while the variable points at the temporary folder; the entryPath check
    // after the restore shows that the item keeps the path it was given at construction.
    const auto item = LoginItem::forProgram();
    ASSERT_EQ(item.setEnabled(true), std::nullopt);

    if (saved)
        setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    // entryPath is optional; here it must be set and lie in the temporary config folder.
    EXPECT_EQ(item.entryPath(), config.path() / "autostart/com.brightfold.spinewise-launcher.desktop");
    // /proc/self/exe names the test binary; two parent_path calls step up past its bin folder, the
    // same layout the next test checks.
    const auto self = fs::read_symlink("/proc/self/exe");
    EXPECT_NE(readFile(*item.entryPath())
                  .find("\nExec=" +
                        (self.parent_path().parent_path() / "libexec/spinewise/spinewise-launcher").string() + "\n"),
              std::string::npos);
}

TEST(LauncherLayoutTest, TheLauncherLivesInLibexecBesideTheProgramsBin) {
    // Example: /usr/bin/spinewise loses its file name and then its bin folder, leaving /usr, and
    // libexec/spinewise/spinewise-launcher is appended.
    EXPECT_EQ(launcherPathForProgram("/usr/bin/spinewise"), "/usr/libexec/spinewise/spinewise-launcher");
    EXPECT_EQ(launcherPathForProgram("/work/build/bin/spinewise"), "/work/build/libexec/spinewise/spinewise-launcher");
}

}  // namespace
}  // namespace spinewise
