#pragma once

#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

namespace spinewise {

class StatusItem;

/// Supplies the status item's menu and image. Main thread only.
class StatusItemDatasource {
public:
    virtual ~StatusItemDatasource() = default;

    /// A menu built at this moment, popped up by the item.
    virtual std::unique_ptr<QMenu> menuForStatusItem(StatusItem& item) = 0;
    /// The menu a tray host draws: kept by the item, and by the datasource
    /// in step with what it shows.
    virtual std::unique_ptr<QMenu> hostMenuForStatusItem(StatusItem& item) = 0;
    /// The 22x22 image the item shows.
    virtual QImage imageForStatusItem(StatusItem& item) = 0;
    /// The text shown when the pointer rests on the item.
    virtual QString toolTipForStatusItem(StatusItem& item) = 0;

protected:
    StatusItemDatasource() = default;
    StatusItemDatasource(const StatusItemDatasource&) = default;
    StatusItemDatasource& operator=(const StatusItemDatasource&) = default;
};

/// The program's entry in the system tray: one 22x22 image, and on a click a
/// menu built at that moment by the datasource, popped up at the pointer.
/// Where the tray host draws menus itself (a StatusNotifierItem host, which
/// reads the menu over DBusMenu), the entry also carries the datasource's
/// host menu; a click the host passes on (Activate, ContextMenu) still pops
/// up a menu. Whether the entry exists follows show() and hide(). Main thread
/// only.
class StatusItem {
public:
    static constexpr int kImageSize = 22;

    /// Creates no tray entry yet. `isSystemTrayAvailable` tells whether a
    /// tray host runs (QSystemTrayIcon::isSystemTrayAvailable in the program),
    /// `doesHostDrawMenus` whether it draws the entry's menu (none: never).
    StatusItem(std::weak_ptr<StatusItemDatasource> datasource, std::function<bool()> isSystemTrayAvailable,
               std::function<bool()> doesHostDrawMenus = {});
    ~StatusItem();
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    /// A new tray entry in place of any earlier one, with the datasource's
    /// image. Without a tray host it logs that once and goes on.
    void show();
    /// Takes the entry out of the tray; it stays until the next show().
    void hide();
    /// Puts the datasource's image and tooltip into the entry, or none when
    /// the datasource is gone. Nothing before the first show().
    void update();
    /// Pops up the datasource's menu at the entry. The menu lives until the
    /// next one replaces it.
    void popUpMenu();

    /// The current entry, if shown once.
    QSystemTrayIcon* trayIcon() const { return trayIcon_.get(); }
    /// The last menu popped up.
    QMenu* menu() const { return menu_.get(); }
    /// The menu the tray host draws, made anew with each entry where the
    /// host draws menus.
    QMenu* hostMenu() const { return hostMenu_.get(); }

private:
    void requireMainThread(const char* operation) const;

    std::weak_ptr<StatusItemDatasource> datasource_;
    std::function<bool()> isSystemTrayAvailable_;
    std::function<bool()> doesHostDrawMenus_;
    bool reportedMissingTray_ = false;
    std::unique_ptr<QMenu> menu_;
    // Before the entry, which refers to it and goes first.
    std::unique_ptr<QMenu> hostMenu_;
    std::unique_ptr<QSystemTrayIcon> trayIcon_;
};

}  // namespace spinewise
