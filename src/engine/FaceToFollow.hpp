#pragma once

#include "foundation/Geometry.hpp"

#include <mutex>
#include <optional>

namespace spinewise {

/// The face the main thread judged last, handed to the judging queue so that
/// the detector searches near it first in the next frame. Thread-safe.
class FaceToFollow {
public:
    void set(const Rect& face) {
        const std::lock_guard lock(mutex_);
        face_ = face;
    }
    /// The face set since the last take, once.
    std::optional<Rect> take() {
        const std::lock_guard lock(mutex_);
        auto face = face_;
        face_.reset();
        return face;
    }

private:
    std::mutex mutex_;
    std::optional<Rect> face_;
};

}  // namespace spinewise
