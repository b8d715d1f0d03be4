#pragma once

#include "camera/ReplayClip.hpp"
#include "camera/VideoFileDecoder.hpp"

#include <filesystem>
#include <memory>
#include <optional>

namespace spinewise {

/// A video file at its own frame rate, started again from the beginning at its end.
class VideoFileClip final : public ReplayClip {
public:
    explicit VideoFileClip(std::filesystem::path file);

    bool isOpened() const { return decoder_ != nullptr; }

    /// Why the file gives no picture: its pictures' size when they were refused for it, else
    /// that it cannot be played, as `code`.
    CaptureError failure(CaptureErrorCode code) const;

    double framesPerSecond() const override { return framesPerSecond_; }
    std::variant<cv::Mat, CaptureError> nextFrame() override;
    /// Drops the picture's packet undecoded where the codec allows (VideoFileDecoder::skipFrame).
    void skipFrame() override;

private:
    const std::filesystem::path file_;
    std::optional<OversizedPicture> oversized_;
    std::unique_ptr<VideoFileDecoder> decoder_;
    double framesPerSecond_;
};

}  // namespace spinewise
