/*
 * Settings test helpers: stateOf gathers every setting and the history of a Preferences into one
 * State, so that tests can compare them. PreferencesTest derives all file paths from its temporary
 * home folder. It builds Preferences over its own recording alerts, fake 1920x1080 screen,
 * resources, virtual clock and notification center.
 */
#pragma once

#include "foundation/AlertPresenter.hpp"
#include "foundation/Log.hpp"
#include "foundation/NotificationCenter.hpp"
#include "foundation/ResourceBundle.hpp"
#include "foundation/Screen.hpp"
#include "settings/Preferences.hpp"
#include "settings/PreferencesFile.hpp"
#include "settings/State.hpp"
#include "support/CommonTestSupport.hpp"
#include "support/TestPreferences.hpp"
#include "support/VirtualClock.hpp"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace spinewise::testing {

/// 2026-12-11 08:15:00 UTC.
inline constexpr TimeInterval kTestNow = 818669700;

/// Every setting and the history of a Preferences, as a record to compare.
inline State stateOf(const Preferences& preferences) {
    State state;
    // forEachSetting calls the lambda with each setting's member pointer as a template parameter;
    // each value read is stored in the matching member of state.
    forEachSetting([&]<auto member>(Setting<member>) { state.*member = preferences.value<member>(); });
    state.history = preferences.history();
    return state;
}

/// A home folder in a temporary directory with the program's data folder,
/// a 1920x1080 main screen, the build tree's resources and a clock standing at kTestNow.
class PreferencesTest : public ::testing::Test {
protected:
    // The data folder sits under the home folder; the preferences file sits two levels below it,
    // in the program's data folder.
    std::filesystem::path dataHome() const { return home_.path() / "data"; }
    std::filesystem::path applicationDirectory() const { return dataHome() / "com.brightfold.spinewise"; }
    std::filesystem::path preferencesFile() const { return applicationDirectory() / "preferences.plist"; }
    std::filesystem::path userDefaultsFile() const { return home_.path() / "config" / "user-defaults.json"; }
    std::filesystem::path fixture(std::string_view name) const {
        return std::filesystem::path(SETTINGS_FIXTURES_DIR) / name;
    }
    // Copies the named fixture's bytes unchanged to where the preferences file belongs.
    void installFixture(std::string_view name) { writeFile(preferencesFile(), readFile(fixture(name))); }

    // Each call builds a new Preferences over the same home folder and the same shared alerts,
    // screen, resources, clock and notifications.
    std::unique_ptr<Preferences> makePreferences() {
        return std::make_unique<Preferences>(
            preferencesEnvironmentIn(home_.path(), alerts, screen, resources, clock, notifications));
    }
    // The defaults for this fixture's screen and resources, in the same form stateOf returns,
    // ready to compare.
    State defaults() const { return State::defaults(screen, resources); }

    TemporaryDirectory home_;
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
    FakeMainScreen screen{Rect{0, 0, 1920, 1080}};
    ResourceBundle resources{SPINEWISE_RESOURCE_DIR};
    VirtualClock clock{kTestNow};
    NotificationCenter notifications;
    LogRecorder log;
};

}  // namespace spinewise::testing
