#pragma once

#include "foundation/ObserverRegistry.hpp"
#include "foundation/ResourceBundle.hpp"
#include "foundation/Screen.hpp"
#include "shell/AlertSound.hpp"
#include "shell/PostureAlert.hpp"

#include <vector>

namespace spinewise {

class Preferences;

/// The UI controller's alert part: the posture alert with its sounds, kept in
/// the colour and transparency of "notificationColor" and
/// "notificationTransparency" (applied at once, then at each change); the
/// style is read at each showing. Main thread only.
class AlertPart {
public:
    struct Parts {
        /// Read for the sound's choice and followed for the colour and transparency.
        Preferences& preferences;
        const MainScreen& mainScreen;
        /// Holds the sound "Basso".
        const ResourceBundle& resources;
        SoundMaker makeSound;
        PostureAlert::Parts alert;
    };

    explicit AlertPart(Parts parts);
    AlertPart(const AlertPart&) = delete;
    AlertPart& operator=(const AlertPart&) = delete;

    PostureAlert& alert() { return alert_; }
    const PostureAlert& alert() const { return alert_; }

private:
    Preferences& preferences_;
    AlertSoundSource sounds_;
    PostureAlert alert_;
    std::vector<ObservationToken> observations_;
};

}  // namespace spinewise
