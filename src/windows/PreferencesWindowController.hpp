#pragma once

#include "foundation/ObserverRegistry.hpp"
#include "windows/PreferencesWindowControl.hpp"

#include <QSize>

#include <functional>
#include <memory>
#include <vector>

class QScreen;

namespace spinewise {

class NotificationCenter;
class PreferencesViewController;
class PreferencesWindow;

/// Shows the preferences window with its tabs, sizes it for the tab shown and
/// tells its delegate before the window shows and after it has closed (the
/// window's "windowDidClose" notification). Main thread only.
class PreferencesWindowController final : public PreferencesWindowControl {
public:
    /// Gives the screen a closed window opens on, or null when there is no
    /// screen at all (the window then stays where it is).
    using ScreenSource = std::function<QScreen*()>;

    /// The window holds `tabs` in this order; the first is selected. Each tab
    /// loads the first time it is shown. `notifications`, the centre of the
    /// window's "windowDidClose", must outlive the controller.
    PreferencesWindowController(std::vector<std::unique_ptr<PreferencesViewController>> tabs,
                                ScreenSource openingScreen, NotificationCenter& notifications);
    ~PreferencesWindowController() override;
    PreferencesWindowController(const PreferencesWindowController&) = delete;
    PreferencesWindowController& operator=(const PreferencesWindowController&) = delete;

    void setDelegate(std::weak_ptr<PreferencesWindowControllerDelegate> delegate) override;
    bool isWindowVisible() const override;
    QRect windowFrame() const override;
    void setWindowFrame(const QRect& frame) override;
    void setNotice(const QString& notice) override;
    void selectTab(int index) override;
    /// Tells the delegate, shows the window on the opening screen (its selected
    /// tab appears and sizes it), then puts its top edge at the top of that
    /// screen, centred horizontally. An open window is only brought to the
    /// front and placed so on the screen it is on.
    void showWindow() override;

    /// Titles the window after `tab` ("Preferences — " + label in window lists)
    /// and gives the tab's page `contentSize`, keeping the window's top-left
    /// corner; never more than the screen's available area holds.
    void resizeWindow(const PreferencesViewController& tab, QSize contentSize);

    PreferencesWindow& window() const { return *window_; }

private:
    void currentTabAppears();
    void shownTabDisappears();
    void tabSelected(int index);
    void windowDidClose();
    void placeAtTopOfItsScreen();

    ScreenSource openingScreen_;
    std::weak_ptr<PreferencesWindowControllerDelegate> delegate_;
    std::unique_ptr<PreferencesWindow> window_;
    PreferencesViewController* shownTab_ = nullptr;
    ObservationToken closeObservation_;
};

}  // namespace spinewise
