#pragma once

#include "support/CameraTestSupport.hpp"
#include "support/MediaFiles.hpp"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace spinewise::testing {

/// A folder of `count` numbered PNG frames.
inline std::filesystem::path writeImageFolder(const std::filesystem::path& folder, int count) {
    std::filesystem::create_directories(folder);
    for (int number = 0; number < count; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%02d.png", number);
        writePngFile(folder / name, numberedFrame(number));
    }
    return folder;
}

/// A clip of `count` numbered frames at `framesPerSecond`, Motion JPEG unless told otherwise.
inline std::filesystem::path writeVideo(const std::filesystem::path& file, int count, double framesPerSecond,
                                        VideoCodec codec = VideoCodec::motionJpeg) {
    std::vector<cv::Mat> frames;
    for (int number = 0; number < count; ++number) frames.push_back(numberedFrame(number));
    writeVideoFile(file, frames, framesPerSecond, codec);
    return file;
}

inline std::string replayID(const std::filesystem::path& path) { return "replay:" + path.string(); }

}  // namespace spinewise::testing
