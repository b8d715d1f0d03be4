#pragma once

#include "camera/CaptureDriver.hpp"
#include "camera/FrameDecoder.hpp"
#include "camera/V4l2DeviceTree.hpp"
#include "camera/V4l2Stream.hpp"

#include <chrono>
#include <memory>
#include <optional>

namespace spinewise {

/// Reads a streaming V4L2 node. A grab takes every frame the node has filled
/// and keeps the newest, handing the others back at once, so the node never
/// runs out of buffers and the frame at hand is never old; the kept buffer
/// goes back at the next grab. Only a retrieved frame is decoded.
///
/// The node fails with ENODEV, or fails otherwise and disappears within half
/// a second (an unplugged camera fails shortly before the kernel removes its
/// node): the device is gone. Any other failure is a read error.
class V4l2FrameReader final : public FrameReader {
public:
    V4l2FrameReader(V4l2DeviceTree::Node node, std::unique_ptr<V4l2Stream> stream, FrameDecoder decoder);

    FrameGrab grab(std::stop_token stop) override;
    FrameRetrieval retrieve() override;

private:
    /// Takes every filled buffer, keeping the newest undamaged one: 0 or the errno.
    int takeFilledBuffers();
    FrameGrab failure(int error, const std::stop_token& stop) const;
    bool nodeGoesAway(const std::stop_token& stop) const;

    static constexpr int kGraceLooks = 10;
    static constexpr std::chrono::milliseconds kGracePause{50};

    const V4l2DeviceTree::Node node_;
    const std::unique_ptr<V4l2Stream> stream_;
    FrameDecoder decoder_;
    std::optional<FilledBuffer> kept_;
    bool retrieved_ = false;
};

}  // namespace spinewise
