/*
 * Presents V4l2DeviceTree nodes as capture devices and opens them. checkAvailable and open both
 * look the identifier up afresh and probe the node with claimError, so a camera another program
 * streams from is reported busy before any stream is opened. open then opens the stream, sets a
 * mode, checks the picture size, builds a decoder and starts streaming. Each errno along the way
 * goes through claimFailure to become a coded error naming the device and node path. loggedModes_
 * keeps the last mode logged for each identifier under its own mutex.
 */
#include "camera/V4l2Driver.hpp"

#include "camera/FrameDecoder.hpp"
#include "camera/PictureSize.hpp"
#include "camera/V4l2FrameReader.hpp"
#include "foundation/Log.hpp"

#include <cerrno>
#include <system_error>

namespace spinewise {
namespace {

std::string quoted(const VideoDevice& device) { return "\"" + device.name + "\""; }

CaptureError notConnected(const VideoDevice& device) {
    return CaptureError::make(CaptureErrorCode::deviceNotConnected,
                              "The camera " + quoted(device) + " is not connected.");
}

// EBUSY means busy, and EACCES or EPERM mean denied. ENOENT, ENODEV and ENXIO count as unplugged.
// Any other errno becomes a cannot-open error carrying the system's text.
CaptureError claimFailure(int error, const V4l2DeviceTree::Node& node) {
    const auto& device = node.device;
    const auto where = " (" + node.path.string() + ")";
    switch (error) {
    case EBUSY:
        return CaptureError::make(CaptureErrorCode::deviceBusy,
                                  "The camera " + quoted(device) + where + " is in use by another program.");
    case EACCES:
    case EPERM:
        return CaptureError::make(CaptureErrorCode::accessDenied,
                                  "No permission to use the camera " + quoted(device) + where + ".");
    case ENOENT:
    case ENODEV:
    case ENXIO: return notConnected(device);
    default:
        return CaptureError::make(
            CaptureErrorCode::cannotOpen,
            "Cannot open the camera " + quoted(device) + where + ": " + std::generic_category().message(error) + ".");
    }
}

CaptureError unsupportedFormat(const V4l2DeviceTree::Node& node) {
    return CaptureError::make(CaptureErrorCode::unsupportedFormat,
                              "The camera " + quoted(node.device) + " delivers pictures in an unsupported format.");
}

/// The format the node delivers once set to the mode chosen from those it
/// lists, or to the mode it has when it lists none we can use.
std::variant<NodeFormat, int> setUpMode(V4l2Stream& stream, ModeNeed need) {
    // Both branches yield the node's format or an errno; when no listed mode qualifies, the
    // current format is kept unchanged.
    if (const auto mode = chooseCaptureMode(stream.modes(), need)) return stream.setMode(*mode);
    return stream.currentFormat();
}

}  // namespace

V4l2Driver::V4l2Driver(std::filesystem::path root, std::shared_ptr<const V4l2NodeAccess> access, ModeNeed need)
    : tree_(std::move(root), std::move(access)), need_(need) {}

std::vector<VideoDevice> V4l2Driver::devices() const {
    std::vector<VideoDevice> devices;
    for (auto& node : tree_.nodes()) devices.push_back(std::move(node.device));
    return devices;
}

std::optional<CaptureError> V4l2Driver::claim(const V4l2DeviceTree::Node& node) const {
    if (const int error = tree_.access().claimError(node.path); error != 0) return claimFailure(error, node);
    return std::nullopt;
}

std::optional<CaptureError> V4l2Driver::checkAvailable(const VideoDevice& device) const {
    const auto node = tree_.find(device.uniqueID);
    if (!node) return notConnected(device);
    return claim(*node);
}

OpenedReader V4l2Driver::open(const VideoDevice& device, double maximumFramesPerSecond) const {
    // The node is looked up again: after a replug the same camera may have another number.
    auto node = tree_.find(device.uniqueID);
    if (!node) return notConnected(device);
    if (auto error = claim(*node)) return *error;

    auto opened = tree_.access().openStream(node->path);
    if (const auto* error = std::get_if<int>(&opened)) return claimFailure(*error, *node);
    auto stream = std::move(std::get<std::unique_ptr<V4l2Stream>>(opened));
    // The configured and requested rates are combined by taking the lower: a configured 30 fps and
    // a requested 15 fps choose for 15.
    const ModeNeed need{need_.minimumLines, std::min(need_.maximumFramesPerSecond, maximumFramesPerSecond)};
    const auto format = setUpMode(*stream, need);
    if (const auto* error = std::get_if<int>(&format)) return claimFailure(*error, *node);
    const auto& chosen = std::get<NodeFormat>(format);
    // The size is checked before a decoder is built, so oversized modes are refused with their own
    // message.
    if (!isCameraPictureSize(chosen.mode.width, chosen.mode.height)) {
        return CaptureError::make(CaptureErrorCode::unsupportedFormat,
                                  picturesTooLargeText(chosen.mode.width, chosen.mode.height));
    }
    // The decoder takes the configured minimum lines; only the rate was lowered.
    auto decoder = FrameDecoder::forFormat(chosen, need_.minimumLines);
    if (!decoder) return unsupportedFormat(*node);
    // Streaming starts only after every check has passed; on the earlier error returns the stream
    // is released without ever having streamed.
    if (const int error = stream->startStreaming()) return claimFailure(error, *node);
    logModeOnce(*node, chosen.mode);
    return std::make_unique<V4l2FrameReader>(std::move(*node), std::move(stream), std::move(*decoder));
}

void V4l2Driver::logModeOnce(const V4l2DeviceTree::Node& node, const CaptureMode& mode) const {
    {
        const std::lock_guard lock(loggedModesMutex_);
        // try_emplace inserts the first mode for a camera; an existing entry returns early when
        // equal and is overwritten otherwise. Logging happens after the lock is released.
        auto [logged, added] = loggedModes_.try_emplace(node.device.uniqueID, mode);
        if (!added && logged->second == mode) return;
        logged->second = mode;
    }
    logLine("Camera mode " + quoted(node.device) + ": " + describe(mode));
}

}  // namespace spinewise
