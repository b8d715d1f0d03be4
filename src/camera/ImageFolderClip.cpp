/*
 * Plays a folder's pictures as a looping clip. The regular files that look like images are sorted
 * by path, and nextFrame() reads them in turn, wrapping to the first after the last.
 */
#include "camera/ImageFolderClip.hpp"

#include "camera/ImageFile.hpp"
#include "foundation/DirectoryEntries.hpp"

#include <algorithm>

namespace spinewise {

ImageFolderClip::ImageFolderClip(const std::filesystem::path& folder) {
    for (const auto& entry : directoryEntries(folder)) {
        std::error_code error;
        if (std::filesystem::is_regular_file(entry, error) && looksLikeImageFile(entry)) files_.push_back(entry);
    }
    std::ranges::sort(files_);
}

std::variant<cv::Mat, CaptureError> ImageFolderClip::nextFrame() {
    const auto& file = files_[next_];
    // The position advances before reading, so a file that fails is not retried on the next call.
    skipFrame();
    std::optional<OversizedPicture> oversized;
    auto image = readImageFile(file, &oversized);
    if (oversized) return CaptureError::make(CaptureErrorCode::unsupportedFormat, picturesTooLargeText(*oversized));
    if (!image)
        return CaptureError::make(CaptureErrorCode::readFailed, "Cannot read the image \"" + file.string() + "\".");
    return std::move(*image);
}

// With three files, next_ goes 0, 1, 2, then back to 0.
void ImageFolderClip::skipFrame() { next_ = (next_ + 1) % files_.size(); }

}  // namespace spinewise
