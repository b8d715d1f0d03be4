#pragma once

#include "foundation/Color.hpp"
#include "posture/Posture.hpp"
#include "settings/KeyShortcut.hpp"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace spinewise {

class MainScreen;
class ResourceBundle;

/// Key paths of the observable settings, which are their keys in the settings file too.
namespace PreferenceKey {
inline constexpr std::string_view scheduleInterval = "scheduleInterval";
inline constexpr std::string_view correctPostureTime = "correctPostureTime";
inline constexpr std::string_view poorPostureTime = "poorPostureTime";
inline constexpr std::string_view unknownPostureTime = "unknownPostureTime";
inline constexpr std::string_view eyeLevelInPercent = "eyeLevelInPercent";
inline constexpr std::string_view notificationColor = "notificationColor";
inline constexpr std::string_view notificationTransparency = "notificationTransparency";
inline constexpr std::string_view playNotificationSound = "playNotificationSound";
inline constexpr std::string_view notificationSoundFilename = "notificationSoundFilename";
inline constexpr std::string_view selectedVideoDeviceUID = "selectedVideoDeviceUID";
inline constexpr std::string_view keyCombo = "keyCombo";
inline constexpr std::string_view showStatusBarItem = "showStatusBarItem";
inline constexpr std::string_view showPreferencesWindowOnStartUp = "showPreferencesWindowOnStartUp";
inline constexpr std::string_view launchAtLogin = "launchAtLogin";
}  // namespace PreferenceKey

/// Every setting and the posture history, as the settings file holds them.
/// The member initialisers are the defaults that need nothing from outside;
/// `defaults` adds the two that do.
struct State {
    double scheduleInterval = 1.0;
    double correctPostureTime = 5.0;
    double poorPostureTime = 2.0;
    double unknownPostureTime = 10.0;
    double eyeLevelInPercent = 0.5;
    Color notificationColor{1.0, 0.0, 0.0, 1.0};
    double notificationTransparency = 0.5;
    bool playNotificationSound = true;
    std::string notificationSoundFilename;
    std::optional<std::string> selectedVideoDeviceUID;
    std::optional<KeyShortcut> keyCombo;
    bool showStatusBarItem = true;
    bool showPreferencesWindowOnStartUp = false;
    bool launchAtLogin = false;
    std::vector<Posture> history;

    /// The default record: the eye level at the middle of the main screen's
    /// frame, (origin y + height / 2) / height, and the file name of the
    /// default sound resource. No main screen or no sound resource stops the
    /// program: both are installation faults.
    static State defaults(const MainScreen& mainScreen, const ResourceBundle& resources);
};

/// One setting: the member of State that holds it, and its key.
template <auto member>
struct Setting {
    std::string_view key;
};

/// The type of the setting held in `member`.
template <auto member>
using SettingValue = std::remove_cvref_t<decltype(std::declval<State&>().*member)>;

/// Every setting, in the order the settings file is read. The history is no
/// setting: it has no key path.
inline constexpr std::tuple kSettings{
    Setting<&State::scheduleInterval>{PreferenceKey::scheduleInterval},
    Setting<&State::correctPostureTime>{PreferenceKey::correctPostureTime},
    Setting<&State::poorPostureTime>{PreferenceKey::poorPostureTime},
    Setting<&State::unknownPostureTime>{PreferenceKey::unknownPostureTime},
    Setting<&State::eyeLevelInPercent>{PreferenceKey::eyeLevelInPercent},
    Setting<&State::notificationColor>{PreferenceKey::notificationColor},
    Setting<&State::notificationTransparency>{PreferenceKey::notificationTransparency},
    Setting<&State::playNotificationSound>{PreferenceKey::playNotificationSound},
    Setting<&State::notificationSoundFilename>{PreferenceKey::notificationSoundFilename},
    Setting<&State::selectedVideoDeviceUID>{PreferenceKey::selectedVideoDeviceUID},
    Setting<&State::keyCombo>{PreferenceKey::keyCombo},
    Setting<&State::showStatusBarItem>{PreferenceKey::showStatusBarItem},
    Setting<&State::showPreferencesWindowOnStartUp>{PreferenceKey::showPreferencesWindowOnStartUp},
    Setting<&State::launchAtLogin>{PreferenceKey::launchAtLogin},
};

/// The key of the setting held in `member`; a member that is no setting does not compile.
template <auto member>
inline constexpr std::string_view settingKey = std::get<Setting<member>>(kSettings).key;

/// Calls `visit(Setting<member>)` for each setting, in table order.
template <class Visit>
constexpr void forEachSetting(Visit&& visit) {
    std::apply([&](const auto&... setting) { (visit(setting), ...); }, kSettings);
}

/// The settings file's JSON object. The two optional members are left out when absent.
nlohmann::json toJson(const State& state);
/// Reads the settings file's JSON object; throws JsonDecodingError or
/// PostureDecodingError when any required member is missing or ill-typed.
/// Members it does not know are ignored; null counts as absent for the optional ones.
/// A number outside its setting's range takes the setting's default (withValuesInRange).
State stateFromJson(const nlohmann::json& json);

}  // namespace spinewise
