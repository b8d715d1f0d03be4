#pragma once

#include "camera/CaptureError.hpp"
#include "camera/VideoDevice.hpp"

#include <opencv2/core/mat.hpp>

#include <memory>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

namespace spinewise {

/// A frame was taken from the device and waits, undecoded, for retrieve().
struct FrameGrabbed {};
/// A grab that ended because the capture was asked to stop.
struct ReadInterrupted {};
/// A grab that ended because the device is no longer connected.
struct DeviceGone {};
/// One grab: a frame at hand, or why there is none.
using FrameGrab = std::variant<FrameGrabbed, ReadInterrupted, DeviceGone, CaptureError>;

/// A grabbed frame whose data cannot be decoded (a damaged camera frame): the
/// capture goes on with the next one.
struct FrameDamaged {};
/// The grabbed frame decoded (BGR, 8 bits a channel), or why not.
using FrameRetrieval = std::variant<cv::Mat, FrameDamaged, CaptureError>;

/// An opened device, read on one capture thread. Every frame is grabbed, so
/// the newest is always at hand; only those wanted are decoded.
class FrameReader {
public:
    virtual ~FrameReader() = default;
    /// Waits for the next frame, at the device's own pace, and keeps it in
    /// place of the one grabbed before. Returns soon after `stop` is
    /// requested, at the latest once the frame under way has come.
    virtual FrameGrab grab(std::stop_token stop) = 0;
    /// Decodes the frame grabbed last; at most once per grab.
    virtual FrameRetrieval retrieve() = 0;
};

using OpenedReader = std::variant<std::unique_ptr<FrameReader>, CaptureError>;

/// One family of capture devices (V4L2 cameras, replayed clips): lists those
/// connected and opens them. Thread-safe.
class CaptureDriver {
public:
    virtual ~CaptureDriver() = default;

    /// The devices connected now, the family's default device first.
    virtual std::vector<VideoDevice> devices() const = 0;

    /// Why the device cannot be used now, or nothing when it can. Cheap: it
    /// does not start the device.
    virtual std::optional<CaptureError> checkAvailable(const VideoDevice& device) const = 0;

    /// Opens the device for capture, at no more frames a second than
    /// `maximumFramesPerSecond` where the device lets us choose; called on a
    /// capture thread.
    virtual OpenedReader open(const VideoDevice& device, double maximumFramesPerSecond) const = 0;
};

}  // namespace spinewise
