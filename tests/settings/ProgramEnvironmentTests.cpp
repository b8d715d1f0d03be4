/*
 * Tests ProgramEnvironment, which installs the main screen and the alert presenter and resolves
 * the application directory from the XDG variables, as seen through Preferences::shared and
 * Presets::shared. The environment variables and the shared instances last for the whole process,
 * so each test runs its body in a child process under EXPECT_EXIT or EXPECT_DEATH. The child
 * reports its result only through the exit code of std::_Exit. The parent can then inspect the
 * files the child left in the temporary home.
 */
#include "SettingsTestSupport.hpp"

#include "settings/Presets.hpp"
#include "settings/ProgramEnvironment.hpp"

#include <algorithm>

#include <cstdlib>

namespace spinewise::testing {
namespace {

// The program-wide environment is process state: each test touches it only in
// a child process and reports by exit code.
class ProgramEnvironmentTest : public ::testing::Test {
protected:
    // Overwrites both variables; the config home is pointed into the temporary folder too, so the
    // user defaults file is written there.
    void pointXdgAt(const std::filesystem::path& dataHome) const {
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    }

    TemporaryDirectory home;
};

TEST_F(ProgramEnvironmentTest, SharedPreferencesComeFromTheInstalledScreenAndTheXdgFolders) {
    const auto applicationDirectory = home.path() / "data" / "com.brightfold.spinewise";
    const auto run = [&] {
        pointXdgAt(home.path() / "data");
        ProgramEnvironment::install(std::make_shared<FakeMainScreen>(Rect{0, 300, 800, 600}), nullptr);
        const LogRecorder log;
        auto& preferences = Preferences::shared();
        const std::vector<std::byte> bookmark{std::byte{1}, std::byte{2}};
        ProgramEnvironment::userDefaults().setData(kNotificationSoundBookmarkKey, bookmark);
        preferences.save();
        // Checks that there is one instance, the default eye level and sound file, the bookmark
        // set through userDefaults, and a first log line naming preferences.plist under the XDG
        // data folder.
        const bool ok = &preferences == &Preferences::shared() && preferences.eyeLevelInPercent() == 1.0 &&
                        preferences.notificationSoundFilename() == "Basso.wav" &&
                        preferences.notificationSoundBookmark() == bookmark &&
                        log.lines().at(0) == "Loading preferences from: " +
                                               (applicationDirectory / "preferences.plist").string();
        // std::_Exit skips destructors and atexit handlers, so nothing else in the child runs, and
        // the exit code alone carries the result.
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    // The parent sees the files the child saved.
    EXPECT_TRUE(std::filesystem::is_regular_file(applicationDirectory / "preferences.plist"));
    EXPECT_TRUE(std::filesystem::is_regular_file(home.path() / "config/com.brightfold.spinewise/user-defaults.json"));
}

TEST_F(ProgramEnvironmentTest, SharedPreferencesNeedAnInstalledMainScreen) {
    const auto run = [&] {
        pointXdgAt(home.path() / "data");
        Preferences::shared();
    };
    EXPECT_DEATH(run(), "Fatal error: No main screen installed");
}

TEST_F(ProgramEnvironmentTest, WithoutAnInstalledPresenterAlertsBecomeDiagnosticLines) {
    const auto blocker = home.path() / "data";
    // A regular file where the data home should be makes creating the application folder fail with
    // "Not a directory".
    writeFile(blocker, "a file where a folder should be");
    const auto run = [&] {
        pointXdgAt(blocker);
        const LogRecorder log;
        // Asking for the path creates the folder; because no presenter was installed, the failure
        // alert arrives as a log line.
        ProgramEnvironment::applicationDirectory().path();
        std::_Exit(log.lines() == std::vector<std::string>{"Cannot create the folder " +
                                                         (blocker / "com.brightfold.spinewise").string() +
                                                         ": Not a directory; nothing will be saved in this run"}
                       ? 0
                       : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ProgramEnvironmentTest, ADataFolderThatIsALinkLoopGivesOneAlertAndTheStoresRunWithoutSaving) {
    const auto loop = home.path() / "loop";
    std::filesystem::create_symlink(loop, loop);
    const auto run = [&] {
        pointXdgAt(loop);
        ProgramEnvironment::install(std::make_shared<FakeMainScreen>(), nullptr);
        const LogRecorder log;
        auto& preferences = Preferences::shared();
        auto& presets = Presets::shared();
        // No preferences.plist can be found through the looping link, so this counts as a first
        // start.
        const bool firstStart = !ProgramEnvironment::applicationDirectory().contains("preferences.plist");
        presets.setPresets({});
        preferences.save();
        const auto lines = log.lines();
        const auto alerts = std::ranges::count_if(
            lines, [](const std::string& line) { return line.find("nothing will be saved") != std::string::npos; });
        // Both stores try to save, yet there must be exactly one alert, and the empty list must
        // stay in memory with saving disabled.
        std::_Exit(firstStart && alerts == 1 && presets.presets().empty() &&
                           ProgramEnvironment::applicationDirectory().savingDisabled()
                       ? 0
                       : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace spinewise::testing
