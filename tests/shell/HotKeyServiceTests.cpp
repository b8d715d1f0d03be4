/*
 * Tests HotKeyService against a fake registrar that keeps hot keys by identifier and logs each
 * call. Each registration first unregisters "shortcutID", then registers the new shortcut under
 * that one identifier, whose action runs the posture-check callback. A refused or cleared shortcut
 * leaves nothing registered. follow() re-registers on each key-combo change until its returned
 * observation is dropped. Suspension lets the keys go and restores the latest shortcut on resume.
 */
#include "settings/Preferences.hpp"
#include "shortcut/HotKeyService.hpp"
#include "support/CommonTestSupport.hpp"
#include "support/TestPreferences.hpp"
#include "support/VirtualClock.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace spinewise {
namespace {

/// A registrar that keeps its hot keys in a table, writes down every call and
/// refuses combinations on request, as a system would.
class FakeRegistrar final : public HotKeyRegistrar {
public:
    // Keeps the action with its shortcut so press can run what the service registered.
    struct HotKey {
        KeyShortcut shortcut;
        std::function<void()> action;
    };

    void unregisterHotKey(std::string_view identifier) override {
        calls.push_back("unregister " + std::string(identifier));
        hotKeys.erase(std::string(identifier));
    }

    // The call is logged before the decision, so refused attempts still appear in calls. Refusing
    // an identifier already held makes the service's unregister-first order matter: without it
    // every second registration would fail.
    bool registerHotKey(std::string identifier, KeyShortcut shortcut, std::function<void()> action) override {
        calls.push_back("register " + identifier + " " + std::to_string(shortcut.keyCode));
        if (refuseEverything || hotKeys.contains(identifier)) return false;
        hotKeys.emplace(std::move(identifier), HotKey{shortcut, std::move(action)});
        return true;
    }

    bool acceptsDoubleTaps() const override { return true; }

    // at() throws std::out_of_range when nothing is registered under identifier, so pressing an
    // absent key fails loudly.
    void press(const std::string& identifier) const { hotKeys.at(identifier).action(); }

    std::vector<std::string> calls;
    std::map<std::string, HotKey, std::less<>> hotKeys;
    bool refuseEverything = false;
};

class HotKeyServiceTest : public ::testing::Test {
protected:
    FakeRegistrar registrar;
    int checks = 0;
    // The service keeps the registrar by reference; registrar is declared first, so it is built
    // before the service uses it.
    HotKeyService service{registrar, [this] { ++checks; }};

