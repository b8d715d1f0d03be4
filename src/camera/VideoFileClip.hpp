#pragma once

#include "camera/ReplayClip.hpp"
#include "camera/VideoFileDecoder.hpp"

#include <filesystem>
#include <memory>

namespace spinewise {

/// A video file at its own frame rate, started again from the beginning at its end.
class VideoFileClip final : public ReplayClip {
public:
    explicit VideoFileClip(std::filesystem::path file);

    bool isOpened() const { return decoder_ != nullptr; }

    double framesPerSecond() const override { return framesPerSecond_; }
    std::variant<cv::Mat, CaptureError> nextFrame() override;
    /// Drops the picture's packet undecoded where the codec allows (VideoFileDecoder::skipFrame).
    void skipFrame() override;

private:
    const std::filesystem::path file_;
    std::unique_ptr<VideoFileDecoder> decoder_;
    double framesPerSecond_;
};

}  // namespace spinewise
