/*
 * Opens one input and hands out its frames one at a time. The two factories each fill a single
 * source: an image fills only pendingImage_, a video fills pendingImage_ with its first frame and
 * keeps video_ for the rest, and a camera fills only camera_. read drains pendingImage_ first,
 * then the decoder, then the camera, so a video's first frame comes out before the others. Opening
 * failures throw ProbeInputError, while a failure during reading just ends the frames with false.
 */
#include "probe/ProbeFrameReader.hpp"

#include "camera/ImageFile.hpp"
#include "camera/V4l2DeviceTree.hpp"
#include "camera/V4l2Driver.hpp"

#include <algorithm>
#include <filesystem>

namespace spinewise {

ProbeFrameReader ProbeFrameReader::openFile(const std::string& path) {
    std::error_code error;
    // The error_code overload turns a filesystem failure into false instead of an exception, so
    // any such failure is reported as a missing file.
    if (!std::filesystem::is_regular_file(path, error)) throw ProbeInputError("cannot open " + path + ": no such file");
    ProbeFrameReader reader(path);
    if (looksLikeImageFile(path)) {
        auto image = readImageFile(path);
        if (!image) throw ProbeInputError("cannot read image " + path);
        reader.pendingImage_ = std::move(*image);
        return reader;
    }
    // A file not taken for an image is tried as a video, and its first frame is decoded now so
    // that a file yielding nothing is refused at open time.
    reader.video_ = VideoFileDecoder::open(path);
    auto first = reader.video_ ? reader.video_->nextFrame() : std::nullopt;
    if (!first) throw ProbeInputError("cannot read " + path + ": not an image or a video");
    reader.pendingImage_ = std::move(*first);
    return reader;
}

ProbeFrameReader ProbeFrameReader::openCamera(int index) {
    const auto name = "camera " + std::to_string(index);
    const auto path = std::filesystem::path("/dev") / ("video" + std::to_string(index));
    const auto access = std::make_shared<KernelV4l2NodeAccess>();
    const auto nodes = V4l2DeviceTree("/", access).nodes();
    // Only device nodes listed by the tree are accepted, whether or not the path exists on disk.
    const auto node = std::ranges::find(nodes, path, &V4l2DeviceTree::Node::path);
    if (node == nodes.end()) throw ProbeInputError("cannot open " + name + ": " + path.string() + " is no camera");
    // The probe judges frames as monitoring does, and asks the camera as much.
    auto opened = V4l2Driver("/", access).open(node->device, kMonitoringFramesPerSecond);
    if (auto* error = std::get_if<CaptureError>(&opened)) throw ProbeInputError(error->description);
    ProbeFrameReader reader(name);
    reader.camera_ = std::move(std::get<std::unique_ptr<FrameReader>>(opened));
    return reader;
}

bool ProbeFrameReader::read(cv::Mat& frame) {
    if (!pendingImage_.empty()) {
        frame = std::move(pendingImage_);
        // Leaves pendingImage_ empty, so the check above hands the image out only once.
        pendingImage_ = cv::Mat();
        return true;
    }
    if (video_) {
        auto next = video_->nextFrame();
        if (next) frame = std::move(*next);
        return next.has_value();
    }
    // A damaged camera frame is passed over for the next one.
    while (camera_ && std::holds_alternative<FrameGrabbed>(camera_->grab({}))) {
        auto next = camera_->retrieve();
        if (auto* picture = std::get_if<cv::Mat>(&next)) {
            frame = std::move(*picture);
            return true;
        }
        // Any retrieve result other than a picture or a damaged frame ends the frames, as does a
        // grab that does not report FrameGrabbed.
        if (!std::holds_alternative<FrameDamaged>(next)) return false;
    }
    return false;
}

}  // namespace spinewise
