#pragma once

#include "camera/PictureSize.hpp"

#include <opencv2/core/mat.hpp>

#include <filesystem>
#include <optional>

namespace spinewise {

/// Whether the file starts like a JPEG or PNG picture, the kinds readImageFile() reads.
bool looksLikeImageFile(const std::filesystem::path& file);

/// A JPEG or PNG picture as BGR, 8 bits a channel; nothing when the file
/// cannot be read or is not a whole picture of either kind. A picture whose
/// header announces more pixels than a camera's is refused undecoded, its
/// size then set in `oversized` when given (emptied otherwise).
std::optional<cv::Mat> readImageFile(const std::filesystem::path& file,
                                     std::optional<OversizedPicture>* oversized = nullptr);

}  // namespace spinewise
