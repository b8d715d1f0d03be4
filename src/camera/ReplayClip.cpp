/*
 * Picks a replay source for a path: a directory becomes an image-folder clip and anything else a
 * video clip. Either kind is refused at once if it yields nothing to play.
 */
#include "camera/ReplayClip.hpp"

#include "camera/ImageFolderClip.hpp"
#include "camera/VideoFileClip.hpp"

namespace spinewise {

std::variant<std::unique_ptr<ReplayClip>, CaptureError> openReplayClip(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code form makes a path that cannot be checked count as not a folder, so it is
    // tried as a video instead.
    if (std::filesystem::is_directory(path, error)) {
        auto folder = std::make_unique<ImageFolderClip>(path);
        if (folder->isEmpty())
            return CaptureError::make(CaptureErrorCode::cannotOpen,
                                      "The folder \"" + path.string() + "\" holds no images.");
        return folder;
    }
    auto video = std::make_unique<VideoFileClip>(path);
    if (!video->isOpened()) return video->failure(CaptureErrorCode::cannotOpen);
    return video;
}

}  // namespace spinewise
