#pragma once

#include "foundation/NotificationCenter.hpp"
#include "foundation/ObserverRegistry.hpp"
#include "foundation/Queue.hpp"
#include "settings/Preferences.hpp"
#include "settings/SettingsWriter.hpp"

#include <vector>

namespace spinewise {

/// Keeps the stored record close to the preferences between the saves at
/// termination: a change of a setting is saved once `delay` seconds of the
/// main queue's clock have passed without another change, unless the settings
/// are back at what was last loaded or saved (an announcement changes nothing);
/// an assignment of the history is saved at once. The record is copied on the main thread and written
/// in the background by `writer`. Main thread only.
class SettingsAutosave {
public:
    static constexpr TimeInterval kDelay = 3;

    /// `notifications` is where `preferences` posts its history's changes.
    SettingsAutosave(Preferences& preferences, SettingsWriter& writer, Queue& mainQueue,
                     NotificationCenter& notifications, TimeInterval delay = kDelay);
    ~SettingsAutosave();
    SettingsAutosave(const SettingsAutosave&) = delete;
    SettingsAutosave& operator=(const SettingsAutosave&) = delete;

private:
    void saveAfterDelay();
    void saveNow();
    bool settingsDifferFromSaved() const;

    Preferences& preferences_;
    SettingsWriter& writer_;
    Queue& mainQueue_;
    const TimeInterval delay_;
    /// The settings as last loaded or saved; its history stays empty.
    State savedSettings_;
    DelayedTask delayedSave_;
    std::vector<ObservationToken> observations_;
};

}  // namespace spinewise
