/*
 * Watches every setting and the history notification and hands copies of the preferences' record
 * to the writer. A setting change restarts one delayed task on the main queue, which saves only if
 * some setting differs from savedSettings_; the constructor fills that copy and each save
 * refreshes it. A history change saves at once.
 */
#include "settings/SettingsAutosave.hpp"

namespace spinewise {

SettingsAutosave::SettingsAutosave(Preferences& preferences, SettingsWriter& writer, Queue& mainQueue,
                                   NotificationCenter& notifications, TimeInterval delay)
    : preferences_(preferences), writer_(writer), mainQueue_(mainQueue), delay_(delay) {
    forEachSetting([&]<auto member>(Setting<member>) { savedSettings_.*member = preferences_.value<member>(); });
    forEachSetting([&]<auto member>(Setting<member> setting) {
        observations_.push_back(preferences_.observe(setting.key, [this] { saveAfterDelay(); }));
    });
    observations_.push_back(
        notifications.addObserver(std::string(Preferences::Notifications::historyDidChange), [this] { saveNow(); }));
}

// The pending task captures this, so it must not outlive the object.
SettingsAutosave::~SettingsAutosave() { delayedSave_.cancel(); }

void SettingsAutosave::saveAfterDelay() {
    delayedSave_.cancel();
    // Each change replaces the pending task, so only a quiet delay leads to a save.
    delayedSave_ = mainQueue_.asyncAfter(delay_, [this] {
        if (settingsDifferFromSaved()) {
            saveNow();
        }
    });
}

void SettingsAutosave::saveNow() {
    // The record written now holds the current settings too, so a pending delayed save is no
    // longer needed.
    delayedSave_.cancel();
    State record = preferences_.record();
    forEachSetting([&]<auto member>(Setting<member>) { savedSettings_.*member = record.*member; });
    writer_.saveInBackground(std::move(record));
}

bool SettingsAutosave::settingsDifferFromSaved() const {
    bool differ = false;
    forEachSetting([&]<auto member>(Setting<member>) {
        differ = differ || !(preferences_.value<member>() == savedSettings_.*member);
    });
    return differ;
}

}  // namespace spinewise
