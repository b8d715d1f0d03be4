#pragma once

#include "foundation/Geometry.hpp"
#include "windows/calibration/HUDLayer.hpp"

#include <QImage>
#include <QWidget>

#include <optional>

namespace spinewise {

/// The calibration preview: the camera picture, made beforehand at the size
/// in which it fits the view (see previewPicture), centred with black bars
/// where aspects differ and drawn as it is, with the HUD over it; or, while
/// the camera cannot give a picture, a line that says why. A press or drag with the left button reports
/// where the pointer is as a fraction of the view's height from the bottom.
class PreviewView final : public QWidget {
    Q_OBJECT

public:
    explicit PreviewView(QWidget* parent = nullptr);

    void setPicture(QImage picture);
    const QImage& picture() const { return picture_; }
    void setEyeLevel(double eyeLevelInPercent);

    /// The face in the view's coordinates (origin bottom left, y up).
    void setDetectedFace(std::optional<DetectedFace> face);
    void setNoFaceTextVisible(bool visible);
    const HUDLayer& hud() const { return hud_; }

    /// Shown in place of the picture and the HUD while not empty.
    void setCameraMessage(const QString& message);
    const QString& cameraMessage() const { return cameraMessage_; }

    /// The view's size: the target on which the picture is fitted.
    Size targetSize() const;

    QSize sizeHint() const override;

signals:
    /// 0 at the bottom edge, 1 at the top edge; outside 0..1 beyond them.
    void pointerLevelChanged(double fractionOfHeight);
    /// The view has a new size: the picture should be made again for it.
    void resized(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void reportPointer(const QMouseEvent& event);
    void paintCameraMessage(QPainter& painter);

    QImage picture_;
    double eyeLevel_ = 0.5;
    HUDLayer hud_;
    QString cameraMessage_;
};

}  // namespace spinewise
