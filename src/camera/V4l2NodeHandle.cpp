/*
 * Owns a V4L2 node's descriptor: the constructor opens it and keeps a failed open's errno,
 * control() runs ioctls on it, retrying on EINTR, and the destructor closes it.
 */
#include "camera/V4l2NodeHandle.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace spinewise {

V4l2NodeHandle::V4l2NodeHandle(const std::filesystem::path& node)
    : fd_(::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)), openError_(fd_ < 0 ? errno : 0) {}

V4l2NodeHandle::~V4l2NodeHandle() {
    if (fd_ >= 0) ::close(fd_);
}

int V4l2NodeHandle::control(unsigned long request, void* argument) const {
    int result;
    do {
        result = ::ioctl(fd_, request, argument);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? errno : 0;
}

}  // namespace spinewise
