#pragma once

#include "windows/calibration/MonochromeTint.hpp"

#include <QImage>
#include <QSize>

#include <opencv2/core/mat.hpp>

namespace spinewise {

/// The size in which a picture of size `picture` shows aspect-fit in `area`.
QSize fittedSize(QSize picture, QSize area);

/// What the preview shows of a BGR frame (8 bits a channel) in `area`: the
/// frame scaled once to its fitted size, as RGB32, tinted when `tint` is
/// given. Null when the frame or the area is empty.
QImage previewPicture(const cv::Mat& frame, QSize area, const MonochromeTint* tint);

}  // namespace spinewise
