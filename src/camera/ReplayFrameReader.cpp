/*
 * Paces a replayed clip like a live camera. grab asks the shared deck whether the device is still
 * plugged in and whether a failure is pending, then sleeps until the next due time. retrieve
 * decodes the clip's next picture. grabbed_ links the two calls, so a grab that follows an
 * unretrieved grab skips that picture instead of decoding it.
 */
#include "camera/ReplayFrameReader.hpp"

namespace spinewise {

ReplayFrameReader::ReplayFrameReader(std::shared_ptr<ReplayDeck> deck, std::string uniqueID,
                                     std::unique_ptr<ReplayClip> clip)
    : deck_(std::move(deck)), uniqueID_(std::move(uniqueID)), clip_(std::move(clip)),
      interval_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(1.0 / clip_->framesPerSecond()))),
      due_(std::chrono::steady_clock::now()) {}

FrameGrab ReplayFrameReader::grab(std::stop_token stop) {
    if (!deck_->pathOf(uniqueID_)) return DeviceGone{};
    if (auto failure = deck_->takeFailure(uniqueID_))
        return CaptureError::make(CaptureErrorCode::readFailed, std::move(*failure));
    if (grabbed_) clip_->skipFrame();
    grabbed_ = false;

    {
        std::unique_lock lock(mutex_);
        // The predicate is always false, so this returns only at due_ or when stop is requested;
        // nothing else notifies wake_.
        wake_.wait_until(lock, stop, due_, [] { return false; });
    }
    if (stop.stop_requested()) return ReadInterrupted{};
    // Like a camera, a clip that fell behind does not catch up in a burst.
    due_ = std::max(due_ + interval_, std::chrono::steady_clock::now());
    grabbed_ = true;
    return FrameGrabbed{};
}

FrameRetrieval ReplayFrameReader::retrieve() {
    grabbed_ = false;
    auto next = clip_->nextFrame();
    if (auto* error = std::get_if<CaptureError>(&next)) return std::move(*error);
    return std::move(std::get<cv::Mat>(next));
}

}  // namespace spinewise
