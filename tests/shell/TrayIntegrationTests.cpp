// The status item in a real system tray (trayer on a private X server): the
// entry appears, shows its image, and a left click pops up the menu built then,
// which stays open while its entries change.
#include "shell/StatusItem.hpp"
#include "shell/StatusMenus.hpp"

#include "support/VirtualMainQueue.hpp"

#include <QCursor>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace spinewise::testing {
namespace {

constexpr int kWaitMilliseconds = 5000;
/// How long a menu is watched for closing by itself.
constexpr int kClosingMilliseconds = 1500;

class OneItemDatasource final : public StatusItemDatasource {
public:
    std::unique_ptr<QMenu> menuForStatusItem(StatusItem&) override {
        ++menusBuilt;
        auto menu = std::make_unique<QMenu>();
        menu->addAction("Quit");
        return menu;
    }
    std::unique_ptr<QMenu> hostMenuForStatusItem(StatusItem&) override {
        ++hostMenusBuilt;
        return std::make_unique<QMenu>();
    }
    QImage imageForStatusItem(StatusItem&) override {
        QImage image(StatusItem::kImageSize, StatusItem::kImageSize, QImage::Format_RGBA8888);
        image.fill(Qt::darkGray);
        return image;
    }
    QString toolTipForStatusItem(StatusItem&) override { return "Spinewise"; }

    int menusBuilt = 0;
    int hostMenusBuilt = 0;
};

/// Shows `item` in the tray and clicks its entry there.
void showAndClick(StatusItem& item) {
    item.show();
    // The tray's panel holds only this entry.
    ASSERT_TRUE(QTest::qWaitFor([&item] { return item.trayIcon()->geometry().isValid(); }, kWaitMilliseconds))
        << "the tray host embeds the entry";
    ASSERT_EQ(QProcess::execute("sh", {"-c",
                                       "xdotool mousemove --window \"$(xdotool search --onlyvisible --class "
                                       "trayer | head -n 1)\" 11 11 click 1"}),
              0);
    ASSERT_TRUE(QTest::qWaitFor([&item] { return item.menu() && item.menu()->isVisible(); }, kWaitMilliseconds));
}

TEST(TrayIntegrationTest, TheEntrySitsInTheTrayAndALeftClickPopsUpTheMenu) {
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, kWaitMilliseconds));
    const auto datasource = std::make_shared<OneItemDatasource>();
    StatusItem item(datasource, [] { return QSystemTrayIcon::isSystemTrayAvailable(); });
    showAndClick(item);
    EXPECT_EQ(datasource->menusBuilt, 1);
    EXPECT_EQ(item.menu()->actions().at(0)->text(), "Quit");
    EXPECT_TRUE(item.menu()->geometry().adjusted(-1, -1, 1, 1).contains(QCursor::pos())) << "it opens at the entry";
    item.menu()->hide();
}

/// Pop-up menus of the status menus, whose first entry says the posture.
class PostureMenuDatasource final : public StatusItemDatasource {
public:
    std::unique_ptr<QMenu> menuForStatusItem(StatusItem&) override { return menus.popUpMenu(); }
    std::unique_ptr<QMenu> hostMenuForStatusItem(StatusItem&) override { return menus.hostMenu(); }
    QImage imageForStatusItem(StatusItem&) override {
        QImage image(StatusItem::kImageSize, StatusItem::kImageSize, QImage::Format_RGBA8888);
        image.fill(posture == "Poor posture" ? Qt::red : Qt::green);
        return image;
    }
    QString toolTipForStatusItem(StatusItem&) override { return QString::fromStdString(posture); }

    std::string posture = "Good posture";
    VirtualMainQueue queue;
    StatusMenus menus{
        {
            .items =
                [this] {
                    return std::vector<StatusMenuItem>{
                        {.title = posture, .action = StatusMenuAction::showHistoryWindow, .enabled = true},
                        StatusMenuItem::separator(),
                        {.title = "Quit", .action = StatusMenuAction::quit, .enabled = true},
                    };
                },
            .presetSubmenu = {},
            .isAlternateKeyHeld = [] { return false; },
            .perform = [](StatusMenuAction, int) {},
            .openChanged = [](bool) {},
        },
        queue};
};

TEST(TrayIntegrationTest, AnOpenMenuStaysOpenWhileItsEntriesChange) {
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, kWaitMilliseconds));
    const auto datasource = std::make_shared<PostureMenuDatasource>();
    StatusItem item(datasource, [] { return QSystemTrayIcon::isSystemTrayAvailable(); });
    showAndClick(item);
    QMenu* const menu = item.menu();

    for (const char* posture : {"Poor posture", "Good posture", "Poor posture"}) {
        SCOPED_TRACE(posture);
        datasource->posture = posture;
        item.update();
        datasource->menus.refresh();  // entries changed: the menu is refilled
        // A menu emptied for a moment closed on its own within a second of it.
        EXPECT_FALSE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, kClosingMilliseconds))
            << "the menu closed by itself";
        ASSERT_TRUE(menu->isVisible());
        QAction* const first = menu->actions().at(0);
        ASSERT_EQ(first->text().toStdString(), posture);
        // Once the menu highlights the entry under the pointer it has seen every event before.
        const QPoint target = menu->mapToGlobal(menu->actionGeometry(first).center());
        ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(target.x()), QString::number(target.y())}),
                  0);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return menu->isVisible() && menu->activeAction() == first; }, kWaitMilliseconds))
            << "the menu closed by itself";
        ASSERT_EQ(item.menu(), menu) << "still the menu the click opened";
    }
    menu->hide();
}

}  // namespace
}  // namespace spinewise::testing
