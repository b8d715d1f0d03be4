#include "settings/SettingsAutosave.hpp"

namespace spinewise {

SettingsAutosave::SettingsAutosave(Preferences& preferences, SettingsWriter& writer, Queue& mainQueue,
                                   NotificationCenter& notifications, TimeInterval delay)
    : preferences_(preferences), writer_(writer), mainQueue_(mainQueue), delay_(delay) {
    forEachSetting([&]<auto member>(Setting<member> setting) {
        observations_.push_back(preferences_.observe(setting.key, [this] { saveAfterDelay(); }));
    });
    observations_.push_back(
        notifications.addObserver(std::string(Preferences::Notifications::historyDidChange), [this] { saveNow(); }));
}

SettingsAutosave::~SettingsAutosave() { delayedSave_.cancel(); }

void SettingsAutosave::saveAfterDelay() {
    delayedSave_.cancel();
    delayedSave_ = mainQueue_.asyncAfter(delay_, [this] { saveNow(); });
}

void SettingsAutosave::saveNow() {
    delayedSave_.cancel();
    writer_.saveInBackground(preferences_.record());
}

}  // namespace spinewise
