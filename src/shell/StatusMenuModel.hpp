#pragma once

#include "posture/Posture.hpp"
#include "shell/IntervalTitles.hpp"

#include <QKeySequence>
#include <QTimeZone>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace spinewise {

/// What choosing a status-menu item asks the UI controller to do.
enum class StatusMenuAction {
    none,
    showHistoryWindow,
    checkPosture,
    pause,
    pauseForHalfAnHour,
    pauseForAnHour,
    pauseUntilTomorrow,
    resume,
    turnOnAudioNotification,
    turnOffAudioNotification,
    showPreferencesWindow,
    applyPreset,  ///< the preset at the item's tag
    showAbout,
    quit,
};

/// At most this many presets sit in the status menu, and in each submenu of
/// the further presets; a longer list is reached through nested submenus.
inline constexpr std::size_t kPresetsPerMenu = 20;

/// Positions [first, first + count) of the presets list.
struct PresetRange {
    std::size_t first = 0;
    std::size_t count = 0;

    friend bool operator==(const PresetRange&, const PresetRange&) = default;
};

/// The presets' titles, read only for the presets a menu shows.
struct PresetTitles {
    std::size_t count = 0;
    /// The title of the preset at a position below count.
    std::function<std::string(std::size_t index)> titleAt;
    /// Whether the preset at a position below count holds the eye level in
    /// force: its item is checked. None: no item is.
    std::function<bool(std::size_t index)> isInForceAt;
};

/// One entry of the status menu, as plain data.
struct StatusMenuItem {
    bool isSeparator = false;
    std::string title;
    StatusMenuAction action = StatusMenuAction::none;
    bool enabled = false;
    /// Shown with a check mark (the audio submenu's current choice, the preset in force).
    bool checked = false;
    QKeySequence shortcut;
    int tag = 0;
    /// Takes the place of the item before it while the Alt key is held.
    bool isAlternate = false;
    std::vector<StatusMenuItem> submenu;
    /// A submenu of these presets, built when it opens (presetSubmenuItems).
    std::optional<PresetRange> presetsOnDemand;

    static StatusMenuItem separator() { return {.isSeparator = true}; }

    friend bool operator==(const StatusMenuItem&, const StatusMenuItem&) = default;
};

/// Everything the status menu shows, read at the moment it is built.
struct StatusMenuState {
    IntervalState interval;
    TimeInterval now = 0;
    QTimeZone timeZone = QTimeZone::utc();
    bool isPreferencesWindowVisible = false;
    /// Why no camera can be used, if so: the menu says it first; pausing is
    /// offered all the same.
    std::optional<std::string> cameraProblem;
    /// The end of the timed pause under way, if any.
    std::optional<TimeInterval> pausedUntil;
    /// The history's good-posture percentage (HistoryTotals).
    std::optional<double> goodPosturePercentage;
    PresetTitles presets;
    bool playNotificationSound = true;
    /// Whether this program is the active application.
    bool isFrontmost = false;
    /// The key equivalent of "Check Posture" (the global shortcut's keys).
    QKeySequence checkPostureShortcut;
};

/// The status menu's items, in order, with their titles, actions, shortcuts
/// and states, and only those the state calls for. Of the presets, the first
/// kPresetsPerMenu are listed; the rest are under "More Presets".
std::vector<StatusMenuItem> statusMenuItems(const StatusMenuState& state);

/// The items of a submenu of the presets in `range` (ending at the end of
/// `titles` at the latest): the presets themselves when they are at most
/// kPresetsPerMenu, otherwise at most kPresetsPerMenu submenus of ranges
/// ("Presets 21–420") a power of kPresetsPerMenu long, the last one shorter
/// (a single preset is listed as itself).
std::vector<StatusMenuItem> presetSubmenuItems(PresetRange range, const PresetTitles& titles);

/// "Good Posture 66.7%".
std::string goodPostureTitle(double percentage);

}  // namespace spinewise
