#pragma once

namespace spinewise {

/// Something that tells when a family's devices may have come or gone: its
/// descriptor becomes readable (poll), and drain() takes the news so that it
/// is not readable again until the next change.
class DeviceChangeSource {
public:
    virtual ~DeviceChangeSource() = default;
    virtual int descriptor() const = 0;
    virtual void drain() = 0;
};

}  // namespace spinewise
