#pragma once

#include "detection/FaceDetector.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace spinewise::testing {

/// The features the scripted detector reports for the frames it is shown
/// next, how many frames it was shown and on which threads. The test sets it from its thread;
/// the detector reads it on whichever thread detects.
class FaceScript {
public:
    /// One face, or none.
    void set(std::optional<FaceFeature> face) { setFeatures(face ? std::vector{*face} : std::vector<FaceFeature>{}); }
    void setFeatures(std::vector<FaceFeature> features) {
        const std::lock_guard lock(mutex_);
        features_ = std::move(features);
    }
    int frameCount() const {
        const std::lock_guard lock(mutex_);
        return frames_;
    }
    std::vector<std::thread::id> threads() const {
        const std::lock_guard lock(mutex_);
        return threads_;
    }
    /// The features for one more frame.
    std::vector<FaceFeature> next() {
        const std::lock_guard lock(mutex_);
        ++frames_;
        threads_.push_back(std::this_thread::get_id());
        return features_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<FaceFeature> features_;
    int frames_ = 0;
    std::vector<std::thread::id> threads_;
};

/// Answers every frame with the script's features.
class ScriptedFaceDetector final : public FaceDetector {
public:
    explicit ScriptedFaceDetector(std::shared_ptr<FaceScript> script) : script_(std::move(script)) {}

    std::vector<FaceFeature> features(const cv::Mat&) override { return script_->next(); }

private:
    std::shared_ptr<FaceScript> script_;
};

}  // namespace spinewise::testing
