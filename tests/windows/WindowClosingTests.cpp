// How the user closes the program's windows and the presets popup from the
// keyboard and the pointer, and how the popup keeps to its window.
#include "foundation/InfoDictionary.hpp"
#include "settings/Presets.hpp"
#include "support/WindowsTestSupport.hpp"
#include "windows/AboutWindowController.hpp"
#include "windows/HistoryWindowController.hpp"
#include "windows/PreferencesViewController.hpp"
#include "windows/PreferencesWindow.hpp"
#include "windows/PreferencesWindowController.hpp"
#include "windows/calibration/PresetsPopover.hpp"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace spinewise {
namespace {

/// The program's windows over settings of their own, and a window with a
/// button the presets popup opens above.
class WindowClosingTest : public ::testing::Test {
protected:
    // The fixed size and position keep the button's global position predictable, and the stretch
    // puts the button at the bottom of the window's layout.
    WindowClosingTest() {
        anchorWindow.resize(300, 200);
        anchorWindow.move(100, 300);
        auto* layout = new QVBoxLayout(&anchorWindow);
        layout->addStretch();
        layout->addWidget(anchor);
    }

    // One plain General tab is enough for a window to close; the notification centre passed in is
    // the test settings' one, so its close announcement can be observed.
    static std::unique_ptr<PreferencesWindowController> makePreferences(testing::SettingsHome& settings) {
        std::vector<std::unique_ptr<PreferencesViewController>> tabs;
        tabs.push_back(std::make_unique<PreferencesViewController>(QStringLiteral("General")));
        return std::make_unique<PreferencesWindowController>(
            std::move(tabs), [] { return QGuiApplication::primaryScreen(); }, settings.notifications);
    }

    // Shows the anchor window first, so the button the popup is placed above is on screen.
    void openPopover() {
        anchorWindow.show();
        popover.showAbove(*anchor);
    }

    // Declared first because every member below is built from it, and members are initialised in
    // declaration order.
    testing::SettingsHome settings;
    std::unique_ptr<PreferencesWindowController> preferencesWindow = makePreferences(settings);
    HistoryWindowController history{settings.preferences, settings.notifications};
    const InfoDictionary info{{}};
    AboutWindowController about{info};
    Presets presets{ApplicationDirectory(settings.home.path() / "data", settings.alerts), settings.clock};
    QWidget anchorWindow;
    // Owned by anchorWindow as its Qt parent, and declared after it so that parent exists when the
    // button is made.
    QPushButton* anchor = new QPushButton(QStringLiteral("Presets..."), &anchorWindow);
    PresetsPopover popover{presets, settings.preferences, &anchorWindow};
};

// Each case opens its window and waits until it is active, so the Esc press reaches that window
// and not one left over from an earlier case.
TEST_F(WindowClosingTest, EscClosesEachWindowAndThePopup) {
    const struct {
        const char* name;
        std::function<QWidget&()> open;
    } cases[] = {
        {"preferences",
         [&]() -> QWidget& {
             preferencesWindow->showWindow();
             return preferencesWindow->window();
         }},
        {"history",
         [&]() -> QWidget& {
             history.showWindow();
             return history.window();
         }},
        {"about",
         [&]() -> QWidget& {
             about.showWindow();
             return about.window();
         }},
        {"presets popup",
         [&]() -> QWidget& {
             openPopover();
             return popover;
         }},
    };
    for (const auto& [name, open] : cases) {
        SCOPED_TRACE(name);
        QWidget& window = open();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        // Sends Esc to the focused widget when there is one, as a real key press would go, and to
        // the window itself otherwise.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);

        EXPECT_FALSE(window.isVisible());
    }
}

// The window must close through the path that posts windowDidClose exactly once; hiding it alone
// would leave the count at 0.
TEST_F(WindowClosingTest, EscOnThePreferencesWindowIsACloseThatIsAnnounced) {
    int didClose = 0;
    const auto observation = settings.notifications.addObserver(
        std::string(PreferencesWindow::Notifications::windowDidClose), [&] { ++didClose; });
    preferencesWindow->showWindow();
    preferencesWindow->window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preferencesWindow->window()));

    QTest::keyClick(&preferencesWindow->window(), Qt::Key_Escape);

    EXPECT_EQ(didClose, 1) << "not merely hidden: monitoring resumes on this notification";
}

