/*
 * Tests how Preferences calls the observers registered per key through observe(), announce() and
 * the history setters. The fixture registers one observer on every setting, and each observer
 * appends its own key to calls. The tokens are kept for the whole test so the observers stay
 * registered. Each test then clears calls, acts, and compares calls with the keys it expects.
 */
#include "support/SettingsTestSupport.hpp"

#include "foundation/NotificationCenter.hpp"

#include <tuple>

namespace spinewise::testing {
namespace {

/// Counts the calls of one observer on every observable key.
class PreferencesObservationTest : public PreferencesTest {
protected:
    void SetUp() override {
        preferences = makePreferences();
        // forEachSetting visits each entry of kSettings; the key is copied into an owned string
        // because the observer is called long after this lambda returns.
        forEachSetting([this](const auto& setting) {
            tokens.push_back(
                preferences->observe(setting.key, [this, name = std::string(setting.key)] { calls.push_back(name); }));
        });
    }

    std::unique_ptr<Preferences> preferences;
    std::vector<ObservationToken> tokens;
    std::vector<std::string> calls;
};

TEST_F(PreferencesObservationTest, EverySetCallsOnlyThatKeysObserversOnceEvenWhenUnchanged) {
    // Pins the number of settings at 14, so a change to kSettings fails here until this count is
    // updated with it.
    ASSERT_EQ(std::tuple_size_v<decltype(kSettings)>, 14U);
    forEachSetting([this]<auto member>(Setting<member> setting) {
        calls.clear();
        // Writing back the value already stored must still notify, exactly once and only for this
        // key, so calls holds this single key.
        preferences->set<member>(preferences->value<member>());
        EXPECT_EQ(calls, std::vector<std::string>{std::string(setting.key)});
    });
}

TEST_F(PreferencesObservationTest, ObserverReadsTheNewValue) {
    std::optional<KeyShortcut> seen;
    // The observer reads through the getter, so the test passes only if the new value is stored
    // before observers run.
    auto token = preferences->observe("keyCombo", [&] { seen = preferences->keyCombo(); });
    preferences->setKeyCombo(KeyShortcut::combination(96, KeyShortcut::command));
    EXPECT_EQ(seen, KeyShortcut::combination(96, KeyShortcut::command));
}

TEST_F(PreferencesObservationTest, AnnounceCallsTheNamedKeysObserversInListOrder) {
    int secondColorObserverCalls = 0;
    // A second observer on an already observed key; announce must call both of them, not only the
    // first registered.
    auto second = preferences->observe("notificationColor", [&] { ++secondColorObserverCalls; });

    preferences->announce({"notificationColor"});
    EXPECT_EQ(calls, std::vector<std::string>{"notificationColor"});
    EXPECT_EQ(secondColorObserverCalls, 1);

    calls.clear();
    // calls must follow the order of the list given to announce.
    preferences->announce({"showStatusBarItem", "notificationColor", "notificationTransparency"});
    EXPECT_EQ(calls, (std::vector<std::string>{"showStatusBarItem", "notificationColor", "notificationTransparency"}));

    calls.clear();
    preferences->announce({});
    EXPECT_TRUE(calls.empty());
}

TEST_F(PreferencesObservationTest, EveryHistoryAssignmentPostsOnceAndCallsNoSettingObserver) {
    int posts = 0;
    // History changes are posted on the shared notification center under historyDidChange, not
    // through the per-key observers; posts counts them.
    auto token = notifications.addObserver(std::string(Preferences::Notifications::historyDidChange), [&] { ++posts; });

    preferences->setHistory({});
    EXPECT_EQ(posts, 1) << "an empty history assigned to an empty history";

    preferences->appendToHistory({Posture::State::poor, 1});
    EXPECT_EQ(posts, 2);
    ASSERT_EQ(preferences->history().size(), 1U);
    EXPECT_EQ(preferences->history()[0].state, Posture::State::poor);

    preferences->setHistory({});
    EXPECT_EQ(posts, 3);
    EXPECT_TRUE(preferences->history().empty());
    // None of the three history writes reached a setting observer.
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace spinewise::testing
