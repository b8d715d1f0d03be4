#pragma once

#include "camera/DeviceChangeSource.hpp"

namespace spinewise {

/// A change told by the program itself: ring() makes the descriptor (an
/// eventfd) readable until drain(). Thread-safe.
class Doorbell final : public DeviceChangeSource {
public:
    Doorbell();
    ~Doorbell() override;
    Doorbell(const Doorbell&) = delete;
    Doorbell& operator=(const Doorbell&) = delete;

    void ring();

    int descriptor() const override { return descriptor_; }
    void drain() override;

private:
    const int descriptor_;
};

}  // namespace spinewise
