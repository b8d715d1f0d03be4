// The program's core assembly over a home folder of its own: where its
// settings and presets come from, and the centre its parts post on.
#include "app/Program.hpp"
#include "camera/ReplayDriver.hpp"
#include "settings/PreferencesFile.hpp"
#include "support/ReplayFixtures.hpp"
#include "support/SettingsTestSupport.hpp"
#include "support/VirtualMainQueue.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace spinewise::testing {
namespace {

using ::testing::ElementsAre;

// Gives each test a temporary home folder whose data and config subfolders serve as the XDG homes,
// a virtual main queue whose clock starts at 800'000'000, and a recorder of the diagnostic lines.
class ProgramTest : public ::testing::Test {
protected:
    // Builds the parts for one Program, with no alert presenter, so that alerts end up as
    // diagnostic lines; the folder lookup answers only the two XDG variables and reports every
    // other name as unset.
    ProgramParts parts(SettingsKeeping settings = SettingsKeeping::userFile,
                       std::vector<std::shared_ptr<const CaptureDriver>> drivers = {}) const {
        return ProgramParts{
            .mainQueue = mainQueue,
            .mainScreen = std::make_shared<FakeMainScreen>(Rect{0, 300, 800, 600}),
            .alerts = nullptr,
            .settings = settings,
            .folders = XdgBaseDirectories(
                [data = dataHome, config = home.path() / "config"](const char* name) -> std::optional<std::string> {
                    if (std::string_view(name) == "XDG_DATA_HOME") return data.string();
                    if (std::string_view(name) == "XDG_CONFIG_HOME") return config.string();
                    return std::nullopt;
                }),
            .captureDevices = {std::move(drivers), {}},
        };
    }

    /// Serves the main queue until `condition` holds; false after five seconds.
    bool serveMainQueueUntil(const std::function<bool()>& condition) const {
        // Each try first runs whatever is pending on the main queue, so work posted from other
        // threads is delivered before the condition is checked.
        return eventually([&] {
            mainQueue->runPending();
            return condition();
        });
    }

