#pragma once

#include <filesystem>

namespace spinewise {

/// An open V4L2 device node (read-write, non-blocking), closed when it goes.
class V4l2NodeHandle {
public:
    explicit V4l2NodeHandle(const std::filesystem::path& node);
    ~V4l2NodeHandle();
    V4l2NodeHandle(const V4l2NodeHandle&) = delete;
    V4l2NodeHandle& operator=(const V4l2NodeHandle&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int openError() const { return openError_; }
    int fd() const { return fd_; }

    /// ioctl(2), tried again when a signal interrupts it; 0 or the errno.
    int control(unsigned long request, void* argument) const;

private:
    int fd_;
    int openError_;
};

}  // namespace spinewise
