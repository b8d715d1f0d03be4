#pragma once

#include "foundation/ObserverRegistry.hpp"
#include "foundation/Queue.hpp"
#include "foundation/ResourceBundle.hpp"
#include "shell/StatusImages.hpp"
#include "shell/StatusItem.hpp"
#include "shell/StatusMenuModel.hpp"
#include "shell/StatusMenus.hpp"
#include "shell/StatusSummary.hpp"
#include "windows/TimeZoneCalendar.hpp"

#include <QTimeZone>

#include <functional>
#include <memory>

namespace spinewise {

class Preferences;

/// The UI controller's tray part: the status item, following
/// "showStatusBarItem", with its menus, image and tooltip. The image and the
/// tooltip tell one status summary, which the owner gives; the tooltip adds
/// today's figures from the history. Main thread only.
class TrayPart final : public StatusItemDatasource {
public:
    /// What the tray tells, and where its menu choices go.
    class Owner {
    public:
        /// The one status the icon and the tooltip tell, read now.
        virtual StatusSummary statusSummary() const = 0;
        /// The status menu's state, read as a menu is built or refreshed.
        virtual StatusMenuState statusMenuState() const = 0;
        /// The presets' titles, read as their submenu opens.
        virtual PresetTitles presetTitles() const = 0;
        virtual void perform(StatusMenuAction action, int tag) = 0;
        /// True as the first of our menus opens, false as the last closes.
        virtual void statusMenusOpenChanged(bool anyOpen) = 0;

    protected:
        ~Owner() = default;
    };

    struct Parts {
        /// Followed for "showStatusBarItem"; its history gives today's figures.
        Preferences& preferences;
        /// Holds the status images.
        const ResourceBundle& resources;
        /// The open menu's one-second refresh runs there; its clock is "now".
        Queue& mainQueue;
        /// The zone of the tooltip's day and clock times.
        QTimeZone timeZone;
        /// Whether a system tray host runs.
        std::function<bool()> isSystemTrayAvailable;
        /// Whether the tray host draws the status item's menu itself (a
        /// StatusNotifierItem host); none: it never does.
        std::function<bool()> doesTrayHostDrawMenus;
        /// Whether the Alt key is held: the status menu then shows the next check's time.
        std::function<bool()> isAlternateKeyHeld;
    };

    /// Shows the status item unless "showStatusBarItem" is off. `owner` outlives this.
    TrayPart(Parts parts, Owner& owner);
    ~TrayPart() override;
    TrayPart(const TrayPart&) = delete;
    TrayPart& operator=(const TrayPart&) = delete;

    StatusItem& statusItem() { return *statusItem_; }
    bool isSystemTrayAvailable() const { return parts_.isSystemTrayAvailable(); }

    /// The image, the tooltip and the open menus brought up to date.
    void update();
    /// The image and the tooltip only.
    void updateStatusItem();
    /// The open menus only.
    void refreshMenus();

    // StatusItemDatasource
    std::unique_ptr<QMenu> menuForStatusItem(StatusItem& item) override;
    std::unique_ptr<QMenu> hostMenuForStatusItem(StatusItem& item) override;
    QImage imageForStatusItem(StatusItem& item) override;
    QString toolTipForStatusItem(StatusItem& item) override;

private:
    /// Today's figures: a binary search to today's first entries, so a long
    /// history costs no more than a short one.
    DayFigures todayFigures() const;

    Parts parts_;
    Owner& owner_;
    TimeZoneCalendar calendar_;
    StatusImages images_;
    std::unique_ptr<StatusItem> statusItem_;
    // After the status item, which owns the menus: it lets them go first.
    StatusMenus menus_;
    ObservationToken showStatusBarItem_;
    // What the status item's datasource reference holds; it goes first.
    std::shared_ptr<TrayPart> self_{this, [](TrayPart*) {}};
};

}  // namespace spinewise