/// A preferences tab with a drop-down list and a button to anchor the presets popup on.
class TabWithPopups final : public PreferencesViewController {
public:
    TabWithPopups() : PreferencesViewController(QStringLiteral("General")) {
        auto* layout = new QVBoxLayout(this);
        list->addItems({QStringLiteral("Built-in Camera"), QStringLiteral("External Camera")});
        layout->addWidget(list);
        layout->addWidget(anchor);
    }
    QComboBox* list = new QComboBox(this);
    QPushButton* anchor = new QPushButton(QStringLiteral("Presets..."), this);
};

TEST_F(WindowClosingTest, EscClosesAnOpenDropDownOrPopupFirstAndTheWindowOnlyThen) {
    std::vector<std::unique_ptr<PreferencesViewController>> tabs;
    // The raw pointer stays usable after the vector takes ownership, since the vector holds the
    // same object; the tests below reach the list and anchor through it.
    auto* tab = new TabWithPopups;
    tabs.emplace_back(tab);
    PreferencesWindowController window(
        std::move(tabs), [] { return QGuiApplication::primaryScreen(); }, settings.notifications);
    // Parented on the tab, so this popup belongs to the preferences window rather than to the
    // fixture's anchor window.
    PresetsPopover tabPopover{presets, settings.preferences, tab};
    const struct {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"drop-down list", [&] { tab->list->showPopup(); }},
        {"presets popup", [&] { tabPopover.showAbove(*tab->anchor); }},
    };
    for (const auto& [name, open] : cases) {
        SCOPED_TRACE(name);
        window.showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window()));
        open();
        // Both the combo box's open list and the popover count as Qt's active popup widget, so the
        // wait proves the pop-up is open before the first Esc.
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        QWidget* popup = QApplication::activePopupWidget();

        QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);

        EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); })) << "the pop-up stayed open";
        EXPECT_TRUE(window.window().isVisible()) << "Esc closed the window under the open pop-up";

        // Waits for the window to be active again after the pop-up closes, so the second Esc is
        // sent to it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window()));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window.window(), Qt::Key_Escape);
        EXPECT_FALSE(window.window().isVisible()) << "with nothing open, Esc closes the window";
    }
}

TEST_F(WindowClosingTest, AClickOutsideThePopupClosesItAndGoesNowhereElse) {
    int clicks = 0;
    // Counts presses of the button under the popup, which must stay 0.
    QObject::connect(anchor, &QPushButton::clicked, [&] { ++clicks; });
    openPopover();
    ASSERT_TRUE(popover.isVisible());
    QSignalSpy hidden(&popover, &PresetsPopover::hidden);

    // Through the window system, as the pointer would: the popup sees the press first.
    QWindow* window = anchorWindow.windowHandle();
    // geometry() is relative to the parent, and the parent here is the window itself, so its
    // centre is the button's centre in the window's own coordinates.
    QTest::mouseClick(window, Qt::LeftButton, {}, anchor->geometry().center());

    EXPECT_FALSE(popover.isVisible());
    // The hidden signal must fire exactly once for that one close.
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_EQ(clicks, 0) << "the press that closed the popup does not press the button under it";
}

TEST_F(WindowClosingTest, ThePopupMovesWithItsWindow) {
    openPopover();
    // The popup's offset from the button's global top-left corner, which the move must keep.
    const QPoint offset = popover.pos() - anchor->mapToGlobal(QPoint(0, 0));

    anchorWindow.move(anchorWindow.pos() + QPoint(70, -40));

    // Waits because the window system moves the window, and the popup after it, asynchronously.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover.pos() - anchor->mapToGlobal(QPoint(0, 0)) == offset; }))
        << "the popup stayed behind";
    // geometry().bottom() is the popup's last row, so one more is the first row below it; that
    // must be the button's top row, with no gap and no overlap.
    EXPECT_EQ(popover.geometry().bottom() + 1, anchor->mapToGlobal(QPoint(0, 0)).y());
}

}  // namespace
}  // namespace spinewise
