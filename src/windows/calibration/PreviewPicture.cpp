#include "windows/calibration/PreviewPicture.hpp"

#include <opencv2/imgproc.hpp>

namespace spinewise {

QSize fittedSize(QSize picture, QSize area) {
    if (picture.isEmpty() || area.isEmpty()) return {};
    return picture.scaled(area, Qt::KeepAspectRatio);
}

QImage previewPicture(const cv::Mat& frame, QSize area, const MonochromeTint* tint) {
    const QSize size = fittedSize({frame.cols, frame.rows}, area);
    if (size.isEmpty()) return {};
    cv::Mat scaled = frame;
    // Area averaging where the frame shrinks to half or less keeps every
    // source pixel's part; bilinear, which reads every pixel at a fraction of
    // the cost, where it shrinks less or grows.
    if (2 * size.width() <= frame.cols)
        cv::resize(frame, scaled, {size.width(), size.height()}, 0, 0, cv::INTER_AREA);
    else if (size.width() != frame.cols)
        cv::resize(frame, scaled, {size.width(), size.height()}, 0, 0, cv::INTER_LINEAR);
    // RGB32 lies in memory as blue, green, red and an opaque alpha: BGRA.
    QImage picture(size, QImage::Format_RGB32);
    cv::Mat pixels(size.height(), size.width(), CV_8UC4, picture.bits(),
                   static_cast<std::size_t>(picture.bytesPerLine()));
    cv::cvtColor(scaled, pixels, cv::COLOR_BGR2BGRA);
    if (tint) tint->apply(picture);
    return picture;
}

}  // namespace spinewise
