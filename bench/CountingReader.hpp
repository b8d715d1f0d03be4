#pragma once

#include "camera/CaptureDriver.hpp"

#include <atomic>
#include <memory>
#include <utility>

namespace spinewise {

/// What went through a capture: frames grabbed, decoded and taken by the receiver.
struct Counts {
    std::atomic<int> grabbed = 0;
    std::atomic<int> decoded = 0;
    std::atomic<int> judged = 0;
};

/// Counts the frames; an eager reader decodes every frame it grabs, as capture did before.
class CountingReader final : public FrameReader {
public:
    CountingReader(std::unique_ptr<FrameReader> reader, bool eager, Counts& counts)
        : reader_(std::move(reader)), eager_(eager), counts_(counts) {}
    FrameGrab grab(std::stop_token stop) override {
        auto grab = reader_->grab(stop);
        if (!std::holds_alternative<FrameGrabbed>(grab)) return grab;
        ++counts_.grabbed;
        if (eager_) decoded_ = decode();
        return grab;
    }
    FrameRetrieval retrieve() override { return eager_ ? std::move(decoded_) : decode(); }

private:
    FrameRetrieval decode() {
        ++counts_.decoded;
        return reader_->retrieve();
    }

    std::unique_ptr<FrameReader> reader_;
    const bool eager_;
    Counts& counts_;
    FrameRetrieval decoded_ = FrameDamaged{};
};

}  // namespace spinewise
