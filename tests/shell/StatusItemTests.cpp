// The tray entry: shown and hidden on request, its image from the datasource,
// and a menu built at the moment of each click.
#include "shell/StatusItem.hpp"

#include "support/CommonTestSupport.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace spinewise::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each menu gets one action, "Menu N", numbered by build. That lets a test tell which build the
// current menu came from.
class CountingDatasource final : public StatusItemDatasource {
public:
    std::unique_ptr<QMenu> menuForStatusItem(StatusItem&) override {
        auto menu = std::make_unique<QMenu>();
        menu->addAction(QString("Menu %1").arg(++menusBuilt));
        return menu;
    }
    // Host menus are left empty. Only how many get built matters here.
    std::unique_ptr<QMenu> hostMenuForStatusItem(StatusItem&) override {
        ++hostMenusBuilt;
        return std::make_unique<QMenu>();
    }
    QImage imageForStatusItem(StatusItem&) override {
        // Filling the whole image with `color` lets `iconColor` read a single pixel.
        QImage image(StatusItem::kImageSize, StatusItem::kImageSize, QImage::Format_RGBA8888);
        image.fill(color);
        return image;
    }
    QString toolTipForStatusItem(StatusItem&) override { return toolTip; }

    int menusBuilt = 0;
    int hostMenusBuilt = 0;
    QString toolTip = "Standing by";
    QColor color = Qt::gray;
};

class StatusItemTest : public ::testing::Test {
protected:
    QColor iconColor() const {
        return item.trayIcon()->icon().pixmap(StatusItem::kImageSize).toImage().pixelColor(0, 0);
    }

    // The fixture holds a shared pointer, so a test can reset it and see how the item behaves once
    // the datasource is gone.
    std::shared_ptr<CountingDatasource> datasource = std::make_shared<CountingDatasource>();
    bool trayAvailable = true;
    LogRecorder log;
    // Constructed last, so every member it uses already exists. The lambda reads `trayAvailable`
    // each time it is called, so a test can change it before `show`.
    StatusItem item{datasource, [this] { return trayAvailable; }};
};

TEST_F(StatusItemTest, UpdateBeforeTheFirstShowDoesNothing) {
    // Neither `update` nor `hide` before the first `show` may create an entry.
    item.update();
    item.hide();
    EXPECT_EQ(item.trayIcon(), nullptr);
}

TEST_F(StatusItemTest, ShowPutsTheDatasourcesImageAndToolTipIntoANewEntry) {
    item.show();
    ASSERT_NE(item.trayIcon(), nullptr);
    EXPECT_TRUE(item.trayIcon()->isVisible());
    // The icon is given the datasource's image at a single size, 22x22.
    EXPECT_EQ(item.trayIcon()->icon().availableSizes(), QList<QSize>{QSize(22, 22)});
    EXPECT_EQ(iconColor(), QColor(Qt::gray));
    EXPECT_EQ(item.trayIcon()->toolTip(), "Standing by");

    datasource->color = Qt::darkGray;
    datasource->toolTip = "Good posture";
    item.update();
    EXPECT_EQ(iconColor(), QColor(Qt::darkGray));
    EXPECT_EQ(item.trayIcon()->toolTip(), "Good posture");
}

TEST_F(StatusItemTest, EachShowReplacesTheEntryAndHideTakesItOut) {
    item.show();
    // A `QPointer` becomes null when its object is deleted. This is how the test sees that a
    // second `show` removes the first entry.
    const QPointer<QSystemTrayIcon> first = item.trayIcon();
    item.show();
    EXPECT_TRUE(first.isNull()) << "the older entry is gone";
    ASSERT_NE(item.trayIcon(), nullptr);

    item.hide();
    EXPECT_FALSE(item.trayIcon()->isVisible());
    item.show();
    EXPECT_TRUE(item.trayIcon()->isVisible());
}

TEST_F(StatusItemTest, UpdateWithoutDatasourceClearsTheImageAndToolTip) {
    item.show();
    datasource.reset();
    item.update();
    EXPECT_TRUE(item.trayIcon()->icon().isNull());
    EXPECT_TRUE(item.trayIcon()->toolTip().isEmpty());
}

