#pragma once

#include <cstdint>
#include <string>

namespace spinewise {

/// The most pixels a camera picture may have (3840×2160). A larger one is
/// refused from its header, before memory is set aside for it: a small file
/// can announce a picture of gigabytes.
inline constexpr std::uint64_t kMaxCameraPixels = std::uint64_t{3840} * 2160;

/// Whether a picture of `width` × `height` is one a camera may give.
constexpr bool isCameraPictureSize(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= kMaxCameraPixels;
}

/// The size a picture's header announced when it was refused for it.
struct OversizedPicture {
    std::int64_t width = 0;
    std::int64_t height = 0;

    friend bool operator==(const OversizedPicture&, const OversizedPicture&) = default;
};

/// What the user is told of a camera whose pictures are larger than that.
inline std::string picturesTooLargeText(std::int64_t width, std::int64_t height) {
    return "The camera's pictures are too large (" + std::to_string(width) + "\u00d7" + std::to_string(height) + ")";
}

inline std::string picturesTooLargeText(const OversizedPicture& picture) {
    return picturesTooLargeText(picture.width, picture.height);
}

}  // namespace spinewise
