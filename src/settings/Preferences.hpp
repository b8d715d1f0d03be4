#pragma once

#include "foundation/KeyValueObservable.hpp"
#include "settings/HistoryTotals.hpp"
#include "settings/SettingsStore.hpp"
#include "settings/State.hpp"
#include "settings/UserDefaults.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spinewise {

class MainScreen;
class NotificationCenter;
class ResourceBundle;

/// The user-defaults key of the access bookmark of a user-chosen alert sound.
inline constexpr std::string_view kNotificationSoundBookmarkKey = "notificationSoundSecurityBookmarkKey";

/// What Preferences is made of. The main screen and the resources are read
/// only while constructing, when the defaults are needed.
struct PreferencesEnvironment {
    /// Where the record is loaded from and saved to (the settings file, PreferencesFile).
    std::unique_ptr<SettingsStore> store;
    UserDefaults userDefaults;
    const MainScreen& mainScreen;
    const ResourceBundle& resources;
    /// Where the history's changes are posted; it outlives the preferences.
    NotificationCenter& notifications;
};

/// The program's settings and posture history. Each setting is observable
/// under its key path (kSettings pairs each key with its member of State);
/// every set calls that key's observers once, also when the value does not
/// change. Every assignment of the history posts
/// Notifications::historyDidChange on the environment's notification centre.
/// Main thread only.
class Preferences final : public KeyValueObservable {
public:
    struct Notifications {
        static constexpr std::string_view historyDidChange = "historyDidChange";
    };

    /// Loads the stored record, or takes the defaults when there is none.
    explicit Preferences(PreferencesEnvironment environment);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    double scheduleInterval() const { return state_.scheduleInterval; }
    void setScheduleInterval(double value) { set<&State::scheduleInterval>(value); }
    double correctPostureTime() const { return state_.correctPostureTime; }
    void setCorrectPostureTime(double value) { set<&State::correctPostureTime>(value); }
    double poorPostureTime() const { return state_.poorPostureTime; }
    void setPoorPostureTime(double value) { set<&State::poorPostureTime>(value); }
    double unknownPostureTime() const { return state_.unknownPostureTime; }
    void setUnknownPostureTime(double value) { set<&State::unknownPostureTime>(value); }
    double eyeLevelInPercent() const { return state_.eyeLevelInPercent; }
    /// Ignores, with a log line, a value that is not a fraction from 0 to 1.
    void setEyeLevelInPercent(double value);
    const Color& notificationColor() const { return state_.notificationColor; }
    void setNotificationColor(Color value) { set<&State::notificationColor>(value); }
    double notificationTransparency() const { return state_.notificationTransparency; }
    void setNotificationTransparency(double value) { set<&State::notificationTransparency>(value); }
    bool playNotificationSound() const { return state_.playNotificationSound; }
    void setPlayNotificationSound(bool value) { set<&State::playNotificationSound>(value); }
    const std::string& notificationSoundFilename() const { return state_.notificationSoundFilename; }
    void setNotificationSoundFilename(std::string value) { set<&State::notificationSoundFilename>(std::move(value)); }
    const std::optional<std::string>& selectedVideoDeviceUID() const { return state_.selectedVideoDeviceUID; }
    void setSelectedVideoDeviceUID(std::optional<std::string> value) {
        set<&State::selectedVideoDeviceUID>(std::move(value));
    }
    const std::optional<KeyShortcut>& keyCombo() const { return state_.keyCombo; }
    void setKeyCombo(std::optional<KeyShortcut> value) { set<&State::keyCombo>(std::move(value)); }
    bool showStatusBarItem() const { return state_.showStatusBarItem; }
    void setShowStatusBarItem(bool value) { set<&State::showStatusBarItem>(value); }
    bool showPreferencesWindowOnStartUp() const { return state_.showPreferencesWindowOnStartUp; }
    void setShowPreferencesWindowOnStartUp(bool value) { set<&State::showPreferencesWindowOnStartUp>(value); }
    bool launchAtLogin() const { return state_.launchAtLogin; }
    void setLaunchAtLogin(bool value) { set<&State::launchAtLogin>(value); }

    /// The setting held in `member` of State, for code that goes through every setting (kSettings).
    template <auto member>
    const SettingValue<member>& value() const {
        static_assert(!settingKey<member>.empty());
        return state_.*member;
    }
    /// Sets the setting held in `member` and calls the observers of its key.
    template <auto member>
    void set(SettingValue<member> value) {
        constexpr std::string_view keyPath = settingKey<member>;
        willChangeValue(keyPath);
        state_.*member = std::move(value);
        didChangeValue(keyPath);
    }

    /// Posture changes, oldest first.
    const std::vector<Posture>& history() const { return state_.history; }
    void setHistory(std::vector<Posture> history);
    /// Adds one posture at the end: an assignment of the history, posted as such.
    void appendToHistory(Posture posture);
    /// The history's correct and poor entries, counted as they come.
    const HistoryTotals& historyTotals() const { return historyTotals_; }
    /// Counts the assignments of the whole history (setHistory); appends keep
    /// it. A reader that saw n entries in one generation knows that, in the
    /// same generation, only the entries after those n are new.
    std::uint64_t historyGeneration() const { return historyGeneration_; }

    /// Calls the observers of each key path, in list order, as if its value had just been set.
    void announce(std::initializer_list<std::string_view> keyPaths);

    /// Every setting and the history, as stored.
    State record() const { return state_; }
    /// Stores the record: writes the settings file (at normal termination).
    void save();

    /// The bytes stored in the user defaults under kNotificationSoundBookmarkKey,
    /// or nothing when there is no entry or it is not raw bytes.
    std::optional<std::vector<std::byte>> notificationSoundBookmark() const;
    /// The user defaults the settings were made with.
    const UserDefaults& userDefaults() const { return userDefaults_; }

private:
    std::unique_ptr<SettingsStore> store_;
    UserDefaults userDefaults_;
    NotificationCenter& notifications_;
    State state_;
    HistoryTotals historyTotals_;
    std::uint64_t historyGeneration_ = 0;
};

}  // namespace spinewise
