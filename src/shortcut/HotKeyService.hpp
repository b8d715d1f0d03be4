#pragma once

#include "foundation/ObserverRegistry.hpp"
#include "settings/KeyShortcut.hpp"
#include "shortcut/HotKeyRegistrar.hpp"

#include <functional>
#include <optional>
#include <string_view>

namespace spinewise {

class Preferences;

/// Keeps the one global "Check Posture" shortcut registered: each shortcut
/// given replaces the previous one. Main thread only.
class HotKeyService {
public:
    static constexpr std::string_view kIdentifier = "shortcutID";

    /// `checkPosture` runs, on the main thread, whenever the shortcut is pressed.
    HotKeyService(HotKeyRegistrar& registrar, std::function<void()> checkPosture);

    /// Unregisters the current shortcut, then registers `shortcut` when given
    /// (while suspended: once the suspension ends). A shortcut the system
    /// refuses stays silently inactive.
    void registerShortcut(const std::optional<KeyShortcut>& shortcut);
    /// While a shortcut recorder records, the registered shortcut is let go:
    /// its keys reach the recorder and start no check. Ending the suspension
    /// registers the latest shortcut given.
    void setSuspended(bool suspended);
    /// Registers "keyCombo" of `preferences` now and again at each change,
    /// until the returned observation ends.
    [[nodiscard]] ObservationToken follow(Preferences& preferences);

private:
    HotKeyRegistrar& registrar_;
    std::function<void()> checkPosture_;
    std::optional<KeyShortcut> shortcut_;
    bool suspended_ = false;
};

}  // namespace spinewise
