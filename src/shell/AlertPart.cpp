/*
 * Builds the alert and its sound source from one Preferences, follows the colour and transparency
 * keys, and announces both so that the alert takes the stored values at once. Initialisation order
 * matters, because the alert is built from the already constructed sound source.
 */
#include "shell/AlertPart.hpp"

#include "settings/Preferences.hpp"

namespace spinewise {

AlertPart::AlertPart(Parts parts)
    : preferences_(parts.preferences), sounds_(preferences_, parts.resources, std::move(parts.makeSound)),
      alert_(preferences_, parts.mainScreen, sounds_, std::move(parts.alert)) {
    observations_.push_back(preferences_.observe(PreferenceKey::notificationColor,
                                                 [this] { alert_.setColor(preferences_.notificationColor()); }));
    observations_.push_back(preferences_.observe(PreferenceKey::notificationTransparency, [this] {
        alert_.setTransparency(preferences_.notificationTransparency());
    }));
    preferences_.announce({PreferenceKey::notificationColor, PreferenceKey::notificationTransparency});
}

}  // namespace spinewise
