/*
 * Tests AppDelegate's start-up order, its following of the key combo, the save on termination, the
 * posture check and the feedback message. The fixture hands the delegate an AppDelegateEnvironment
 * whose callbacks append names to one shared journal, so each test compares the order of calls
 * directly. Preferences are created on first request, which logs "loadPreferences". Dropping them
 * with preferences_.reset() makes the next request reload from the settings file, as a new run
 * would. Most flags are read by the lambdas when they are called, so a test may change them after
 * the delegate exists.
 */
#include "foundation/VirtualClock.hpp"
#include "settings/Preferences.hpp"
#include "shell/AppDelegate.hpp"
#include "support/CommonTestSupport.hpp"
#include "support/TestPreferences.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace spinewise {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// An application delegate over real settings in a test home, with every other
/// collaborator recording what it was asked to do, in one shared journal.
class AppDelegateTest : public ::testing::Test {
protected:
    // Appends to the fixture's journal by reference, so its entries fall in true order among the
    // environment's; it must not outlive the fixture.
    class RecordingController final : public MenuBarController {
    public:
        explicit RecordingController(std::vector<std::string>& journal) : journal_(journal) {}
        void showPreferencesWindow() override { journal_.emplace_back("showPreferencesWindow"); }
        void startMonitoring() override { journal_.emplace_back("startMonitoring"); }

    private:
        std::vector<std::string>& journal_;
    };

    // The delegate and the test body share this one instance, so a setKeyCombo made in a test
    // reaches whatever the delegate subscribed to at launch.
    Preferences& preferences() {
        if (!preferences_) {
            journal.emplace_back("loadPreferences");
            preferences_ = std::make_unique<Preferences>(
                testing::preferencesEnvironmentIn(home.path(), alerts, screen, resources, clock, notifications));
        }
        return *preferences_;
    }

    // preferencesFileExists reports whether this file exists, which is how the delegate tells a
    // first start from a later one.
    std::filesystem::path preferencesFile() const {
        return home.path() / "data" / "com.brightfold.spinewise" / "preferences.plist";
    }

    // Most lambdas capture this and read fixture fields at call time, but preferencesRequested is
    // copied when environment() runs, so a test must set it before building the delegate.
    AppDelegateEnvironment environment() {
        return AppDelegateEnvironment{
            .preferences = [this]() -> Preferences& { return preferences(); },
            .registerShortcut =
                [this](const std::optional<KeyShortcut>& shortcut) {
                    journal.emplace_back("registerShortcut");
                    shortcuts.push_back(shortcut);
                },
            .makeController =
                [this](ApplicationActions&) {
                    journal.emplace_back("makeController");
                    return std::make_unique<RecordingController>(journal);
                },
            .loadPresets = [this] { journal.emplace_back("loadPresets"); },
            .preferencesFileExists = [this] { return std::filesystem::exists(preferencesFile()); },
            .isSystemTrayAvailable = [this] { return systemTrayAvailable; },
            .preferencesRequested = preferencesRequested,
            .isCameraRunning = [this] { return cameraRunning; },
            .showHistoryWindow = [this] { journal.emplace_back("showHistoryWindow"); },
            .showAbout = [this] { journal.emplace_back("showAbout"); },
            .infoString = [this](std::string_view key) -> std::optional<std::string> {
                // Only these two keys get an answer; either may be nullopt, which the feedback
                // test uses for a build without a revision.
                if (key == "CFBundleShortVersionString") return version;
                if (key == "com.brightfold.spinewise.GitRevChecksum") return revision;
                return std::nullopt;
            },
            .composeEmail =
                [this](const std::string& recipient, const std::string& subject) {
                    // Returns whether a mail program is available; on false the delegate is
                    // expected to show a warning instead.
                    mails.push_back(recipient + " | " + subject);
                    return mailProgramAvailable;
                },
            .showWarning = [this](
                               const std::string& message,
                               const std::string& informative) { warnings.push_back(message + " | " + informative); },
            .quit = [this] { journal.emplace_back("quit"); },
        };
    }

    /// A settings file from an earlier run, with `showOnStartUp`.
    void saveEarlierSettings(bool showOnStartUp) {
        // Saves, drops the instance and clears the journal, so the next start finds a file from an
        // earlier run and reloads it, logging "loadPreferences" again.
        preferences().setShowPreferencesWindowOnStartUp(showOnStartUp);
        preferences().save();
        preferences_.reset();
        journal.clear();
    }

    testing::TemporaryDirectory home;
    std::shared_ptr<testing::RecordingAlerts> alerts = std::make_shared<testing::RecordingAlerts>();
    testing::FakeMainScreen screen;
    ResourceBundle resources{SPINEWISE_RESOURCE_DIR};
    VirtualClock clock{1000};
    NotificationCenter notifications;
    std::unique_ptr<Preferences> preferences_;

    std::vector<std::string> journal;
    std::vector<std::optional<KeyShortcut>> shortcuts;
    bool cameraRunning = false;
    bool systemTrayAvailable = true;
    bool preferencesRequested = false;
    std::optional<std::string> version = "0.1.0";
    std::optional<std::string> revision = "abc1234";
    bool mailProgramAvailable = true;
    std::vector<std::string> mails;
    std::vector<std::string> warnings;
};

