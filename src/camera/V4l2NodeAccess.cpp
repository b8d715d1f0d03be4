#include "camera/V4l2NodeAccess.hpp"

#include "camera/KernelV4l2Stream.hpp"
#include "camera/V4l2NodeHandle.hpp"

#include <linux/videodev2.h>

#include <cerrno>

namespace spinewise {

std::uint32_t nodeCapabilities(const v4l2_capability& capability) {
    return (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps : capability.capabilities;
}

std::optional<std::uint32_t> KernelV4l2NodeAccess::deviceCapabilities(const std::filesystem::path& node) const {
    const V4l2NodeHandle handle(node);
    if (!handle.isOpen()) return std::nullopt;
    v4l2_capability capability{};
    if (handle.control(VIDIOC_QUERYCAP, &capability) != 0) return std::nullopt;
    return nodeCapabilities(capability);
}

int KernelV4l2NodeAccess::claimError(const std::filesystem::path& node) const {
    const V4l2NodeHandle handle(node);
    if (!handle.isOpen()) return handle.openError();
    // Asking for no buffers allocates nothing, but the driver refuses with
    // EBUSY while another file handle owns the capture queue.
    v4l2_requestbuffers request{};
    request.count = 0;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    const int error = handle.control(VIDIOC_REQBUFS, &request);
    // Other refusals (no memory-mapped streaming, say) are left to the open that follows.
    return error == EBUSY ? EBUSY : 0;
}

std::variant<std::unique_ptr<V4l2Stream>, int> KernelV4l2NodeAccess::openStream(
    const std::filesystem::path& node) const {
    return KernelV4l2Stream::open(node);
}

}  // namespace spinewise
