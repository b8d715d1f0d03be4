/*
 * Turns a QLabel into a link: it takes the palette's link colour and a pointing cursor, and a
 * press opens href_ with the desktop's handler if it is a valid absolute URL.
 */
#include "windows/HyperTextField.hpp"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace spinewise {

HyperTextField::HyperTextField(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setAlignment(Qt::AlignCenter);
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::WindowText, linkPalette.color(QPalette::Link));
    setPalette(linkPalette);
    setCursor(Qt::PointingHandCursor);
}

void HyperTextField::mousePressEvent(QMouseEvent* event) {
    // The press is accepted even when nothing opens, so it never reaches the parent.
    event->accept();
    const QUrl address(href_, QUrl::StrictMode);
    // An empty href, or one without a scheme, stops here.
    if (!address.isValid() || address.isRelative()) return;
    QDesktopServices::openUrl(address);
}

}  // namespace spinewise
