#pragma once

#include "camera/CaptureMode.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stop_token>
#include <variant>
#include <vector>

namespace spinewise {

/// The format a capture node delivers: its mode and the bytes of one line
/// (of the first plane, for planar formats).
struct NodeFormat {
    CaptureMode mode;
    std::uint32_t bytesPerLine = 0;
};

/// A buffer the node has filled: which one, and how many of its bytes hold
/// the frame. A damaged one holds a frame the device reported broken.
struct FilledBuffer {
    std::uint32_t index = 0;
    std::size_t bytesUsed = 0;
    bool damaged = false;
};

/// The calls the capture makes on an opened V4L2 capture node, memory-mapped
/// streaming included; tests put a fake device in their place. Errors are errno
/// values. One capture thread uses a stream.
class V4l2Stream {
public:
    virtual ~V4l2Stream() = default;

    /// The modes the node lists; none when it lists none.
    virtual std::vector<ModeOffer> modes() const = 0;
    /// Asks for `mode`; the format the node delivers afterwards (a driver
    /// adjusts what it cannot do), or the errno.
    virtual std::variant<NodeFormat, int> setMode(const CaptureMode& mode) = 0;
    /// The format the node delivers now, or the errno.
    virtual std::variant<NodeFormat, int> currentFormat() const = 0;

    /// Maps the buffers, hands them all to the node and starts streaming: 0 or the errno.
    virtual int startStreaming() = 0;
    /// Waits until a buffer is filled: 0, ECANCELED once `stop` is
    /// requested, ETIMEDOUT after a few seconds without a frame, or the errno.
    virtual int waitForFrame(std::stop_token stop) = 0;
    /// Takes a filled buffer from the node without waiting: the buffer,
    /// EAGAIN when none is filled, or the errno.
    virtual std::variant<FilledBuffer, int> dequeue() = 0;
    /// Hands a buffer taken by dequeue() back to the node: 0 or the errno.
    virtual int enqueue(std::uint32_t index) = 0;
    /// The frame in a buffer taken by dequeue() and not handed back yet.
    virtual std::span<const std::uint8_t> bytes(const FilledBuffer& buffer) const = 0;
};

}  // namespace spinewise
