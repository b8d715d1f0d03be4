#pragma once

#include <opencv2/core/mat.hpp>

#include <filesystem>
#include <vector>

namespace spinewise::testing {

/// Writes BGR pictures (8 bits a channel) as image files; throws when it cannot.
void writePngFile(const std::filesystem::path& file, const cv::Mat& picture);
void writeJpegFile(const std::filesystem::path& file, const cv::Mat& picture);

enum class VideoCodec {
    /// Every picture stands alone.
    motionJpeg,
    /// MPEG-4 part 2 with predicted and bidirectional pictures between key pictures.
    mpeg4,
};

/// Writes BGR pictures of one size as an AVI file at `framesPerSecond`; throws when it cannot.
void writeVideoFile(const std::filesystem::path& file, const std::vector<cv::Mat>& pictures, double framesPerSecond,
                    VideoCodec codec);

}  // namespace spinewise::testing
