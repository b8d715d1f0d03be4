#pragma once

#include "shell/StatusMenuModel.hpp"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace spinewise {

/// The status menu's items made into a QMenu. Qt menus have no alternate
/// items: both interval items are in the menu and one of them is hidden,
/// the alternate one unless Alt is held. A submenu of presets on demand is
/// filled the first time it is about to show. The menu is a new one, or one
/// that is kept (the tray host's) and refilled in place of what it held.
class StatusMenuWidget {
public:
    /// Called with the item's action and tag when an item is chosen.
    using ActionHandler = std::function<void(StatusMenuAction action, int tag)>;
    /// The items of a submenu of presets on demand (presetSubmenuItems).
    using PresetSubmenuSource = std::function<std::vector<StatusMenuItem>(PresetRange range)>;

    StatusMenuWidget(const std::vector<StatusMenuItem>& items, bool alternateHeld, ActionHandler handler,
                     PresetSubmenuSource presetSubmenu = {});
    /// Fills `menu` with the items in place of what it held (its submenus go).
    StatusMenuWidget(QMenu& menu, const std::vector<StatusMenuItem>& items, bool alternateHeld, ActionHandler handler,
                     PresetSubmenuSource presetSubmenu = {});

    /// The new menu; it lives until the caller lets it go. None when an
    /// existing menu was filled.
    std::unique_ptr<QMenu> takeMenu() { return std::move(menu_); }

    /// The alternate item and the item it stands in for; they become null
    /// when the menu goes.
    QPointer<QAction> alternateAction() const { return alternate_; }
    QPointer<QAction> primaryAction() const { return primary_; }

    /// Shows the alternate item in place of its primary while `alternateHeld`.
    static void showAlternate(QAction* primary, QAction* alternate, bool alternateHeld);

private:
    /// What the menu's items call, also after this builder is gone.
    struct Sources {
        ActionHandler handler;
        PresetSubmenuSource presetSubmenu;
    };

    /// Adds the items to `menu`; the alternate item and its primary, when
    /// there is one, go to `primary` and `alternate`.
    static void addItems(QMenu& menu, const std::vector<StatusMenuItem>& items,
                         const std::shared_ptr<const Sources>& sources, QPointer<QAction>* primary = nullptr,
                         QPointer<QAction>* alternate = nullptr);
    void fill(QMenu& menu, const std::vector<StatusMenuItem>& items, bool alternateHeld, ActionHandler handler,
              PresetSubmenuSource presetSubmenu);
    /// Takes `actions` out of `menu` and deletes those it owns, with their submenus.
    static void remove(QMenu& menu, const QList<QAction*>& actions);
    static void fillOnDemand(QMenu& submenu, PresetRange range, const std::shared_ptr<const Sources>& sources);

    std::unique_ptr<QMenu> menu_;
    QPointer<QAction> primary_;
    QPointer<QAction> alternate_;
};

}  // namespace spinewise
