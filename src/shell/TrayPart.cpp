/*
 * Links the owner's state to the tray. It holds the StatusItem, the images and a StatusMenus whose
 * sources all call back into the owner: menu items, preset titles, actions, and menu open and
 * close notices. The status item asks this part for its icon, tooltip and menus. update, or
 * updateStatusItem and refreshMenus on their own, bring the icon and any open menus up to date.
 * The item is shown or hidden as the showStatusBarItem preference says.
 */
#include "shell/TrayPart.hpp"

#include "settings/Preferences.hpp"
#include "statistics/WatchedTimeRule.hpp"

namespace spinewise {

TrayPart::TrayPart(Parts parts, Owner& owner)
    : parts_(std::move(parts)), owner_(owner), calendar_(parts_.timeZone), images_(parts_.resources),
      menus_(
          {
              .items = [this] { return statusMenuItems(owner_.statusMenuState()); },
              .presetSubmenu = [this](PresetRange range) { return presetSubmenuItems(range, owner_.presetTitles()); },
              .isAlternateKeyHeld = [this] { return parts_.isAlternateKeyHeld(); },
              .perform = [this](StatusMenuAction action, int tag) { owner_.perform(action, tag); },
              .openChanged = [this](bool anyOpen) { owner_.statusMenusOpenChanged(anyOpen); },
          },
          parts_.mainQueue) {
    statusItem_ = std::make_unique<StatusItem>(self_, parts_.isSystemTrayAvailable, parts_.doesTrayHostDrawMenus);
    auto& preferences = parts_.preferences;
    showStatusBarItem_ = preferences.observe(PreferenceKey::showStatusBarItem, [this] {
        // The observer reads the preference again on each call, so it shows or hides the item to
        // match the current value.
        if (parts_.preferences.showStatusBarItem()) {
            statusItem_->show();
        } else {
            statusItem_->hide();
        }
    });
    preferences.announce({PreferenceKey::showStatusBarItem});
}

TrayPart::~TrayPart() = default;

void TrayPart::update() {
    statusItem_->update();
    // Refreshing only touches menus that are open or drawn by the tray host.
    menus_.refresh();
}

void TrayPart::updateStatusItem() { statusItem_->update(); }

void TrayPart::refreshMenus() { menus_.refresh(); }

std::unique_ptr<QMenu> TrayPart::menuForStatusItem(StatusItem&) { return menus_.popUpMenu(); }

std::unique_ptr<QMenu> TrayPart::hostMenuForStatusItem(StatusItem&) { return menus_.hostMenu(); }

QImage TrayPart::imageForStatusItem(StatusItem&) {
    const auto summary = owner_.statusSummary();
    // The icon depends only on the activity and the posture, so today's figures are not computed
    // for it.
    return images_.image(statusImage(statusActivity(summary), summary.posture));
}

QString TrayPart::toolTipForStatusItem(StatusItem&) {
    auto summary = owner_.statusSummary();
    // Today's figures are filled in here, for the tooltip only.
    summary.today = todayFigures();
    return QString::fromStdString(statusToolTip(summary, parts_.mainQueue.clock().now(), parts_.timeZone));
}

// Recomputed on each call from the stored history, using the queue's clock and the calendar for
// the configured time zone.
DayFigures TrayPart::todayFigures() const {
    const auto& preferences = parts_.preferences;
    return DailyFigures(calendar_, WatchedTimeRule::forSettings(preferences))
        .today(preferences.history(), parts_.mainQueue.clock().now());
}

}  // namespace spinewise
