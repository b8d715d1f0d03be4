#pragma once

#include "camera/PictureSize.hpp"

#include <opencv2/core/mat.hpp>

#include <filesystem>
#include <memory>
#include <optional>

namespace spinewise {

/// The pictures of a video file's first video stream, in order, decoded on
/// the calling thread.
///
/// The decoder (libavformat, libavcodec, libswscale and the hundred-odd
/// libraries they bring) lives in a module of its own, loaded at the first
/// open(): a program that replays no video never maps them.
class VideoFileDecoder {
public:
    /// The module, relative to the installation prefix (the executable's folder's parent).
    static constexpr const char* kModule = "lib/spinewise/libspinewise_video_decoder.so";

    /// Nothing when the file cannot be opened or holds no video the codecs
    /// can decode, or when the module cannot be loaded (its error is logged once).
    /// A video whose pictures are announced larger than a camera's is refused
    /// before any is decoded, its size then set in `oversized` when given (emptied otherwise).
    static std::unique_ptr<VideoFileDecoder> open(const std::filesystem::path& file,
                                                  std::optional<OversizedPicture>* oversized = nullptr);

    virtual ~VideoFileDecoder() = default;

    /// The rate the file declares, if any.
    virtual std::optional<double> framesPerSecond() const = 0;

    /// The next picture as BGR, 8 bits a channel; nothing at the end of the
    /// file or when it cannot be read further. Damaged packets are passed over.
    virtual std::optional<cv::Mat> nextFrame() = 0;

    /// Passes over the next picture; false at the end. With a codec whose
    /// pictures stand alone (Motion JPEG) its packet is dropped undecoded;
    /// with others it is decoded, since later pictures are built on it, but
    /// not converted.
    virtual bool skipFrame() = 0;
};

}  // namespace spinewise

/// The module's entry: a decoder of the file, or null (with `oversized` set when the pictures
/// are refused for their size). The module stays loaded.
extern "C" spinewise::VideoFileDecoder* spinewise_open_video_file(const char* file,
                                                                  spinewise::OversizedPicture* oversized);
