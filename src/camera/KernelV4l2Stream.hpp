#pragma once

#include "camera/V4l2NodeHandle.hpp"
#include "camera/V4l2Stream.hpp"

#include <filesystem>
#include <memory>
#include <variant>
#include <vector>

namespace spinewise {

/// A capture node of the running system, streamed through memory-mapped
/// buffers with ioctl(2). Frame sizes and intervals that a driver gives as
/// ranges are listed as a few modes in them: the range's ends, 640x480 and
/// 15 fps where the range holds them.
class KernelV4l2Stream final : public V4l2Stream {
public:
    static std::variant<std::unique_ptr<V4l2Stream>, int> open(const std::filesystem::path& node);

    ~KernelV4l2Stream() override;
    KernelV4l2Stream(const KernelV4l2Stream&) = delete;
    KernelV4l2Stream& operator=(const KernelV4l2Stream&) = delete;

    std::vector<ModeOffer> modes() const override;
    std::variant<NodeFormat, int> setMode(const CaptureMode& mode) override;
    std::variant<NodeFormat, int> currentFormat() const override;
    int startStreaming() override;
    int waitForFrame(std::stop_token stop) override;
    std::variant<FilledBuffer, int> dequeue() override;
    int enqueue(std::uint32_t index) override;
    std::span<const std::uint8_t> bytes(const FilledBuffer& buffer) const override;

private:
    struct Mapping {
        void* start;
        std::size_t length;
    };

    explicit KernelV4l2Stream(const std::filesystem::path& node);

    std::vector<std::pair<std::uint32_t, std::uint32_t>> frameSizes(std::uint32_t pixelFormat) const;
    std::vector<FrameInterval> frameIntervals(std::uint32_t pixelFormat, std::uint32_t width,
                                              std::uint32_t height) const;
    FrameInterval setInterval(FrameInterval interval);
    void stopStreaming();

    V4l2NodeHandle node_;
    // Written once a stop is requested, so that a wait for a frame ends.
    int wakeFd_;
    std::vector<Mapping> buffers_;
    bool streaming_ = false;
};

}  // namespace spinewise
