/*
 * Keeps the latest shortcut in shortcut_ whether or not it is registered, so suspension can
 * release the registration and restore it later. All registrations use the one identifier
 * kIdentifier.
 */
#include "shortcut/HotKeyService.hpp"

#include "settings/Preferences.hpp"

#include <string>
#include <utility>

namespace spinewise {

HotKeyService::HotKeyService(HotKeyRegistrar& registrar, std::function<void()> checkPosture)
    : registrar_(registrar), checkPosture_(std::move(checkPosture)) {}

void HotKeyService::registerShortcut(const std::optional<KeyShortcut>& shortcut) {
    shortcut_ = shortcut;
    // While suspended, only the value is stored; registration waits until the suspension ends.
    if (suspended_) return;
    registrar_.unregisterHotKey(kIdentifier);
    if (shortcut) registrar_.registerHotKey(std::string(kIdentifier), *shortcut, checkPosture_);
}

void HotKeyService::setSuspended(bool suspended) {
    if (suspended == suspended_) return;
    if (suspended) registrar_.unregisterHotKey(kIdentifier);
    suspended_ = suspended;
    if (!suspended) registerShortcut(shortcut_);
}

ObservationToken HotKeyService::follow(Preferences& preferences) {
    auto observation = preferences.observe(PreferenceKey::keyCombo,
                                           [this, &preferences] { registerShortcut(preferences.keyCombo()); });
    // announce fires the observer just added, so the current combo is registered at once.
    preferences.announce({PreferenceKey::keyCombo});
    return observation;
}

}  // namespace spinewise
