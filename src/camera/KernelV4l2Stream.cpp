/*
 * Drives one V4L2 capture node: lists its modes, sets one, and streams it through memory-mapped
 * buffers. modes() asks the driver for each pixel format, then that format's frame sizes, then
 * each size's frame intervals, and turns stepwise ranges into a few sample values. Streaming needs
 * setMode before startStreaming, and then each frame goes through waitForFrame, dequeue, bytes and
 * enqueue of the same index, in that order. The buffer mappings and the streaming flag are state
 * that stopStreaming undoes, and the destructor runs it. An eventfd lets a stop request made on
 * another thread end a blocked poll.
 */
#include "camera/KernelV4l2Stream.hpp"

#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace spinewise {
namespace {

// The number of buffers asked of the driver; the driver may grant a different count, and
// startStreaming uses what it grants.
constexpr std::uint32_t kBufferCount = 4;
constexpr int kFrameTimeoutMilliseconds = 5000;
constexpr std::uint32_t kPreferredWidth = 640;
constexpr std::uint32_t kPreferredHeight = 480;
constexpr FrameInterval kPreferredInterval{1, 15};

NodeFormat nodeFormat(const v4l2_pix_format& pix, FrameInterval interval) {
    return {{pix.pixelformat, pix.width, pix.height, interval}, pix.bytesperline};
}

/// The value nearest `wanted` on the grid min + k * step within [min, max].
std::uint32_t onGrid(std::uint32_t wanted, std::uint32_t min, std::uint32_t max, std::uint32_t step) {
    const auto clamped = std::clamp(wanted, min, max);
    if (step == 0) return clamped;
    // Rounds to the nearest grid step, with ties going up, and never passes max. For example,
    // wanted 640 on min 100, max 1000, step 64 gives (540 + 32) / 64 = 8 steps, so 612, which is
    // nearer than 676.
    return std::min(max, min + (clamped - min + step / 2) / step * step);
}

bool lessThan(FrameInterval a, FrameInterval b) {
    // Compares the fractions by cross-multiplying in 64 bits, so 32-bit terms cannot overflow. For
    // example, 1/30 < 1/15 because 1*15 < 1*30; a shorter interval means more frames a second.
    return std::uint64_t{a.numerator} * b.denominator < std::uint64_t{b.numerator} * a.denominator;
}

}  // namespace

std::variant<std::unique_ptr<V4l2Stream>, int> KernelV4l2Stream::open(const std::filesystem::path& node) {
    std::unique_ptr<KernelV4l2Stream> stream(new KernelV4l2Stream(node));
    if (!stream->node_.isOpen()) return stream->node_.openError();
    // eventfd failed in the constructor, so errno still holds its error.
    if (stream->wakeFd_ < 0) return errno;
    return stream;
}

KernelV4l2Stream::KernelV4l2Stream(const std::filesystem::path& node)
    : node_(node), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

KernelV4l2Stream::~KernelV4l2Stream() {
    // The stream is turned off and its buffers are unmapped before the wake descriptor is closed.
    stopStreaming();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::vector<ModeOffer> KernelV4l2Stream::modes() const {
    std::vector<ModeOffer> offers;
    for (std::uint32_t index = 0;; ++index) {
        v4l2_fmtdesc format{};
        format.index = index;
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The driver ends each enumeration by failing at the first index past the list.
        if (node_.control(VIDIOC_ENUM_FMT, &format) != 0) break;
        for (const auto& [width, height] : frameSizes(format.pixelformat))
            offers.push_back({format.pixelformat, width, height, frameIntervals(format.pixelformat, width, height)});
    }
    return offers;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> KernelV4l2Stream::frameSizes(std::uint32_t pixelFormat) const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    for (std::uint32_t index = 0;; ++index) {
        v4l2_frmsizeenum size{};
        size.index = index;
        size.pixel_format = pixelFormat;
        if (node_.control(VIDIOC_ENUM_FRAMESIZES, &size) != 0) break;
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.emplace_back(size.discrete.width, size.discrete.height);
            continue;
        }
        // A stepwise or continuous size is reported once, at index 0, as a range. It becomes its
        // smallest size, the preferred size snapped to its grid, and its largest size, and the
        // loop stops.
        const auto& range = size.stepwise;
        sizes.emplace_back(range.min_width, range.min_height);
        sizes.emplace_back(onGrid(kPreferredWidth, range.min_width, range.max_width, range.step_width),
                           onGrid(kPreferredHeight, range.min_height, range.max_height, range.step_height));
        sizes.emplace_back(range.max_width, range.max_height);
        break;
    }
    return sizes;
}

std::vector<FrameInterval> KernelV4l2Stream::frameIntervals(std::uint32_t pixelFormat, std::uint32_t width,
                                                            std::uint32_t height) const {
    std::vector<FrameInterval> intervals;
    for (std::uint32_t index = 0;; ++index) {
        v4l2_frmivalenum interval{};
        interval.index = index;
        interval.pixel_format = pixelFormat;
        interval.width = width;
        interval.height = height;
        if (node_.control(VIDIOC_ENUM_FRAMEINTERVALS, &interval) != 0) break;
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            intervals.push_back({interval.discrete.numerator, interval.discrete.denominator});
            continue;
        }
        const FrameInterval shortest{interval.stepwise.min.numerator, interval.stepwise.min.denominator};
        const FrameInterval longest{interval.stepwise.max.numerator, interval.stepwise.max.denominator};
        intervals.push_back(shortest);
        // The preferred rate is added only strictly inside the range, since the ends are already
        // listed.
        if (lessThan(shortest, kPreferredInterval) && lessThan(kPreferredInterval, longest))
            intervals.push_back(kPreferredInterval);
        intervals.push_back(longest);
        break;
    }
    return intervals;
}

