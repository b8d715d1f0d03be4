/*
 * Builds the status menu as plain StatusMenuItem data from one StatusMenuState snapshot;
 * StatusMenuWidget later turns that data into Qt actions. statusMenuItems lays out
 * separator-divided sections: camera problem and interval titles, check and pause actions, audio
 * and preferences, presets, then About and Quit. Presets past kPresetsPerMenu are not built up
 * front: a "More Presets" item carries a PresetRange, and presetSubmenuItems expands that range
 * when its submenu opens. It nests further ranges until each level holds at most kPresetsPerMenu
 * entries. Preset titles are read through PresetTitles callbacks, only for the positions a menu
 * shows.
 */
#include "shell/StatusMenuModel.hpp"

#include "shell/PauseEnds.hpp"

#include <algorithm>
#include <cstdio>

namespace spinewise {
namespace {

using Action = StatusMenuAction;

// Every item that can be chosen is built here with enabled set; label keeps the default enabled =
// false and action none.
StatusMenuItem actionItem(std::string title, Action action, QKeySequence shortcut = {}) {
    return {.title = std::move(title), .action = action, .enabled = true, .shortcut = std::move(shortcut)};
}

/// A title without an action: shown, but it cannot be chosen.
StatusMenuItem label(std::string title) { return {.title = std::move(title)}; }

// Exactly one of the two choices is checked, following playNotificationSound.
StatusMenuItem audioItem(bool playNotificationSound) {
    auto on = actionItem("On", Action::turnOnAudioNotification);
    on.checked = playNotificationSound;
    auto off = actionItem("Off", Action::turnOffAudioNotification);
    off.checked = !playNotificationSound;
    return {.title = "Audio Notification", .enabled = true, .submenu = {on, off}};
}

StatusMenuItem presetItem(const PresetTitles& titles, std::size_t index) {
    auto preset = actionItem(titles.titleAt(index), Action::applyPreset);
    preset.tag = static_cast<int>(index);
    // isInForceAt may be an empty std::function, so it is tested before the call; when empty, no
    // preset item is checked.
    preset.checked = titles.isInForceAt && titles.isInForceAt(index);
    return preset;
}

/// "Presets 21–40": the range's first and last positions, counted from 1.
std::string rangeTitle(PresetRange range) {
    // Example: range {first 20, count 20} gives "Presets 21–40"; the separator is an en dash.
    return "Presets " + std::to_string(range.first + 1) + "\u2013" + std::to_string(range.first + range.count);
}

/// Ctrl+key when this program is active (Ctrl plays the part of the command key).
QKeySequence frontmostShortcut(bool isFrontmost, Qt::Key key) {
    // When this program is not active, the empty sequence means the item has no shortcut at all.
    return isFrontmost ? QKeySequence(QKeyCombination(Qt::ControlModifier, key)) : QKeySequence();
}

/// "Pause" or "Resume", then the timed pauses; during a timed pause its end
/// comes first and a pause without an end is offered beside "Resume".
void addPauseItems(std::vector<StatusMenuItem>& items, const StatusMenuState& state) {
    if (state.pausedUntil) items.push_back(label(pausedUntilText(*state.pausedUntil, state.now, state.timeZone)));
    items.push_back(state.interval.isRunning ? actionItem("Pause", Action::pause)
                                             : actionItem("Resume", Action::resume));
    // During a timed pause, this entry sends the same pause action as "Pause", which is offered
    // beside "Resume".
    if (state.pausedUntil) items.push_back(actionItem("Pause until resumed", Action::pause));
    items.push_back(actionItem("Pause for 30 minutes", Action::pauseForHalfAnHour));
    items.push_back(actionItem("Pause for 1 hour", Action::pauseForAnHour));
    items.push_back(actionItem("Pause until tomorrow", Action::pauseUntilTomorrow));
}

}  // namespace

std::vector<StatusMenuItem> statusMenuItems(const StatusMenuState& state) {
    const auto& interval = state.interval;
    std::vector<StatusMenuItem> items;

    if (state.cameraProblem) items.push_back(label(*state.cameraProblem));
    items.push_back(label(intervalTitle(interval)));
    // The alternate must come right after the interval title: the widget pairs an alternate with
    // the entry just before it.
    auto alternate = label(intervalAltTitle(interval, state.now, state.timeZone));
    alternate.isAlternate = true;
    items.push_back(std::move(alternate));
    if (state.goodPosturePercentage) {
        items.push_back(actionItem(goodPostureTitle(*state.goodPosturePercentage), Action::showHistoryWindow));
    }
    items.push_back(StatusMenuItem::separator());

    // Check Posture is left out in live mode, while a session already runs, or while the
    // preferences window is open.
    if (!state.isPreferencesWindowVisible && interval.mode != MonitorMode::live && !interval.isSessionRunning) {
        items.push_back(actionItem("Check Posture", Action::checkPosture, state.checkPostureShortcut));
    }
    // Pausing stays possible whatever the camera does: during a video call or
    // with the shutter closed is when the user wants it.
    if (!state.isPreferencesWindowVisible && interval.mode != MonitorMode::manual) {
        addPauseItems(items, state);
    }
    items.push_back(StatusMenuItem::separator());

    items.push_back(audioItem(state.playNotificationSound));
    items.push_back(actionItem("Preferences...", Action::showPreferencesWindow,
                               frontmostShortcut(state.isFrontmost, Qt::Key_Comma)));
    items.push_back(StatusMenuItem::separator());

    const auto& presets = state.presets;
    if (presets.count > 0) {
        items.push_back(label("Presets"));
        // Example: 45 presets list positions 0–19 here, and "More Presets" carries {first 20,
        // count 25}.
        const auto listed = std::min(presets.count, kPresetsPerMenu);
        for (std::size_t index = 0; index < listed; ++index) items.push_back(presetItem(presets, index));
        if (presets.count > listed) {
            // With action none, choosing this item triggers nothing; its submenu is built when it
            // opens.
            auto more = actionItem("More Presets", Action::none);
            more.presetsOnDemand = PresetRange{listed, presets.count - listed};
            items.push_back(std::move(more));
        }
        items.push_back(StatusMenuItem::separator());
    }

    items.push_back(actionItem("About", Action::showAbout));
    items.push_back(actionItem("Quit", Action::quit, frontmostShortcut(state.isFrontmost, Qt::Key_Q)));
    return items;
}

std::vector<StatusMenuItem> presetSubmenuItems(PresetRange range, const PresetTitles& titles) {
    // end is clamped to titles.count, so a range longer than the current list yields fewer items,
    // or none.
    const auto end = std::min(range.first + range.count, titles.count);
    if (range.first >= end) return {};
    const auto count = end - range.first;
    std::vector<StatusMenuItem> items;
    if (count <= kPresetsPerMenu) {
        for (auto index = range.first; index < end; ++index) items.push_back(presetItem(titles, index));
        return items;
    }
    // span grows by factors of kPresetsPerMenu until at most that many parts cover the range.
    // Example: 500 presets need 25 parts of 20, too many, so span becomes 400 and gives two parts,
    // 400 and 100 long.
    auto span = kPresetsPerMenu;
    while ((count + span - 1) / span > kPresetsPerMenu) span *= kPresetsPerMenu;
    for (auto first = range.first; first < end; first += span) {
        const PresetRange part{first, std::min(span, end - first)};
        // Example: 21 presets from position 20 split into {20, 20} and {40, 1}; the second part is
        // listed as the preset itself.
        if (part.count == 1) {
            items.push_back(presetItem(titles, first));
            continue;
        }
        auto item = actionItem(rangeTitle(part), Action::none);
        // The nested range is expanded by calling presetSubmenuItems again when its submenu opens.
        item.presetsOnDemand = part;
        items.push_back(std::move(item));
    }
    return items;
}

std::string goodPostureTitle(double percentage) {
    char title[64];
    // The value is printed with one decimal and the percent sign is appended after it, so 66.666
    // becomes "Good Posture 66.7%".
    std::snprintf(title, sizeof title, "Good Posture %.1f", percentage);
    return std::string(title) + "%";
}

}  // namespace spinewise
