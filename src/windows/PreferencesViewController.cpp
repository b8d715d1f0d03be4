/*
 * Runs viewDidLoad once per tab and keeps the size its layout first asked for. It asks the
 * preferences window's controller to size the window to that size on each appearance, or to more
 * when rows appear later.
 */
#include "windows/PreferencesViewController.hpp"

#include "windows/PreferencesWindow.hpp"
#include "windows/PreferencesWindowController.hpp"

#include <QLayout>

namespace spinewise {

PreferencesViewController::PreferencesViewController(QString label, QWidget* parent)
    : QWidget(parent), label_(std::move(label)) {}

void PreferencesViewController::loadViewIfNeeded() {
    if (loaded_) return;
    loaded_ = true;
    viewDidLoad();
}

void PreferencesViewController::viewDidLoad() {
    const QSize hint = sizeHint();
    // An invalid hint, for example from a tab without a layout, leaves initialSize_ empty;
    // viewDidAppear and fitWindowToContent then do nothing.
    if (hint.isValid()) initialSize_ = hint;
}

void PreferencesViewController::viewDidAppear() {
    const auto* preferencesWindow = dynamic_cast<const PreferencesWindow*>(window());
    if (!preferencesWindow || !initialSize_) return;
    if (auto* controller = preferencesWindow->controller()) controller->resizeWindow(*this, *initialSize_);
}

void PreferencesViewController::viewDidDisappear() {}

void PreferencesViewController::fitWindowToContent() {
    const auto* preferencesWindow = dynamic_cast<const PreferencesWindow*>(window());
    // A hidden tab is skipped: resizing for it would size the window for a page that is not shown.
    if (!preferencesWindow || !initialSize_ || !isVisible()) return;
    // The layouts up to the window's own take the changed rows now, not at
    // their next pass, so that the window's least size holds no row that went.
    for (QWidget* widget = this; widget && !widget->isWindow(); widget = widget->parentWidget())
        widget->updateGeometry();
    if (QLayout* windowLayout = window()->layout()) {
        windowLayout->invalidate();
        windowLayout->activate();
    }
    // expandedTo never goes below the first size: an initial 400×300 with a hint now of 380×340
    // gives 400×340.
    if (auto* controller = preferencesWindow->controller())
        controller->resizeWindow(*this, initialSize_->expandedTo(sizeHint()));
}

}  // namespace spinewise
