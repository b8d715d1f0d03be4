/*
 * Builds the window as a column: a notice line, then the tab row centred, then the stacked pages.
 * addTab adds to the tab bar and the page stack in the same order, so one index names both.
 * showPage marks every page but the shown one Ignored, so the window's minimum size follows the
 * shown page only. Closing only hides the window and then posts windowDidClose.
 */
#include "windows/PreferencesWindow.hpp"

#include "foundation/NotificationCenter.hpp"
#include "windows/EscapeCloses.hpp"
#include "windows/PreferencesViewController.hpp"

#include <QCloseEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace spinewise {

PreferencesWindow::PreferencesWindow(PreferencesWindowController& controller, NotificationCenter& notifications)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), controller_(&controller), notifications_(notifications),
      notice_(new QLabel(this)), tabBar_(new QTabBar(this)), pages_(new QStackedWidget(this)) {
    notice_->setObjectName(QStringLiteral("noticeLabel"));
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setMargin(6);
    notice_->hide();
    tabBar_->setExpanding(false);
    tabBar_->setDocumentMode(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(notice_);
    layout->addWidget(tabBar_, 0, Qt::AlignHCenter);
    layout->addWidget(pages_, 1);
    closeOnEscape(*this);
}

void PreferencesWindow::addTab(PreferencesViewController* tab) {
    // Ignored until showPage picks the tab; otherwise the stack would ask for the size of its
    // largest tab.
    tab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    pages_->addWidget(tab);
    tabBar_->addTab(tab->label());
}

PreferencesViewController* PreferencesWindow::tab(int index) const {
    // The cast holds because pages come in only through addTab.
    return static_cast<PreferencesViewController*>(pages_->widget(index));
}

int PreferencesWindow::currentIndex() const { return tabBar_->currentIndex(); }

PreferencesViewController* PreferencesWindow::currentTab() const { return tab(currentIndex()); }

void PreferencesWindow::selectTab(int index) { tabBar_->setCurrentIndex(index); }

void PreferencesWindow::showPage(int index) {
    for (int i = 0; i < pages_->count(); ++i) {
        const auto policy = i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        pages_->widget(i)->setSizePolicy(policy, policy);
    }
    pages_->setCurrentIndex(index);
}

void PreferencesWindow::setNotice(const QString& notice) {
    notice_->setText(notice);
    notice_->setHidden(notice.isEmpty());
}

QSize PreferencesWindow::contentSizeForPage(QSize pageSize) const {
    // A hidden notice adds nothing: a 400×300 page under a 30-pixel tab row needs 400×330.
    const int noticeHeight = notice_->isHidden() ? 0 : notice_->sizeHint().height();
    return {pageSize.width(), pageSize.height() + noticeHeight + tabBar_->sizeHint().height()};
}

void PreferencesWindow::closeEvent(QCloseEvent* event) {
    // Closing a window that is not shown is no close; Qt still asks.
    const bool wasVisible = isVisible();
    event->accept();
    // The window is hidden, not destroyed; its controller owns it and can show it again.
    hide();
    if (wasVisible) notifications_.post(Notifications::windowDidClose);
}

}  // namespace spinewise