std::variant<NodeFormat, int> KernelV4l2Stream::setMode(const CaptureMode& mode) {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = mode.width;
    format.fmt.pix.height = mode.height;
    format.fmt.pix.pixelformat = mode.pixelFormat;
    // The driver may change width, height and format to ones it supports, so the format returned
    // is what it wrote back, not what was asked.
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (const int error = node_.control(VIDIOC_S_FMT, &format)) return error;
    // A zero numerator means no rate is asked for; the returned interval is then zero, as it also
    // is when the rate could not be set.
    const auto interval = mode.interval.numerator != 0 ? setInterval(mode.interval) : FrameInterval{};
    return nodeFormat(format.fmt.pix, interval);
}

FrameInterval KernelV4l2Stream::setInterval(FrameInterval interval) {
    // A node that cannot set its rate delivers at the rate it has.
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (node_.control(VIDIOC_G_PARM, &parameters) != 0 ||
        (parameters.parm.capture.capability & V4L2_CAP_TIMEPERFRAME) == 0)
        return {};
    parameters.parm.capture.timeperframe = {interval.numerator, interval.denominator};
    if (node_.control(VIDIOC_S_PARM, &parameters) != 0) return {};
    const auto& set = parameters.parm.capture.timeperframe;
    // The driver writes back the interval it chose, which may differ from the one asked for.
    return {set.numerator, set.denominator};
}

std::variant<NodeFormat, int> KernelV4l2Stream::currentFormat() const {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (const int error = node_.control(VIDIOC_G_FMT, &format)) return error;
    // G_FMT carries no frame rate, so the interval is left zero.
    return nodeFormat(format.fmt.pix, {});
}

int KernelV4l2Stream::startStreaming() {
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (const int error = node_.control(VIDIOC_REQBUFS, &request)) return error;
    // A driver may grant zero buffers without an error, and nothing could be streamed then.
    if (request.count == 0) return ENOMEM;
    for (std::uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        if (const int error = node_.control(VIDIOC_QUERYBUF, &buffer)) return error;
        void* start = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, node_.fd(), buffer.m.offset);
        if (start == MAP_FAILED) return errno;
        // Each mapping is recorded before anything else can fail, so that stopStreaming unmaps it
        // after a later error.
        buffers_.push_back({start, buffer.length});
        // Every buffer is queued before STREAMON so that the driver has somewhere to put the first
        // frames.
        if (const int error = enqueue(index)) return error;
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (const int error = node_.control(VIDIOC_STREAMON, &type)) return error;
    streaming_ = true;
    return 0;
}

void KernelV4l2Stream::stopStreaming() {
    if (streaming_) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        node_.control(VIDIOC_STREAMOFF, &type);
        streaming_ = false;
    }
    // Runs even when streaming never started, so that a startStreaming that failed part-way is
    // cleaned up too.
    for (const auto& mapping : buffers_) ::munmap(mapping.start, mapping.length);
    if (!buffers_.empty()) {
        v4l2_requestbuffers release{};
        release.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        release.memory = V4L2_MEMORY_MMAP;
        // A zero count, as left by value-initialising the struct, asks the driver to free its
        // buffers.
        node_.control(VIDIOC_REQBUFS, &release);
        buffers_.clear();
    }
}

int KernelV4l2Stream::waitForFrame(std::stop_token stop) {
    // If a stop is already requested, std::stop_callback runs this at once, so the poll below
    // returns immediately.
    const std::stop_callback wake(stop, [fd = wakeFd_] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(fd, &one, sizeof one);
    });
    std::array<pollfd, 2> watched{{{node_.fd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}}};
    while (true) {
        if (stop.stop_requested()) return ECANCELED;
        // Waits on both the camera and the wake eventfd, for at most five seconds.
        const int ready = ::poll(watched.data(), watched.size(), kFrameTimeoutMilliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return errno;
        if (ready == 0) return ETIMEDOUT;
        // A wake by the eventfd is checked before the frame, so that a stop wins even if a frame
        // is also ready.
        if (stop.stop_requested()) return ECANCELED;
        if ((watched[0].revents & POLLIN) != 0) return 0;
        // A node in error (streaming stopped, the camera unplugged) never fills a buffer again.
        if ((watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return EIO;
    }
}

std::variant<FilledBuffer, int> KernelV4l2Stream::dequeue() {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (const int error = node_.control(VIDIOC_DQBUF, &buffer)) return error;
    // The buffer stays out of the driver's queue, with or without the error flag, until
    // enqueue(index) hands it back.
    return FilledBuffer{buffer.index, buffer.bytesused, (buffer.flags & V4L2_BUF_FLAG_ERROR) != 0};
}

int KernelV4l2Stream::enqueue(std::uint32_t index) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    return node_.control(VIDIOC_QBUF, &buffer);
}

std::span<const std::uint8_t> KernelV4l2Stream::bytes(const FilledBuffer& buffer) const {
    const auto& mapping = buffers_.at(buffer.index);
    // at() throws on an index that was never mapped. bytesused is clamped to the mapping so the
    // span never runs past it.
    return {static_cast<const std::uint8_t*>(mapping.start), std::min(buffer.bytesUsed, mapping.length)};
}

}  // namespace spinewise
