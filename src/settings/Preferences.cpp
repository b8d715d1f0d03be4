/*
 * Holds the loaded settings record and notifies observers around each change. Settings go through
 * set(), which brackets the assignment with willChangeValue and didChangeValue. History changes
 * keep historyTotals_ and historyGeneration_ in step and post historyDidChange.
 */
#include "settings/Preferences.hpp"

#include "foundation/DecimalText.hpp"
#include "foundation/Log.hpp"
#include "foundation/NotificationCenter.hpp"
#include "settings/SettingRanges.hpp"

namespace spinewise {
namespace {

State loadedOrDefaultState(const SettingsStore& store, const PreferencesEnvironment& environment) {
    // Defaults are built only when the store has no record, so this is the only place the screen
    // and resources are read.
    if (auto loaded = store.load()) return std::move(*loaded);
    return State::defaults(environment.mainScreen, environment.resources);
}

}  // namespace

// store_ is declared before state_, so the record is loaded through it; historyTotals_ then counts
// the loaded history.
Preferences::Preferences(PreferencesEnvironment environment)
    : store_(std::move(environment.store)), userDefaults_(std::move(environment.userDefaults)),
      notifications_(environment.notifications), state_(loadedOrDefaultState(*store_, environment)),
      historyTotals_(state_.history) {}

void Preferences::setEyeLevelInPercent(double value) {
    if (!isFraction(value)) {
        logLine("Ignored the eye level " + decimalText(value) + ": it is not between 0 and 1");
        return;
    }
    set<&State::eyeLevelInPercent>(value);
}

void Preferences::setHistory(std::vector<Posture> history) {
    state_.history = std::move(history);
    // The new history may share nothing with the old one, so the totals are recounted from
    // scratch.
    historyTotals_ = HistoryTotals(state_.history);
    ++historyGeneration_;
    notifications_.post(Notifications::historyDidChange);
}

void Preferences::appendToHistory(Posture posture) {
    historyTotals_.add(posture.state);
    state_.history.push_back(std::move(posture));
    notifications_.post(Notifications::historyDidChange);
}

void Preferences::announce(std::initializer_list<std::string_view> keyPaths) {
    for (const auto keyPath : keyPaths) {
        willChangeValue(keyPath);
        didChangeValue(keyPath);
    }
}

void Preferences::save() { store_->save(state_); }

std::optional<std::vector<std::byte>> Preferences::notificationSoundBookmark() const {
    return userDefaults_.data(kNotificationSoundBookmarkKey);
}

}  // namespace spinewise
