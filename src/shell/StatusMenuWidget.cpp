#include "shell/StatusMenuWidget.hpp"

namespace spinewise {

StatusMenuWidget::StatusMenuWidget(const std::vector<StatusMenuItem>& items, bool alternateHeld, ActionHandler handler,
                                   PresetSubmenuSource presetSubmenu)
    : menu_(std::make_unique<QMenu>()) {
    fill(*menu_, items, alternateHeld, std::move(handler), std::move(presetSubmenu));
}

StatusMenuWidget::StatusMenuWidget(QMenu& menu, const std::vector<StatusMenuItem>& items, bool alternateHeld,
                                   ActionHandler handler, PresetSubmenuSource presetSubmenu) {
    empty(menu);
    fill(menu, items, alternateHeld, std::move(handler), std::move(presetSubmenu));
}

void StatusMenuWidget::fill(QMenu& menu, const std::vector<StatusMenuItem>& items, bool alternateHeld,
                            ActionHandler handler, PresetSubmenuSource presetSubmenu) {
    const auto sources = std::make_shared<const Sources>(Sources{std::move(handler), std::move(presetSubmenu)});
    addItems(menu, items, sources, &primary_, &alternate_);
    showAlternate(primary_, alternate_, alternateHeld);
}

void StatusMenuWidget::empty(QMenu& menu) {
    // clear() deletes the menu's own actions but leaves the submenus, which
    // are its children.
    std::vector<QMenu*> submenus;
    for (const QAction* action : menu.actions()) {
        if (QMenu* submenu = action->menu(); submenu && submenu->parent() == &menu) submenus.push_back(submenu);
    }
    menu.clear();
    for (QMenu* submenu : submenus) delete submenu;
}

void StatusMenuWidget::addItems(QMenu& menu, const std::vector<StatusMenuItem>& items,
                                const std::shared_ptr<const Sources>& sources, QPointer<QAction>* primary,
                                QPointer<QAction>* alternate) {
    QAction* previous = nullptr;
    for (const auto& item : items) {
        if (item.isSeparator) {
            previous = menu.addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item.presetsOnDemand) {
            auto* submenu = menu.addMenu(QString::fromStdString(item.title));
            fillOnDemand(*submenu, *item.presetsOnDemand, sources);
            action = submenu->menuAction();
        } else if (item.submenu.empty()) {
            action = menu.addAction(QString::fromStdString(item.title));
        } else {
            auto* submenu = menu.addMenu(QString::fromStdString(item.title));
            addItems(*submenu, item.submenu, sources);
            action = submenu->menuAction();
        }
        action->setEnabled(item.enabled);
        action->setShortcut(item.shortcut);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (item.action != StatusMenuAction::none) {
            QObject::connect(action, &QAction::triggered,
                             [sources, chosen = item.action, tag = item.tag] { sources->handler(chosen, tag); });
        }
        if (item.isAlternate && primary && alternate) {
            *primary = previous;
            *alternate = action;
        }
        previous = action;
    }
}

void StatusMenuWidget::fillOnDemand(QMenu& submenu, PresetRange range, const std::shared_ptr<const Sources>& sources) {
    QObject::connect(&submenu, &QMenu::aboutToShow, &submenu, [&submenu, range, sources] {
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
