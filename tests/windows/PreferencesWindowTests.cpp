/*
 * Tests build a PreferencesWindowController over two fixed-size tabs and check the window it
 * shows: where it opens, how its size follows the selected tab and an optional notice, its titles,
 * and the order of tab hooks, delegate calls and the close notification. Each tab appends its hook
 * calls to one shared log, and a recording delegate notes whether the window was visible at each
 * call, so tests compare ordered string lists. The screen to open on comes from a lambda that
 * reads a fixture field, so a test can change it after construction. A last test uses a tab
 * outside any window.
 */
#include "foundation/NotificationCenter.hpp"
#include "windows/PreferencesViewController.hpp"
#include "windows/PreferencesWindow.hpp"
#include "windows/PreferencesWindowController.hpp"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace spinewise {
namespace {

using ::testing::ElementsAre;

/// A tab whose layout asks for a fixed size; it writes its hooks into a shared log.
class FixedSizeTab final : public PreferencesViewController {
public:
    // The log is held by reference, so it must outlive the tab; the fixture declares it before the
    // controller, which is destroyed first.
    FixedSizeTab(QString label, QSize size, std::vector<std::string>& log)
        : PreferencesViewController(std::move(label)), size_(size), log_(log) {}

    // Tests take this hint as the tab's client size and add the tab row height to get the window
    // size, e.g. 668 x 500 becomes 668 x (500 + tab row).
    QSize sizeHint() const override { return size_; }
    void viewDidLoad() override {
        PreferencesViewController::viewDidLoad();
        log_.push_back(label().toStdString() + " load");
    }
    void viewDidAppear() override {
        PreferencesViewController::viewDidAppear();
        log_.push_back(label().toStdString() + " appear");
    }
    void viewDidDisappear() override {
        PreferencesViewController::viewDidDisappear();
        log_.push_back(label().toStdString() + " disappear");
    }

private:
    QSize size_;
    std::vector<std::string>& log_;
};

/// Records each delegate call with whether the window was visible then.
class RecordingDelegate final : public PreferencesWindowControllerDelegate {
public:
    // Visibility is read at call time, so the entry shows whether the controller calls before or
    // after it changes the window's visibility.
    void preferencesWindowControllerWillShowWindow(PreferencesWindowControl& controller) override {
        calls.push_back(controller.isWindowVisible() ? "will show (visible)" : "will show (hidden)");
    }
    void preferencesWindowControllerDidCloseWindow(PreferencesWindowControl& controller) override {
        calls.push_back(controller.isWindowVisible() ? "did close (visible)" : "did close (hidden)");
    }
    std::vector<std::string> calls;
};

class PreferencesWindowTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the log, notification centre and delegate
    // already exist when the tabs and controller are built from them.
    PreferencesWindowTest() {
        std::vector<std::unique_ptr<PreferencesViewController>> tabs;
        // Tall is first, and the show tests expect it to be the tab shown on opening; the two tabs
        // differ only in height (500 and 300), so a tab switch must resize.
        tabs.push_back(std::make_unique<FixedSizeTab>("Tall", QSize(668, 500), log));
        tabs.push_back(std::make_unique<FixedSizeTab>("Short", QSize(668, 300), log));
        controller = std::make_unique<PreferencesWindowController>(
            std::move(tabs), [this] { return openingScreen; }, notifications);
        controller->setDelegate(delegate);
    }

    PreferencesWindow& window() const { return controller->window(); }
    // The window's client height is the tab's height plus this row, plus a notice line when one is
    // set.
    int tabRowHeight() const { return window().tabBar().sizeHint().height(); }

    std::vector<std::string> log;
    QScreen* openingScreen = QGuiApplication::primaryScreen();
    /// The offscreen platform's one screen.
    QRect screenArea = openingScreen->geometry();
    NotificationCenter notifications;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    // Declared last so it is destroyed first, while the log, notifications and delegate it writes
    // to still exist.
    std::unique_ptr<PreferencesWindowController> controller;
};

