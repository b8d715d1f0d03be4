/*
 * Drives a V4l2Stream through grab and retrieve. grab hands the previously kept buffer back to the
 * driver, then waits and dequeues until it holds one good buffer. retrieve decodes that buffer at
 * most once, and kept_ and retrieved_ carry the state between the two calls. Errors pass through
 * failure, which waits briefly to see whether the node vanishes, so an unplug reads as DeviceGone
 * and not as a read error.
 */
#include "camera/V4l2FrameReader.hpp"

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

namespace spinewise {

V4l2FrameReader::V4l2FrameReader(V4l2DeviceTree::Node node, std::unique_ptr<V4l2Stream> stream, FrameDecoder decoder)
    : node_(std::move(node)), stream_(std::move(stream)), decoder_(std::move(decoder)) {}

FrameGrab V4l2FrameReader::grab(std::stop_token stop) {
    // The kept buffer is returned before waiting so the driver can fill it again.
    if (kept_) {
        const auto index = kept_->index;
        kept_.reset();
        if (const int error = stream_->enqueue(index)) return failure(error, stop);
    }
    retrieved_ = false;
    while (!kept_) {
        if (const int error = stream_->waitForFrame(stop)) {
            // ECANCELED from the wait means the stop token fired.
            if (error == ECANCELED) return ReadInterrupted{};
            return failure(error, stop);
        }
        // This loops, because a wake may bring only damaged or empty buffers, which leave kept_
        // unset.
        if (const int error = takeFilledBuffers()) return failure(error, stop);
    }
    return FrameGrabbed{};
}

int V4l2FrameReader::takeFilledBuffers() {
    while (true) {
        auto taken = stream_->dequeue();
        // EAGAIN means the queue is empty, which ends the pass successfully.
        if (const auto* error = std::get_if<int>(&taken)) return *error == EAGAIN ? 0 : *error;
        const auto buffer = std::get<FilledBuffer>(taken);
        // Damaged or empty buffers go straight back to the driver and are never kept.
        if (buffer.damaged || buffer.bytesUsed == 0) {
            if (const int error = stream_->enqueue(buffer.index)) return error;
            continue;
        }
        // With buffers 0, 1 and 2 filled, 0 and 1 are handed back as newer ones arrive and 2 is
        // kept.
        if (const auto older = std::exchange(kept_, buffer))
            if (const int error = stream_->enqueue(older->index)) return error;
    }
}

FrameRetrieval V4l2FrameReader::retrieve() {
    // Without a grab, or on a second retrieve of the same buffer, there is no frame to decode.
    if (!kept_ || retrieved_) return FrameDamaged{};
    retrieved_ = true;
    auto picture = decoder_.decode(stream_->bytes(*kept_));
    if (!picture) return FrameDamaged{};
    return std::move(*picture);
}

FrameGrab V4l2FrameReader::failure(int error, const std::stop_token& stop) const {
    // ENODEV means gone at once. Any other error first waits to see whether the node disappears; a
    // stop during that wait is reported as interrupted.
    if (error == ENODEV || nodeGoesAway(stop)) return DeviceGone{};
    if (stop.stop_requested()) return ReadInterrupted{};
    const auto& name = node_.device.name;
    if (error == ETIMEDOUT)
        return CaptureError::make(CaptureErrorCode::readFailed,
                                  "The camera \"" + name + "\" stopped delivering pictures.");
    return CaptureError::make(
        CaptureErrorCode::readFailed,
        "The camera \"" + name + "\" stopped delivering pictures: " + std::generic_category().message(error) + ".");
}

bool V4l2FrameReader::nodeGoesAway(const std::stop_token& stop) const {
    // At most 10 looks 50 ms apart, about half a second, ending early when the node is gone or
    // stop is requested.
    for (int look = 0; look < kGraceLooks; ++look) {
        std::error_code error;
        if (!std::filesystem::exists(node_.path, error)) return true;
        if (stop.stop_requested()) return false;
        std::this_thread::sleep_for(kGracePause);
    }
    return false;
}

}  // namespace spinewise