    // 0x23 is 35, which appears as "register shortcutID 35"; ctrlF1 logs as 122.
    const KeyShortcut ctrlAltP = KeyShortcut::combination(0x23, KeyShortcut::command | KeyShortcut::option);
    const KeyShortcut ctrlF1 = KeyShortcut::combination(122, KeyShortcut::command);
};

TEST_F(HotKeyServiceTest, RegistersTheShortcutUnderOneIdentifierAndItsPressChecksPosture) {
    service.registerShortcut(ctrlAltP);

    EXPECT_EQ(registrar.calls, (std::vector<std::string>{"unregister shortcutID", "register shortcutID 35"}));
    ASSERT_EQ(registrar.hotKeys.size(), 1u);
    EXPECT_EQ(registrar.hotKeys.at("shortcutID").shortcut, ctrlAltP);
    EXPECT_EQ(checks, 0);
    registrar.press("shortcutID");
    registrar.press("shortcutID");
    EXPECT_EQ(checks, 2);
}

TEST_F(HotKeyServiceTest, ANewShortcutReplacesTheOldOneAfterItIsUnregistered) {
    service.registerShortcut(ctrlAltP);
    service.registerShortcut(ctrlF1);
    // Registering the same shortcut again still repeats both calls; the service does not skip
    // unchanged shortcuts.
    service.registerShortcut(ctrlF1);

    EXPECT_EQ(registrar.calls, (std::vector<std::string>{"unregister shortcutID", "register shortcutID 35",
                                                         "unregister shortcutID", "register shortcutID 122",
                                                         "unregister shortcutID", "register shortcutID 122"}));
    ASSERT_EQ(registrar.hotKeys.size(), 1u);
    EXPECT_EQ(registrar.hotKeys.at("shortcutID").shortcut, ctrlF1);
}

TEST_F(HotKeyServiceTest, AClearedShortcutLeavesNoneRegistered) {
    // A double-tap logs key code 0, as the registered lines in the follow test show.
    service.registerShortcut(KeyShortcut::doubleTap(KeyShortcut::option));
    service.registerShortcut(std::nullopt);

    EXPECT_EQ(registrar.calls.back(), "unregister shortcutID");
    EXPECT_TRUE(registrar.hotKeys.empty());
}

// A refusal leaves no hot key, but the service still tries the next shortcut normally.
TEST_F(HotKeyServiceTest, ARefusedShortcutIsInactiveAndTheNextOneStillRegisters) {
    registrar.refuseEverything = true;
    service.registerShortcut(ctrlAltP);
    EXPECT_TRUE(registrar.hotKeys.empty());

    registrar.refuseEverything = false;
    service.registerShortcut(ctrlF1);
    EXPECT_EQ(registrar.hotKeys.at("shortcutID").shortcut, ctrlF1);
}

TEST_F(HotKeyServiceTest, EveryKeyComboChangeRegistersTheShortcutOnceUntilTheObservationEnds) {
    testing::TemporaryDirectory home;
    testing::FakeMainScreen screen;
    ResourceBundle resources{SPINEWISE_RESOURCE_DIR};
    VirtualClock clock{1000};
    NotificationCenter notifications;
    Preferences preferences(testing::preferencesEnvironmentIn(home.path(), std::make_shared<testing::RecordingAlerts>(),
                                                              screen, resources, clock, notifications));
    // "unregister" does not start with "register", so this keeps only registration calls.
    const auto registered = [this] {
        std::vector<std::string> lines;
        for (const auto& call : registrar.calls)
            if (call.starts_with("register")) lines.push_back(call);
        return lines;
    };
    const auto f5 = KeyShortcut::combination(96, KeyShortcut::command);
    const auto doubleOption = KeyShortcut::doubleTap(KeyShortcut::option);

    // follow applies the current combo at once: with none set, only the unregister happens.
    auto observation = service.follow(preferences);
    EXPECT_EQ(registrar.calls, std::vector<std::string>{"unregister shortcutID"});  // no shortcut set yet
    preferences.setKeyCombo(f5);
    preferences.setKeyCombo(doubleOption);
    preferences.setKeyCombo(doubleOption);
    preferences.setKeyCombo(std::nullopt);
    EXPECT_EQ(registered(),
              (std::vector<std::string>{"register shortcutID 96", "register shortcutID 0", "register shortcutID 0"}));
    // 8 = 1 initial unregister + 4 changes each unregistering + 3 registrations, since clearing
    // registers nothing.
    EXPECT_EQ(registrar.calls.size(), 8U);  // each change unregisters first
    EXPECT_TRUE(registrar.hotKeys.empty());

    // Dropping the observation ends the following, so later changes make no calls.
    observation.reset();
    preferences.setKeyCombo(f5);
    EXPECT_EQ(registrar.calls.size(), 8U);
}

TEST_F(HotKeyServiceTest, WhileSuspendedForTheRecorderTheKeysAreLetGoAndTheLatestShortcutComesBackAfter) {
    service.registerShortcut(ctrlAltP);
    service.setSuspended(true);
    EXPECT_TRUE(registrar.hotKeys.empty()) << "the keys reach the recorder";

    // While suspended, registerShortcut only remembers the shortcut; on resume the remembered one
    // is unregistered-then-registered like any other.
    service.registerShortcut(ctrlF1);  // recorded
    EXPECT_TRUE(registrar.hotKeys.empty()) << "nothing registered while recording";

    registrar.calls.clear();
    service.setSuspended(false);
    EXPECT_EQ(registrar.calls, (std::vector<std::string>{"unregister shortcutID", "register shortcutID 122"}));
    registrar.press("shortcutID");
    EXPECT_EQ(checks, 1);

    service.setSuspended(true);
    // A clear made while suspended also wins on resume, leaving no hot key.
    service.registerShortcut(std::nullopt);  // cleared while recording
    service.setSuspended(false);
    EXPECT_TRUE(registrar.hotKeys.empty());
}

}  // namespace
}  // namespace spinewise