// With no settings file this is a first start, so the window opens. The one registration carries
// nullopt because no key combo has been set yet.
TEST_F(AppDelegateTest, FirstStartRunsTheStartUpInOrderAndOpensThePreferencesWindow) {
    AppDelegate delegate(environment());
    delegate.applicationDidFinishLaunching();

    EXPECT_THAT(journal, ElementsAre("loadPreferences", "registerShortcut", "makeController", "loadPresets",
                                     "showPreferencesWindow"));
    EXPECT_THAT(shortcuts, ElementsAre(std::nullopt));
}

TEST_F(AppDelegateTest, LaterStartOpensThePreferencesWindowOnlyWhenAskedToOrWithoutASystemTray) {
    struct Case {
        bool showOnStartUp;
        bool trayAvailable;
        bool requested;
        bool opens;
    };
    // The window opens when show-on-start-up is set, when there is no tray or when it was
    // requested; only the first case, with all three off, keeps it closed.
    for (const Case& c : {Case{false, true, false, false}, Case{true, true, false, true},
                          Case{false, false, false, true}, Case{false, true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << "show on start-up " << c.showOnStartUp << ", tray " << c.trayAvailable
                                          << ", requested " << c.requested);
        saveEarlierSettings(c.showOnStartUp);
        systemTrayAvailable = c.trayAvailable;
        preferencesRequested = c.requested;
        AppDelegate delegate(environment());
        delegate.applicationDidFinishLaunching();
        // The start-up ends with loadPresets, so loadPresets as the last journal entry means the
        // window was not shown.
        EXPECT_EQ(journal.back(), c.opens ? "showPreferencesWindow" : "loadPresets");
    }
}

// Launch registers the current combo (nullopt), then every setKeyCombo registers once, even when
// it repeats a value: 1 + 4 = 5. After termination the delegate no longer follows, so the count
// stays 5.
TEST_F(AppDelegateTest, EveryKeyComboChangeRegistersTheShortcutOnceUntilTermination) {
    AppDelegate delegate(environment());
    delegate.applicationDidFinishLaunching();
    const auto f5 = KeyShortcut::combination(96, KeyShortcut::command);
    const auto doubleOption = KeyShortcut::doubleTap(KeyShortcut::option);

    preferences().setKeyCombo(f5);
    preferences().setKeyCombo(doubleOption);
    preferences().setKeyCombo(doubleOption);
    preferences().setKeyCombo(std::nullopt);
    EXPECT_THAT(shortcuts, ElementsAre(std::nullopt, f5, doubleOption, doubleOption, std::nullopt));

    delegate.applicationWillTerminate();
    preferences().setKeyCombo(f5);
    EXPECT_EQ(shortcuts.size(), 5U);
}

// The file is absent before termination; reloading after it proves the history entry was read back
// from disk.
TEST_F(AppDelegateTest, TerminationSavesTheSettingsWithTheHistory) {
    AppDelegate delegate(environment());
    delegate.applicationDidFinishLaunching();
    preferences().appendToHistory(Posture{.state = Posture::State::poor, .start = 1000});
    ASSERT_FALSE(std::filesystem::exists(preferencesFile()));

    delegate.applicationWillTerminate();

    preferences_.reset();
    ASSERT_EQ(preferences().history().size(), 1U);
    EXPECT_EQ(preferences().history().front().state, Posture::State::poor);
}

TEST_F(AppDelegateTest, CheckPostureStartsMonitoringOnlyWhileTheCameraIsOff) {
    AppDelegate delegate(environment());
    // Must do nothing harmful before launch, since no controller exists yet.
    delegate.checkPosture();  // before start-up: no controller yet
    delegate.applicationDidFinishLaunching();
    journal.clear();

    cameraRunning = true;
    delegate.checkPosture();
    EXPECT_THAT(journal, IsEmpty());

    cameraRunning = false;
    delegate.checkPosture();
    EXPECT_THAT(journal, ElementsAre("startMonitoring"));
}

// With a revision and a mail program a message is composed and nothing is warned. Without a mail
// program the compose is tried, then a warning gives the address. Without a revision no compose is
// tried and the warning still appears.
TEST_F(AppDelegateTest, FeedbackOpensAMessageOrWarnsWithTheAddress) {
    struct Case {
        const char* name;
        std::optional<std::string> revision;
        bool mailProgramAvailable;
        bool composed;
    };
    for (const Case& c : {Case{"mail program", "abc1234", true, true}, Case{"no mail program", "abc1234", false, false},
                          Case{"no revision", std::nullopt, true, false}}) {
        SCOPED_TRACE(c.name);
        revision = c.revision;
        mailProgramAvailable = c.mailProgramAvailable;
        mails.clear();
        warnings.clear();

        // A fresh delegate without launch is enough, since feedback only needs infoString,
        // composeEmail and showWarning.
        AppDelegate(environment()).sendFeedback();

        if (c.revision) {
            EXPECT_THAT(mails, ElementsAre("support@brightfold.com | Feedback for Spinewise 0.1.0 (abc1234)"));
        } else {
            EXPECT_THAT(mails, IsEmpty());
        }
        if (c.composed) {
            EXPECT_THAT(warnings, IsEmpty());
        } else {
            EXPECT_THAT(warnings, ElementsAre("Email cannot be sent directly from Spinewise app | "
                                              "Please send feedback to support@brightfold.com"));
        }
    }
}

}  // namespace
}  // namespace spinewise
