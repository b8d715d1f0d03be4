#pragma once

#include <QString>
#include <QWidget>

#include <string_view>

class QLabel;
class QStackedWidget;
class QTabBar;

namespace spinewise {

class NotificationCenter;
class PreferencesViewController;
class PreferencesWindowController;

/// The preferences window: a row of tabs over the selected tab's page. It
/// stays above normal windows; Esc closes it. Closing it posts Notifications::windowDidClose
/// on its notification centre, once the window is hidden.
class PreferencesWindow final : public QWidget {
public:
    struct Notifications {
        static constexpr std::string_view windowDidClose = "windowDidClose";
    };

    /// `controller` owns the window; `notifications` outlives it.
    PreferencesWindow(PreferencesWindowController& controller, NotificationCenter& notifications);

    PreferencesWindowController* controller() const { return controller_; }

    /// Adds a tab; the window takes the tab as its child.
    void addTab(PreferencesViewController* tab);
    PreferencesViewController* tab(int index) const;
    int currentIndex() const;
    PreferencesViewController* currentTab() const;
    /// Selects a tab as the user would, by its tab.
    void selectTab(int index);
    QTabBar& tabBar() const { return *tabBar_; }

    /// Shows the page of `index`; only the shown page counts for the window's minimum size.
    void showPage(int index);
    /// Shows `notice` in a line above the tab row; empty hides the line.
    void setNotice(const QString& notice);
    const QLabel& noticeLabel() const { return *notice_; }

    /// The window's content size that shows a page of `pageSize` under the
    /// notice, if any, and the tab row.
    QSize contentSizeForPage(QSize pageSize) const;

    /// The name desktops show in their window lists (the X11 icon name).
    QString windowListTitle() const { return windowIconText(); }
    void setWindowListTitle(const QString& title) { setWindowIconText(title); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PreferencesWindowController* controller_;
    NotificationCenter& notifications_;
    QLabel* notice_;
    QTabBar* tabBar_;
    QStackedWidget* pages_;
};

}  // namespace spinewise