// Every entry is 'hidden': the delegate is told before the window becomes visible and after it is
// hidden, on each of two show and close rounds.
TEST_F(PreferencesWindowTest, TellsTheDelegateBeforeEveryShowingAndAfterEveryClose) {
    controller->showWindow();
    ASSERT_TRUE(controller->isWindowVisible());
    window().close();
    controller->showWindow();
    window().close();

    EXPECT_THAT(delegate->calls,
                ElementsAre("will show (hidden)", "did close (hidden)", "will show (hidden)", "did close (hidden)"));
}

TEST_F(PreferencesWindowTest, OpensFloatingAtTheTopOfItsScreenCentredHorizontally) {
    // A frame on no screen, so any placement seen below comes from showing, not from this starting
    // frame.
    controller->setWindowFrame(QRect(-2000, 3000, 668, 500));  // off every screen
    controller->showWindow();

    EXPECT_TRUE(window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window().size(), QSize(668, 500 + tabRowHeight()));
    EXPECT_EQ(window().screen(), openingScreen);
    const QRect frame = controller->windowFrame();
    // Centred: x = screen left + (screen width − frame width) / 2, e.g. on a 1024-wide screen a
    // 668 frame starts 178 in; the top is flush with the screen's top.
    EXPECT_EQ(frame.topLeft(), QPoint(screenArea.x() + (screenArea.width() - frame.width()) / 2, screenArea.y()))
        << "frame " << frame.width() << " on a screen of " << screenArea.width();
}

TEST_F(PreferencesWindowTest, ShowingAnOpenWindowPlacesItAgainWithoutReappearingItsTab) {
    controller->showWindow();
    // Moving the open window away shows that a second showWindow places it again.
    controller->setWindowFrame(QRect(10, 200, 668, 500 + tabRowHeight()));
    controller->showWindow();

    EXPECT_EQ(controller->windowFrame().topLeft(),
              QPoint(screenArea.x() + (screenArea.width() - 668) / 2, screenArea.y()));
    // One load and one appear: showing an already visible window repeats no hook of the current
    // tab.
    EXPECT_THAT(log, ElementsAre("Tall load", "Tall appear"));
    // The second call sees the window visible, so the delegate is told on every show, repeats
    // included.
    EXPECT_THAT(delegate->calls, ElementsAre("will show (hidden)", "will show (visible)"));
}

TEST_F(PreferencesWindowTest, NoScreenLeavesTheWindowWhereItIs) {
    // The screen lambda now returns null, so showWindow keeps the frame just set.
    openingScreen = nullptr;
    controller->setWindowFrame(QRect(10, 200, 668, 500 + tabRowHeight()));
    controller->showWindow();

    EXPECT_EQ(controller->windowFrame().topLeft(), QPoint(10, 200));
}

TEST_F(PreferencesWindowTest, SwitchingTabsKeepsTheTopLeftCornerAndTakesTheNewTabsSizeAndTitles) {
    controller->showWindow();
    controller->setWindowFrame(QRect(100, 50, 700, 600));
    const QRect tallFrame = controller->windowFrame();
    ASSERT_EQ(tallFrame, QRect(100, 50, 700, 600));
    // Frame size minus client size is what the frame adds around the content; the expectation
    // below assumes it stays the same across the switch.
    const QSize decoration = tallFrame.size() - window().size();
    EXPECT_EQ(window().windowTitle(), "Tall");
    // The window-list title puts 'Preferences' and an em dash before the label; the window title
    // is the label alone.
    EXPECT_EQ(window().windowListTitle(), QString::fromUtf8("Preferences \u2014 Tall"));

    window().selectTab(1);

    // The top-left stays at (100, 50) while the size becomes Short's 668 x 300, plus the tab row,
    // plus the same decoration.
    EXPECT_EQ(controller->windowFrame(), QRect(QPoint(100, 50), QSize(668, 300 + tabRowHeight()) + decoration));
    EXPECT_EQ(window().windowTitle(), "Short");
    EXPECT_EQ(window().windowListTitle(), QString::fromUtf8("Preferences \u2014 Short"));
}

