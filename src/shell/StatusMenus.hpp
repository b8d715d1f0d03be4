#pragma once

#include "foundation/DispatchTimer.hpp"
#include "foundation/Queue.hpp"
#include "shell/StatusMenuModel.hpp"
#include "shell/StatusMenuWidget.hpp"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace spinewise {

/// The status item's menus, kept in step with the status menu model: menus
/// popped up at the pointer, filled when built, and the menu a tray host
/// draws, kept and filled each time it is about to show. In a pop-up, Alt
/// swaps the interval titles as it is pressed and released (and never closes
/// the menu). Every second while
/// any of them is open, each open one is brought up to date (the alternate
/// interval title in place, the whole menu again when other entries changed).
/// It tells when the first one opens and when the last one closes. A tray
/// host may never say that its menu closed: that menu counts as open for at
/// most kHostMenuPatience seconds after it was last about to show.
/// Main thread only.
class StatusMenus {
public:
    static constexpr TimeInterval kHostMenuPatience = 60;

    struct Sources {
        /// The menu's entries at this moment.
        std::function<std::vector<StatusMenuItem>()> items;
        StatusMenuWidget::PresetSubmenuSource presetSubmenu;
        /// Whether Alt is held: the alternate interval title shows then.
        std::function<bool()> isAlternateKeyHeld;
        StatusMenuWidget::ActionHandler perform;
        /// Called with true as the first menu opens, with false as the last closes.
        std::function<void(bool anyOpen)> openChanged;
    };

    /// `queue`'s clock times the refresh and the patience; it outlives this.
    StatusMenus(Sources sources, Queue& queue);
    ~StatusMenus();
    StatusMenus(const StatusMenus&) = delete;
    StatusMenus& operator=(const StatusMenus&) = delete;

    /// A menu filled now, for the caller to pop up.
    std::unique_ptr<QMenu> popUpMenu();
    /// A menu for the tray host to draw, filled each time it is about to show.
    std::unique_ptr<QMenu> hostMenu();

    bool isAnyOpen() const { return openCount_ > 0; }
    /// Brings every open menu up to date; every second while one is open.
    void refresh();

private:
    struct Tracked {
        std::vector<StatusMenuItem> items;
        QPointer<QAction> primary;
        QPointer<QAction> alternate;
        bool drawnByHost = false;
        bool open = false;
        /// Ends the host menu's open state when the host says nothing.
        std::unique_ptr<DispatchTimer> patience;
    };

    void track(QMenu& menu, bool drawnByHost);
    void fill(QMenu& menu, Tracked& tracked);
    void update(QMenu& menu, Tracked& tracked);
    void opened(QMenu& menu);
    void closed(QMenu* menu);

    Sources sources_;
    Queue& queue_;
    std::map<QMenu*, Tracked> menus_;
    int openCount_ = 0;
    /// Exists only while a menu is open.
    std::unique_ptr<DispatchTimer> refresh_;
    // The menus' signals reach this object through it: destroyed first, it
    // cuts them off before the members they use go.
    QObject menuSignals_;
};

}  // namespace spinewise
