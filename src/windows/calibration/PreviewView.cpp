/*
 * A widget that paints a picture already scaled for it, centred on black, with the HUD over it, or
 * a camera message in place of both. It turns left-button presses and drags into a height-fraction
 * signal. The setters store their value and call update(); the message and no-face setters skip
 * unchanged values.
 */
#include "windows/calibration/PreviewView.hpp"

#include <QMouseEvent>
#include <QPainter>

namespace spinewise {

PreviewView::PreviewView(QWidget* parent) : QWidget(parent) {
    // Every paint fills the whole rect black first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 180);
    setCursor(Qt::CrossCursor);
}

void PreviewView::setPicture(QImage picture) {
    picture_ = std::move(picture);
    update();
}

void PreviewView::setEyeLevel(double eyeLevelInPercent) {
    eyeLevel_ = eyeLevelInPercent;
    update();
}

void PreviewView::setDetectedFace(std::optional<DetectedFace> face) {
    hud_.setDetectedFace(std::move(face));
    update();
}

void PreviewView::setCameraMessage(const QString& message) {
    if (message == cameraMessage_) return;
    cameraMessage_ = message;
    update();
}

void PreviewView::setNoFaceTextVisible(bool visible) {
    if (visible == hud_.isNoFaceTextVisible()) return;
    hud_.setNoFaceTextVisible(visible);
    update();
}

Size PreviewView::targetSize() const { return {static_cast<double>(width()), static_cast<double>(height())}; }

QSize PreviewView::sizeHint() const { return {640, 360}; }

void PreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!cameraMessage_.isEmpty()) {
        paintCameraMessage(painter);
        return;
    }
    // Centred as it is: after a resize the picture made for the new size follows.
    if (!picture_.isNull())
        painter.drawImage(QPoint((width() - picture_.width()) / 2, (height() - picture_.height()) / 2), picture_);
    hud_.paint(painter, size(), eyeLevel_);
}

void PreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The controller answers by having a picture made at this size; until it arrives the old one
    // is drawn centred.
    emit resized(size());
}

void PreviewView::paintCameraMessage(QPainter& painter) {
    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    painter.setFont(font);
    painter.setPen(QColor(Qt::white));
    const int margin = width() / 10;
    painter.drawText(rect().adjusted(margin, 0, -margin, 0), Qt::AlignCenter | Qt::TextWordWrap, cameraMessage_);
}

void PreviewView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) reportPointer(*event);
}

void PreviewView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) reportPointer(*event);
}

void PreviewView::reportPointer(const QMouseEvent& event) {
    if (height() <= 0) return;
    // Qt's y grows downward, so it is flipped: with height 200, a press at y 50 gives (200 - 50) /
    // 200 = 0.75; a drag past an edge gives a value outside 0..1.
    emit pointerLevelChanged((height() - event.position().y()) / height());
}

}  // namespace spinewise