    TemporaryDirectory home;
    std::filesystem::path dataHome = home.path() / "data";
    std::filesystem::path applicationDirectory = dataHome / "com.brightfold.spinewise";
    std::filesystem::path settingsFile = applicationDirectory / PreferencesFile::kFileName;
    std::shared_ptr<VirtualMainQueue> mainQueue = std::make_shared<VirtualMainQueue>(800'000'000);
    LogRecorder log;
};

// The program keeps one preferences object. The first log line names the file under the data home
// that it loads, and saving writes both that file and user-defaults.json under the config home.
TEST_F(ProgramTest, SettingsComeFromTheMainScreenAndTheXdgFoldersAndAreSavedToTheUsersFile) {
    Program program(parts());
    auto& preferences = program.preferences();
    const std::vector<std::byte> bookmark{std::byte{1}, std::byte{2}};
    program.userDefaults().setData(kNotificationSoundBookmarkKey, bookmark);
    preferences.save();

    EXPECT_EQ(&preferences, &program.preferences());
    EXPECT_EQ(preferences.eyeLevelInPercent(), 1.0);
    EXPECT_EQ(preferences.notificationSoundFilename(), "Basso.wav");
    EXPECT_EQ(preferences.notificationSoundBookmark(), bookmark);
    EXPECT_EQ(log.lines().at(0), "Loading preferences from: " + settingsFile.string());
    EXPECT_TRUE(std::filesystem::is_regular_file(settingsFile));
    EXPECT_TRUE(std::filesystem::is_regular_file(home.path() / "config/com.brightfold.spinewise/user-defaults.json"));
}

// Reading the preferences does not create the presets file; the first call to presets() does, with
// three presets and a first-run marker beside them.
TEST_F(ProgramTest, ThePresetsAreMadeAtFirstUseInTheApplicationDirectory) {
    Program program(parts());
    program.preferences();
    EXPECT_FALSE(std::filesystem::exists(applicationDirectory / Presets::kFileName));

    auto& presets = program.presets();

    EXPECT_EQ(&presets, &program.presets());
    EXPECT_EQ(presets.presets().size(), 3U);
    EXPECT_TRUE(std::filesystem::is_regular_file(applicationDirectory / Presets::kFileName));
    EXPECT_TRUE(std::filesystem::is_regular_file(applicationDirectory / Presets::kFirstRunMarkerName));
}

// One parameter of the in-memory tests: a label, the file contents written before the program
// starts, and the schedule interval the preferences must then report.
struct SavedSettings {
    const char* name;
    std::string contents;
    double scheduleInterval;
};

// gtest prints the parameter by its label only.
void PrintTo(const SavedSettings& settings, std::ostream* out) { *out << settings.name; }

class InMemorySettingsTest : public ProgramTest, public ::testing::WithParamInterface<SavedSettings> {};

// In-memory keeping reads the user's file but leaves it byte for byte as it was and adds nothing
// to its folder, even after a change, a history entry, time passing on the queue and an explicit
// save.
TEST_P(InMemorySettingsTest, StartFromTheUsersFileWhichIsNeverRenamedNorWritten) {
    writeFile(settingsFile, GetParam().contents);
    {
        Program program(parts(SettingsKeeping::inMemory));
        auto& preferences = program.preferences();
        EXPECT_EQ(preferences.scheduleInterval(), GetParam().scheduleInterval);

        preferences.setScheduleInterval(7);
        preferences.appendToHistory({Posture::State::poor, 1});
        // Time passes on the virtual queue, so any timed save gets its chance to run.
        mainQueue->advance(60);
        preferences.save();
        EXPECT_EQ(program.preferences().scheduleInterval(), 7);
    }
    EXPECT_EQ(log.lines().at(0), "Loading preferences from: " + settingsFile.string());
    EXPECT_EQ(readFile(settingsFile), GetParam().contents);
    EXPECT_EQ(entriesOf(applicationDirectory), std::set<std::string>{"preferences.plist"});
}

// The unreadable contents are cut-off JSON; the preferences then report an interval of 1, and the
// file is still left as it was.
INSTANTIATE_TEST_SUITE_P(Files, InMemorySettingsTest,
                         ::testing::Values(SavedSettings{"usable", readFile(SETTINGS_FIXTURES_DIR "/complete.plist"),
                                                         3},
                                           SavedSettings{"unreadable", "{\"scheduleInterval\": ", 1}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Starts the crash child on this home folder and waits for it to print 'changed'. It then waits
// for the child's history entry to reach the preferences file and kills the child with SIGKILL. A
// new program started on the same folders must then find the child's values.
TEST_F(ProgramTest, ChangesAndHistorySavedInTheBackgroundSurviveAKill) {
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, and the child closes its copy
    // of the read end.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const std::string child = SETTINGS_CRASH_CHILD;
    const std::string homeArgument = home.path().string();
    char* const arguments[] = {const_cast<char*>(child.c_str()), const_cast<char*>(homeArgument.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, child.c_str(), &actions, nullptr, arguments, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::string said;
    char buffer[256];
    // count starts at 1 only to enter the loop; reading stops at end of file, on an error, or once
    // the text ends with 'changed' and a newline.
    for (ssize_t count = 1; count > 0 && !said.ends_with("changed\n");) {
        count = ::read(output[0], buffer, sizeof buffer);
        if (count > 0) said.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(output[0]);
    const bool changed = said.ends_with("changed\n");
    // The file is polled only after 'changed', each time through a fresh PreferencesFile on the
    // same data home, until it holds exactly one history entry.
    const bool saved = changed && eventually([&] {
                           const auto stored =
                               PreferencesFile(ApplicationDirectory(dataHome, nullptr), mainQueue->clock()).read();
                           return stored && stored->history.size() == 1;
                       });
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(changed) << said;
    ASSERT_TRUE(saved);
    // A child that ended on its own would not show that the saved data outlives a kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended before it was killed";

    Program restarted(parts());
    auto& preferences = restarted.preferences();

    EXPECT_EQ(preferences.eyeLevelInPercent(), 0.25);
    EXPECT_EQ(preferences.scheduleInterval(), 0);
    ASSERT_EQ(preferences.history().size(), 1U);
    EXPECT_EQ(preferences.history().at(0).state, Posture::State::poor);
    // 800'000'010 is the start time the child gave its posture entry.
    EXPECT_EQ(preferences.history().at(0).start, 800'000'010);
}

// A regular file at the data home path stops the application folder from being created; with no
// alert presenter, the alert becomes the only diagnostic line.
TEST_F(ProgramTest, WithoutAnAlertPresenterAlertsBecomeDiagnosticLines) {
    writeFile(dataHome, "a file where a folder should be");
    const Program program(parts());

    program.applicationDirectory().path();

    EXPECT_EQ(log.lines(), std::vector<std::string>{"Cannot create the folder " + applicationDirectory.string() +
                                                    ": Not a directory; nothing will be saved in this run"});
}

// A symlink that points at itself makes the data home unusable. The program reports it only once,
// though both stores use the folder, and the presets still take changes in memory.
TEST_F(ProgramTest, ADataFolderThatIsALinkLoopGivesOneAlertAndTheStoresRunWithoutSaving) {
    std::filesystem::create_directories(home.path());
    std::filesystem::create_symlink(dataHome, dataHome);
    Program program(parts());

    auto& preferences = program.preferences();
    auto& presets = program.presets();
    // Finding no preferences file in the unusable folder counts as a first start.
    const bool firstStart = !program.applicationDirectory().contains(PreferencesFile::kFileName);
    presets.setPresets({});
    preferences.save();

    EXPECT_TRUE(firstStart);
    EXPECT_TRUE(presets.presets().empty());
    EXPECT_TRUE(program.applicationDirectory().savingDisabled());
    const auto lines = log.lines();
    EXPECT_EQ(
        std::ranges::count_if(
            lines, [](const std::string& line) { return line.find("nothing will be saved") != std::string::npos; }),
        1);
}

// Notifications from the settings and from the camera reach observers on the program's centre; the
// tokens are kept in a vector so the observers stay registered for the whole test.
TEST_F(ProgramTest, TheSettingsAndTheCameraPostOnTheProgramsCentre) {
    // A folder of two images is replayed as the only capture device.
    const auto clip = writeImageFolder(home.path() / "clip", 2);
    Program program(parts(SettingsKeeping::inMemory, {std::make_shared<ReplayDriver>(std::vector{clip})}));
    std::vector<std::string> posted;
    std::vector<ObservationToken> observations;
    for (const auto* name : {"historyDidChange", "sessionDidStartRunning", "sessionDidStopRunning"})
        observations.push_back(program.notifications().addObserver(name, [&, name] { posted.emplace_back(name); }));

    program.preferences().appendToHistory({Posture::State::correct, 1});
    auto& camera = program.camera();
    camera.startCapture({});
    // The session start arrives only while the main queue is being served, and the history change
    // comes before it.
    ASSERT_TRUE(serveMainQueueUntil([&] { return posted.size() == 2; }));
    camera.stopCapture();
    ASSERT_TRUE(serveMainQueueUntil([&] { return posted.size() == 3; }));

    EXPECT_THAT(posted, ElementsAre("historyDidChange", "sessionDidStartRunning", "sessionDidStopRunning"));
}

// EXPECT_DEATH runs the lambda in a child process, which must stop with this message when camera()
// is first called from a thread other than the main one.
TEST_F(ProgramTest, TheCameraFirstUsedOffTheMainThreadStopsTheProcess) {
    const auto run = [&] {
        Program program(parts());
        std::thread([&] { program.camera(); }).join();
    };
    EXPECT_DEATH(run(), "Fatal error: The camera was first used off the main thread");
}

}  // namespace
}  // namespace spinewise::testing