TEST_F(StatusItemTest, AClickPopsUpAMenuBuiltThenAndTheNextClickReplacesIt) {
    item.show();
    // Emitting `activated` stands in for a click on the entry.
    emit item.trayIcon()->activated(QSystemTrayIcon::Trigger);
    ASSERT_NE(item.menu(), nullptr);
    const QPointer<QMenu> first = item.menu();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->actions().at(0)->text(), "Menu 1");

    emit item.trayIcon()->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(item.menu()->actions().at(0)->text(), "Menu 2");
    // The replaced menu is only scheduled for deletion. Delivering the posted DeferredDelete
    // events carries that out, so the pointer can be checked afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the previous menu is deleted once control returns to the event loop";

    // Double and middle clicks build no menu, which keeps the count at 2.
    emit item.trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    emit item.trayIcon()->activated(QSystemTrayIcon::MiddleClick);
    EXPECT_EQ(datasource->menusBuilt, 2);
    item.menu()->hide();
}

TEST_F(StatusItemTest, WithoutATrayHostItSaysSoOnceAndGoesOn) {
    // The tray is reported missing on both calls to `show`, yet the log gets one line and an entry
    // is still made.
    trayAvailable = false;
    item.show();
    item.show();
    EXPECT_THAT(log.lines(), ElementsAre("No system tray is available: the status icon is not shown"));
    EXPECT_NE(item.trayIcon(), nullptr);
}

TEST_F(StatusItemTest, WithATrayHostItSaysNothing) {
    item.show();
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(StatusItemTest, WhereTheHostDrawsMenusEachEntryCarriesANewHostMenuAndClicksStillPopUpOne) {
    const struct {
        const char* name;
        // An empty function stands for no answer and is treated like an XEmbed tray.
        std::function<bool()> doesHostDrawMenus;
        bool drawn;
    } cases[] = {
        {"no answer (XEmbed)", {}, false},
        {"an XEmbed tray", [] { return false; }, false},
        {"a StatusNotifierItem host", [] { return true; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = std::make_shared<CountingDatasource>();
        StatusItem hosted(
            source, [] { return true; }, c.doesHostDrawMenus);
        hosted.show();
        EXPECT_EQ(hosted.hostMenu() != nullptr, c.drawn);
        // The entry's context menu is the host menu when the host draws menus. Otherwise both are
        // null.
        EXPECT_EQ(hosted.trayIcon()->contextMenu(), hosted.hostMenu()) << "the entry carries the host menu, or none";
        const QPointer<QMenu> firstHostMenu = hosted.hostMenu();
        hosted.show();
        // A new host menu is built for each showing, but only when the host draws menus. The older
        // one is deleted along with the entry it belonged to.
        EXPECT_EQ(source->hostMenusBuilt, c.drawn ? 2 : 0);
        EXPECT_TRUE(firstHostMenu.isNull()) << "the host menu goes with its entry";
        EXPECT_EQ(hosted.trayIcon()->contextMenu(), hosted.hostMenu());

        // A click the host passes on (Activate, ContextMenu) pops up a menu as on an XEmbed tray.
        emit hosted.trayIcon()->activated(QSystemTrayIcon::Trigger);
        emit hosted.trayIcon()->activated(QSystemTrayIcon::Context);
        // Both clicks build a menu, whatever the host.
        EXPECT_EQ(source->menusBuilt, 2);
        ASSERT_NE(hosted.menu(), nullptr);
        EXPECT_TRUE(hosted.menu()->isVisible());
        hosted.menu()->hide();
    }
}

using StatusItemDeathTest = StatusItemTest;

TEST_F(StatusItemDeathTest, AMenuWithoutDatasourceIsAProgrammingError) {
    item.show();
    datasource.reset();
    // Popping up a menu once the datasource is gone is fatal and ends the program with this
    // message.
    EXPECT_DEATH(item.popUpMenu(), "Fatal error: The status item's datasource is gone");
}

}  // namespace
}  // namespace spinewise::testing
