/*
 * Loops a video file: frames come from a VideoFileDecoder, and at the end or on a read failure the
 * file is reopened and read from the start; failure() turns a refused or unplayable file into a
 * CaptureError.
 */
#include "camera/VideoFileClip.hpp"

namespace spinewise {

// Members initialise in declaration order, so file_ and oversized_ exist before open() reads and
// writes them, and decoder_ exists before the rate is read from it.
VideoFileClip::VideoFileClip(std::filesystem::path file)
    : file_(std::move(file)), decoder_(VideoFileDecoder::open(file_, &oversized_)),
      framesPerSecond_(decoder_ ? decoder_->framesPerSecond().value_or(kDefaultFramesPerSecond)
                                : kDefaultFramesPerSecond) {}

std::variant<cv::Mat, CaptureError> VideoFileClip::nextFrame() {
    std::optional<cv::Mat> frame;
    if (decoder_) frame = decoder_->nextFrame();
    // At the end, the file is opened again: seeking back is not exact with every codec.
    if (!frame) {
        decoder_ = VideoFileDecoder::open(file_, &oversized_);
        if (decoder_) frame = decoder_->nextFrame();
    }
    if (frame) return std::move(*frame);
    return failure(CaptureErrorCode::readFailed);
}

CaptureError VideoFileClip::failure(CaptureErrorCode code) const {
    if (oversized_) return CaptureError::make(CaptureErrorCode::unsupportedFormat, picturesTooLargeText(*oversized_));
    return CaptureError::make(code, "Cannot play the replay file \"" + file_.string() + "\".");
}

void VideoFileClip::skipFrame() {
    if (decoder_ && decoder_->skipFrame()) return;
    decoder_ = VideoFileDecoder::open(file_, &oversized_);
    if (decoder_) decoder_->skipFrame();
}

}  // namespace spinewise
