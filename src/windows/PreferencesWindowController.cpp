/*
 * Runs the preferences window for its controller. The constructor hands the tabs to the window,
 * shows the selected page and connects tab changes and the window's close notification back to the
 * controller. showWindow tells the delegate, then places the window at the top of its screen,
 * centred horizontally, both before and after showing it. shownTab_ records the one tab told it
 * appeared, so that it alone is later told it disappeared. Tab appear and disappear calls happen
 * only while the window is visible.
 */
#include "windows/PreferencesWindowController.hpp"

#include "foundation/NotificationCenter.hpp"
#include "windows/PreferencesViewController.hpp"
#include "windows/PreferencesWindow.hpp"
#include "windows/ScreenFitting.hpp"

#include <QScreen>
#include <QTabBar>
#include <QWindow>

#include <cmath>
#include <utility>

namespace spinewise {

PreferencesWindowController::PreferencesWindowController(std::vector<std::unique_ptr<PreferencesViewController>> tabs,
                                                         ScreenSource openingScreen, NotificationCenter& notifications)
    : openingScreen_(std::move(openingScreen)), window_(std::make_unique<PreferencesWindow>(*this, notifications)) {
    // The window is handed the raw pointers; the controller keeps none of the unique_ptrs.
    for (auto& tab : tabs) window_->addTab(tab.release());
    // Shows the selected page before the window is ever visible; no tab is told it appeared until
    // showWindow.
    window_->showPage(window_->currentIndex());
    // The window is the connection's context, so the connection ends when the window is destroyed.
    QObject::connect(&window_->tabBar(), &QTabBar::currentChanged, window_.get(),
                     [this](int index) { tabSelected(index); });
    closeObservation_ = notifications.addObserver(std::string(PreferencesWindow::Notifications::windowDidClose),
                                                  [this] { windowDidClose(); });
}

PreferencesWindowController::~PreferencesWindowController() = default;

void PreferencesWindowController::setDelegate(std::weak_ptr<PreferencesWindowControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
}

bool PreferencesWindowController::isWindowVisible() const { return window_->isVisible(); }

QRect PreferencesWindowController::windowFrame() const { return window_->frameGeometry(); }

void PreferencesWindowController::setWindowFrame(const QRect& frame) {
    // `frame` is the outer geometry but resize takes the content size; e.g. a frame of 800x600
    // with a 0x28 decoration gives content of 800x572.
    const QSize decoration = window_->frameGeometry().size() - window_->size();
    window_->move(frame.topLeft());
    window_->resize(frame.size() - decoration);
}

void PreferencesWindowController::setNotice(const QString& notice) { window_->setNotice(notice); }

void PreferencesWindowController::selectTab(int index) { window_->selectTab(index); }

void PreferencesWindowController::showWindow() {
    if (const auto delegate = delegate_.lock()) delegate->preferencesWindowControllerWillShowWindow(*this);
    if (!window_->isVisible()) {
        // A null screen leaves the window on whatever screen it already has.
        if (QScreen* screen = openingScreen_()) window_->setScreen(screen);
        // Placed before it maps too, so it does not appear elsewhere first.
        placeAtTopOfItsScreen();
        window_->show();
        currentTabAppears();
    }
    // Raise and activate run for an already open window too, bringing it to the front.
    window_->raise();
    window_->activateWindow();
    // Placed again now that it is shown, so centring uses the current frame size.
    placeAtTopOfItsScreen();
}

void PreferencesWindowController::resizeWindow(const PreferencesViewController& tab, QSize contentSize) {
    window_->setWindowTitle(tab.label());
    // E.g. a tab labelled "General" is listed as "Preferences — General".
    window_->setWindowListTitle(QStringLiteral("Preferences \u2014 ") + tab.label());
    // Qt keeps a top-level window's top-left corner when it resizes. A tab
    // taller or wider than the screen gives way; its layout shares the loss.
    window_->resize(sizeWithinAvailableArea(*window_, window_->contentSizeForPage(contentSize)));
}

void PreferencesWindowController::currentTabAppears() {
    auto* tab = window_->currentTab();
    if (!tab) return;
    // Recorded before the calls so the disappearance later goes to this tab, even after the page
    // changes.
    shownTab_ = tab;
    tab->loadViewIfNeeded();
    tab->viewDidAppear();
}

void PreferencesWindowController::shownTabDisappears() {
    if (!shownTab_) return;
    // Cleared before notifying, so a nested call during viewDidDisappear finds no tab and does not
    // notify twice.
    std::exchange(shownTab_, nullptr)->viewDidDisappear();
}

void PreferencesWindowController::tabSelected(int index) {
    // While hidden only the page changes; the new tab appears when the window is next shown.
    if (!window_->isVisible()) {
        window_->showPage(index);
        return;
    }
    // Order matters: the old tab disappears before the page switches, then the new current tab
    // appears.
    shownTabDisappears();
    window_->showPage(index);
    currentTabAppears();
}

void PreferencesWindowController::windowDidClose() {
    // The tab is told it disappeared only if the window really is hidden now.
    if (!window_->isVisible()) shownTabDisappears();
    if (const auto delegate = delegate_.lock()) delegate->preferencesWindowControllerDidCloseWindow(*this);
}

void PreferencesWindowController::placeAtTopOfItsScreen() {
    // Without any screen the window stays where it is.
    if (!openingScreen_()) return;
    const QScreen* screen = window_->screen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const QRect frame = window_->frameGeometry();
    // Centred horizontally on the full screen geometry; e.g. a screen 1920 wide at x 0 and a frame
    // 800 wide gives x = lround(560.0) = 560.
    const QPoint topLeft(area.x() + static_cast<int>(std::lround((area.width() - frame.width()) * 0.5)), area.y());
    window_->move(topLeft);
    // Asked of the window system as the frame's position, not the content's,
    // so that the window manager keeps the title bar on the screen.
    window_->winId();
    window_->windowHandle()->setFramePosition(topLeft);
}

}  // namespace spinewise
