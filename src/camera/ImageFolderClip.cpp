#include "camera/ImageFolderClip.hpp"

#include "foundation/DirectoryEntries.hpp"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>

namespace spinewise {

ImageFolderClip::ImageFolderClip(const std::filesystem::path& folder) {
    for (const auto& entry : directoryEntries(folder)) {
        std::error_code error;
        if (std::filesystem::is_regular_file(entry, error) && cv::haveImageReader(entry.string()))
            files_.push_back(entry);
    }
    std::ranges::sort(files_);
}

std::variant<cv::Mat, CaptureError> ImageFolderClip::nextFrame() {
    const auto& file = files_[next_];
    next_ = (next_ + 1) % files_.size();
    cv::Mat image = cv::imread(file.string(), cv::IMREAD_COLOR);
    if (image.empty())
        return CaptureError::make(CaptureErrorCode::readFailed, "Cannot read the image \"" + file.string() + "\".");
    return image;
}

}  // namespace spinewise