TEST_F(PreferencesWindowTest, ANoticeTakesALineAboveTheTabsAndLeavesTheTabItsSize) {
    controller->setNotice("Why this window is here.");
    controller->showWindow();

    const QLabel& notice = window().noticeLabel();
    ASSERT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.text(), "Why this window is here.");
    // The label's bottom at or above the tab bar's top: the notice sits above the tabs, not over
    // them.
    EXPECT_LE(notice.geometry().bottom(), window().tabBar().geometry().top());
    EXPECT_EQ(window().size(), QSize(668, 500 + notice.sizeHint().height() + tabRowHeight()));
    EXPECT_EQ(window().currentTab()->height(), 500);

    // An empty notice hides the label; after the switch the window is tab plus tab row again.
    controller->setNotice({});
    window().selectTab(1);
    EXPECT_FALSE(notice.isVisible());
    EXPECT_EQ(window().size(), QSize(668, 300 + tabRowHeight()));
}

TEST_F(PreferencesWindowTest, TabsLoadOnceAndAppearAndDisappearWithTheWindowAndTheTabSwitch) {
    window().selectTab(1);
    window().selectTab(0);
    EXPECT_TRUE(log.empty()) << "a tab of a hidden window neither loads nor appears";

    controller->showWindow();
    window().selectTab(1);
    window().selectTab(0);
    window().close();
    controller->showWindow();

    // Trace: show loads and shows Tall; switching hides Tall, loads and shows Short; switching
    // back hides Short and shows Tall without reloading; close hides Tall; showing again shows
    // Tall with no second load.
    EXPECT_THAT(log, ElementsAre("Tall load", "Tall appear", "Tall disappear", "Short load", "Short appear",
                                 "Short disappear", "Tall appear", "Tall disappear", "Tall appear"));
}

TEST_F(PreferencesWindowTest, ClosingPostsOneWindowDidCloseAfterTheTabHasGone) {
    int posts = 0;
    // The observation is kept in a variable for the whole test; the callback counts posts of
    // windowDidClose.
    const auto observation = notifications.addObserver("windowDidClose", [&] { ++posts; });
    controller->showWindow();

    window().close();
    // Closing a window already closed must post nothing, call no hook and tell the delegate
    // nothing.
    window().close();

    EXPECT_EQ(posts, 1);
    EXPECT_THAT(log, ElementsAre("Tall load", "Tall appear", "Tall disappear"));
    EXPECT_THAT(delegate->calls, ElementsAre("will show (hidden)", "did close (hidden)"));
}

TEST_F(PreferencesWindowTest, WorksWithoutADelegate) {
    // An empty shared_ptr removes the delegate; show and close must still work, and the old
    // delegate hears nothing.
    controller->setDelegate({});
    controller->showWindow();
    window().close();

    EXPECT_FALSE(controller->isWindowVisible());
    EXPECT_TRUE(delegate->calls.empty());
}

TEST(PreferencesViewControllerTest, ATabOutsideAPreferencesWindowLoadsItsSizeAndDoesNotResizeItsWindow) {
    std::vector<std::string> log;
    FixedSizeTab tab("Alone", QSize(300, 200), log);
    // A size set by hand before loading, so the test can see that loading does not resize the
    // widget.
    tab.resize(50, 60);
    EXPECT_FALSE(tab.initialSize());

    tab.loadViewIfNeeded();
    tab.loadViewIfNeeded();
    tab.viewDidAppear();

    // After loading, initialSize holds the sizeHint, 300 x 200, while the widget stays 50 x 60;
    // the second load call added no log entry.
    EXPECT_EQ(tab.initialSize(), QSize(300, 200));
    EXPECT_EQ(tab.size(), QSize(50, 60));
    EXPECT_THAT(log, ElementsAre("Alone load", "Alone appear"));
}

}  // namespace
}  // namespace spinewise
