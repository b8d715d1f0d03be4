#pragma once

#include "foundation/AlertPresenter.hpp"
#include "foundation/Clock.hpp"
#include "foundation/NotificationCenter.hpp"
#include "foundation/ResourceBundle.hpp"
#include "foundation/Screen.hpp"
#include "settings/Preferences.hpp"
#include "settings/PreferencesFile.hpp"

#include <filesystem>
#include <memory>

namespace spinewise::testing {

/// Settings kept under a test's home folder: the settings file in home/data,
/// user defaults in home/config; the history's changes are posted on `notifications`.
inline PreferencesEnvironment preferencesEnvironmentIn(const std::filesystem::path& home,
                                                       std::shared_ptr<AlertPresenter> alerts, const MainScreen& screen,
                                                       const ResourceBundle& resources, const Clock& clock,
                                                       NotificationCenter& notifications) {
    return PreferencesEnvironment{
        .store = std::make_unique<PreferencesFile>(ApplicationDirectory(home / "data", std::move(alerts)), clock),
        .userDefaults = UserDefaults(home / "config" / "user-defaults.json"),
        .mainScreen = screen,
        .resources = resources,
        .notifications = notifications,
    };
}

}  // namespace spinewise::testing
