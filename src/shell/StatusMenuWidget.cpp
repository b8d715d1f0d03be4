/*
 * Turns StatusMenuItem data into QActions, either in a new QMenu that is held until takeMenu or in
 * an existing menu that is refilled in place. The action handler and the preset source sit in one
 * shared Sources object, which every action's lambda captures, so they outlive this builder. Qt
 * menus have no alternates, so an alternate item and the entry before it are both added, and
 * showAlternate hides one of them. Preset ranges become empty submenus that are filled the first
 * time they are about to show.
 */
#include "shell/StatusMenuWidget.hpp"

namespace spinewise {

StatusMenuWidget::StatusMenuWidget(const std::vector<StatusMenuItem>& items, bool alternateHeld, ActionHandler handler,
                                   PresetSubmenuSource presetSubmenu)
    : menu_(std::make_unique<QMenu>()) {
    fill(*menu_, items, alternateHeld, std::move(handler), std::move(presetSubmenu));
}

StatusMenuWidget::StatusMenuWidget(QMenu& menu, const std::vector<StatusMenuItem>& items, bool alternateHeld,
                                   ActionHandler handler, PresetSubmenuSource presetSubmenu) {
    // The old entries go only once the new ones are in: an open pop-up left
    // empty for a moment closes on X11, under the user's pointer.
    const QList<QAction*> old = menu.actions();
    // Filling before removing keeps the open menu from being empty at any moment.
    fill(menu, items, alternateHeld, std::move(handler), std::move(presetSubmenu));
    remove(menu, old);
}

void StatusMenuWidget::fill(QMenu& menu, const std::vector<StatusMenuItem>& items, bool alternateHeld,
                            ActionHandler handler, PresetSubmenuSource presetSubmenu) {
    // Each connected lambda holds a copy of this shared_ptr, so handler and presetSubmenu stay
    // alive as long as any action can still fire.
    const auto sources = std::make_shared<const Sources>(Sources{std::move(handler), std::move(presetSubmenu)});
    addItems(menu, items, sources, &primary_, &alternate_);
    // showAlternate does nothing if addItems found no alternate and left primary_ or alternate_
    // null.
    showAlternate(primary_, alternate_, alternateHeld);
}

void StatusMenuWidget::remove(QMenu& menu, const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        menu.removeAction(action);
        // A submenu of ours owns its entry's action; our other actions are the menu's.
        if (QMenu* submenu = action->menu(); submenu && submenu->parent() == &menu) {
            delete submenu;
        } else if (action->parent() == &menu) {
            delete action;
        }
    }
}

void StatusMenuWidget::addItems(QMenu& menu, const std::vector<StatusMenuItem>& items,
                                const std::shared_ptr<const Sources>& sources, QPointer<QAction>* primary,
                                QPointer<QAction>* alternate) {
    // previous holds the last entry added, separators included, so an alternate is paired with
    // whatever entry came just before it.
    QAction* previous = nullptr;
    for (const auto& item : items) {
        if (item.isSeparator) {
            previous = menu.addSeparator();
            continue;
        }
        QAction* action = nullptr;
        // This test comes first because an on-demand item has an empty submenu list but still
        // needs a QMenu.
        if (item.presetsOnDemand) {
            auto* submenu = menu.addMenu(QString::fromStdString(item.title));
            fillOnDemand(*submenu, *item.presetsOnDemand, sources);
            action = submenu->menuAction();
        } else if (item.submenu.empty()) {
            action = menu.addAction(QString::fromStdString(item.title));
        } else {
            auto* submenu = menu.addMenu(QString::fromStdString(item.title));
            // Nested levels get no primary/alternate pointers, so alternates count only at the top
            // level.
            addItems(*submenu, item.submenu, sources);
            action = submenu->menuAction();
        }
        action->setEnabled(item.enabled);
        action->setShortcut(item.shortcut);
        // Only checked items are made checkable, so an unchecked item shows no check box.
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (item.action != StatusMenuAction::none) {
            QObject::connect(action, &QAction::triggered,
                             [sources, chosen = item.action, tag = item.tag] { sources->handler(chosen, tag); });
        }
        // With more than one alternate, the last one wins.
        if (item.isAlternate && primary && alternate) {
            *primary = previous;
            *alternate = action;
        }
        previous = action;
    }
}

void StatusMenuWidget::fillOnDemand(QMenu& submenu, PresetRange range, const std::shared_ptr<const Sources>& sources) {
    QObject::connect(&submenu, &QMenu::aboutToShow, &submenu, [&submenu, range, sources] {
        // The submenu is filled only once, when it is still empty; with no source it stays empty.
        // The connection has the submenu as its context, so it ends when the submenu goes.
        if (!submenu.isEmpty() || !sources->presetSubmenu) return;
        addItems(submenu, sources->presetSubmenu(range), sources);
    });
}

void StatusMenuWidget::showAlternate(QAction* primary, QAction* alternate, bool alternateHeld) {
    if (!primary || !alternate) return;
    primary->setVisible(!alternateHeld);
    alternate->setVisible(alternateHeld);
}

}  // namespace spinewise
