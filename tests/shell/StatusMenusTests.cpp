// The status item's menus kept in step with the model on virtual time: the
// one-second refresh of open menus, the host menu refilled as it is about to
// show, and the first opening and last closing across menus.
#include "shell/StatusMenus.hpp"

#include "support/VirtualMainQueue.hpp"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace spinewise::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Returns the first action with exactly this text, or nullptr. Tests keep the result to check
// whether a refresh replaced the action or kept it.
QAction* itemTitled(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) return action;
    }
    return nullptr;
}

// Hidden actions and separators are skipped, so the result shows whichever of the primary and
// alternate titles is visible.
std::vector<std::string> visibleTitles(const QMenu& menu) {
    std::vector<std::string> titles;
    for (const QAction* action : menu.actions()) {
        if (action->isVisible() && !action->isSeparator()) titles.push_back(action->text().toStdString());
    }
    return titles;
}

// items() reads the fixture's fields on each call. Changing interval or alternateTitle and then
// advancing virtual time changes what an open menu shows.
class StatusMenusTest : public ::testing::Test {
protected:
    // Running from the start, so the first build offers "Pause".
    StatusMenusTest() { interval.isRunning = true; }

    std::vector<StatusMenuItem> items() const {
        auto primary = StatusMenuItem{.title = "Interval"};
        auto alternate = StatusMenuItem{.title = alternateTitle, .isAlternate = true};
        // This entry's title and action both follow isRunning. Flipping it changes the entries,
        // which the first test expects to force a rebuild.
        auto pauseOrResume = StatusMenuItem{
            .title = interval.isRunning ? "Pause" : "Resume",
            .action = interval.isRunning ? StatusMenuAction::pause : StatusMenuAction::resume,
            .enabled = true,
        };
        return {primary, alternate, StatusMenuItem::separator(), pauseOrResume};
    }

    /// Opens a pop-up menu as the status item does.
    std::unique_ptr<QMenu> popUp() {
        auto menu = menus.popUpMenu();
        // The menu must be visible to count as open and to receive the one-second refresh.
        menu->popup(QPoint());
        return menu;
    }

    IntervalState interval;
    std::string alternateTitle = "Next at 06:14:20 in 59 sec";
    bool altHeld = false;
    std::vector<StatusMenuAction> performed;
    std::vector<bool> openings;
    // Members are initialized in declaration order, so the queue exists before `menus` is built on
    // it and is destroyed after it.
    VirtualMainQueue queue;
    // Every callback captures `this` and reads fields declared above, which are already
    // initialized.
    StatusMenus menus{{
                          .items = [this] { return items(); },
                          .presetSubmenu = {},
                          .isAlternateKeyHeld = [this] { return altHeld; },
                          .perform = [this](StatusMenuAction action, int) { performed.push_back(action); },
                          .openChanged = [this](bool open) { openings.push_back(open); },
                      },
                      queue};
};

TEST_F(StatusMenusTest, AnOpenMenuGetsItsAlternateTitleInPlaceAndIsRebuiltOnlyWhenEntriesChange) {
    const auto menu = popUp();
    const QPointer<QAction> pause = itemTitled(*menu, "Pause");
    ASSERT_FALSE(pause.isNull());

    alternateTitle = "Next at 06:14:20 in 58 sec";
    altHeld = true;
    // One virtual second triggers one refresh. Only the alternate title differs, so the entries
    // are updated in place.
    queue.advance(1);
    EXPECT_THAT(visibleTitles(*menu), ElementsAre("Next at 06:14:20 in 58 sec", "Pause"));
    EXPECT_EQ(itemTitled(*menu, "Pause"), pause.data()) << "the entries stay while only the alternate title changes";

    interval.isRunning = false;
    queue.advance(1);
    EXPECT_THAT(visibleTitles(*menu), ElementsAre("Next at 06:14:20 in 58 sec", "Resume"));
    // The QPointer nulls because the rebuild deleted the old "Pause" action.
    EXPECT_TRUE(pause.isNull()) << "rebuilt, the old entries gone";
    itemTitled(*menu, "Resume")->trigger();
    EXPECT_THAT(performed, ElementsAre(StatusMenuAction::resume));
    menu->hide();
}

TEST_F(StatusMenusTest, AltSwapsTheIntervalTitlesOfAPopUpAtOnceAndNeverClosesIt) {
    // Fusion closes a pop-up on Alt (menu-bar navigation) unless the key is taken from it.
    QApplication::setStyle(QStringLiteral("Fusion"));
    const auto menu = popUp();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_THAT(visibleTitles(*menu), ElementsAre("Interval", "Pause"));

    // The alternate title shows as the key goes down. The virtual clock is never advanced, so no
    // timed refresh caused it.
    QTest::keyPress(menu.get(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_THAT(visibleTitles(*menu), ElementsAre("Next at 06:14:20 in 59 sec", "Pause")) << "no refresh waited for";
    QTest::keyRelease(menu.get(), Qt::Key_Alt);
    EXPECT_THAT(visibleTitles(*menu), ElementsAre("Interval", "Pause"));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(queue.clock().now(), 0) << "virtual time stood still";
    menu->hide();
}

TEST_F(StatusMenusTest, TheHostMenuIsRefilledAsItIsAboutToShowAndKeptCurrentWhileClosed) {
    const auto host = menus.hostMenu();
    // hostMenu returns a menu already filled from items().
    EXPECT_THAT(visibleTitles(*host), ElementsAre("Interval", "Pause")) << "filled before any host asks";

    interval.isRunning = false;
    // aboutToShow rebuilds from the current state, so the stopped interval shows "Resume".
    emit host->aboutToShow();
    EXPECT_THAT(visibleTitles(*host), ElementsAre("Interval", "Resume"));
    emit host->aboutToHide();

    interval.isRunning = true;
    // A refresh also refills the host menu while it is closed.
    menus.refresh();
    EXPECT_THAT(visibleTitles(*host), ElementsAre("Interval", "Pause")) << "hosts may read it without a warning";
}

TEST_F(StatusMenusTest, ItTellsWhenTheFirstMenuOpensAndTheLastCloses) {
    const auto host = menus.hostMenu();
    emit host->aboutToShow();
    // openChanged fires on the first menu's opening only.
    EXPECT_THAT(openings, ElementsAre(true));

    auto popUpMenu = popUp();
    emit host->aboutToShow();  // the host asks again as its submenus open
    EXPECT_THAT(openings, ElementsAre(true));
    emit host->aboutToHide();
    EXPECT_THAT(openings, ElementsAre(true)) << "the pop-up is still open";
    // With the pop-up still open, the periodic refresh stays scheduled.
    EXPECT_GT(queue.pendingTaskCount(), 0U) << "the refresh runs";

    popUpMenu.reset();  // a menu that goes while open closes
    EXPECT_THAT(openings, ElementsAre(true, false));
    EXPECT_FALSE(menus.isAnyOpen());
    // Advancing by the host patience adds nothing, because the host's hide already ended its open
    // state.
    queue.advance(StatusMenus::kHostMenuPatience);
    EXPECT_THAT(openings, ElementsAre(true, false)) << "the host's patience ended with its closing";
    EXPECT_EQ(queue.pendingTaskCount(), 0U) << "nothing runs while every menu is closed";
}

}  // namespace
}  // namespace spinewise::testing
