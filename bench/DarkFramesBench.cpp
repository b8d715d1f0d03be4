// spinewise-dark-bench: how often the face detector still finds the face of
// the test pictures when they are darkened (scaled by 0.02..0.4, sensor noise
// added), against the mean luminance of the darkened frame; and the spread of
// the frames as they are, against that of a covered lens.
#include "BenchFrames.hpp"

#include "detection/BlazeFaceFinder.hpp"
#include "detection/FrameLight.hpp"
#include "detection/TrackingFaceDetector.hpp"
#include "foundation/ResourceBundle.hpp"

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace spinewise {
namespace {

constexpr double kScales[] = {0.02, 0.03, 0.04, 0.05, 0.06, 0.08, 0.1, 0.12, 0.15, 0.2, 0.25, 0.3, 0.4};
/// Grey levels of sensor noise at the gain a dark scene is shot with.
constexpr double kNoiseSigma = 3;
/// Mean luminance buckets this wide.
constexpr double kBucket = 5;

std::optional<FaceFeature> faceIn(const cv::Mat& frame, const std::filesystem::path& model) {
    TrackingFaceDetector detector(std::make_unique<BlazeFaceFinder>(model));
    for (auto& face : detector.features(frame))
        if (face.leftEyePosition && face.rightEyePosition) return face;
    return std::nullopt;
}

/// The same face: the eyes within a tenth of the face's height of where they were.
bool sameFace(const FaceFeature& found, const FaceFeature& reference) {
    const double tolerance = 0.1 * reference.bounds.height;
    return std::abs(found.leftEyePosition->y - reference.leftEyePosition->y) <= tolerance &&
           std::abs(found.rightEyePosition->y - reference.rightEyePosition->y) <= tolerance;
}

cv::Mat darkened(const cv::Mat& frame, double scale, cv::RNG& random, double noiseSigma = kNoiseSigma) {
    cv::Mat scaled;
    frame.convertTo(scaled, CV_32FC3, scale);
    cv::Mat noise(frame.size(), CV_32FC3);
    random.fill(noise, cv::RNG::NORMAL, 0, noiseSigma);
    const cv::Mat noisy = scaled + noise;
    cv::Mat result;
    noisy.convertTo(result, CV_8UC3);
    return result;
}

struct Tally {
    int frames = 0;
    int found = 0;
};

}  // namespace
}  // namespace spinewise

int main() {
    using namespace spinewise;
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    const BenchFrames frames(SPINEWISE_TESTDATA_DIR, 15, {}, {});
    const auto model = ResourceBundle::main().requiredResource(BlazeFaceFinder::kModelResource);
    cv::RNG random(2024);

    std::map<long, Tally> byLuminance;
    double smallestSpread = 1e9;
    int usable = 0;
    for (std::size_t index = 0; index < frames.sourceCount(); ++index) {
        const auto& frame = frames.source(index);
        const auto reference = faceIn(frame, model);
        smallestSpread = std::min(smallestSpread, measureLight(frame).spread);
        if (!reference) continue;
        ++usable;
        for (const double scale : kScales) {
            const auto dark = darkened(frame, scale, random);
            const auto light = measureLight(dark);
            auto& tally = byLuminance[std::lround(std::floor(light.meanLuminance / kBucket))];
            ++tally.frames;
            const auto found = faceIn(dark, model);
            if (found && sameFace(*found, *reference)) ++tally.found;
        }
    }
    std::printf("%zu pictures, %d with a face found as they are; smallest spread of a picture as it is: %.1f\n",
                frames.sourceCount(), usable, smallestSpread);
    std::printf("%-16s %8s %8s %8s\n", "mean luminance", "frames", "found", "percent");
    for (const auto& [bucket, tally] : byLuminance)
        std::printf("%5.0f .. %-7.0f %8d %8d %7.0f%%\n", static_cast<double>(bucket) * kBucket,
                    static_cast<double>(bucket + 1) * kBucket, tally.frames, tally.found,
                    100.0 * tally.found / tally.frames);

    // A covered lens: black with sensor noise, and a lens under a hand lit
    // from behind (an even dim orange), at 720p; the noise from the level
    // the darkened frames have up to what a cheap sensor shows at full gain.
    const cv::Mat black(720, 1280, CV_8UC3, cv::Scalar::all(0));
    const cv::Mat hand(720, 1280, CV_8UC3, cv::Scalar(40, 70, 120));
    for (const double noise : {kNoiseSigma, 6.0, 8.0})
        for (const auto& [name, picture] : {std::pair{"black lens", black}, std::pair{"lens under a hand", hand}}) {
            const auto light = measureLight(darkened(picture, 1.0, random, noise));
            std::printf("%s, noise %.0f: mean %.1f, spread %.1f, covered: %s\n", name, noise, light.meanLuminance,
                        light.spread, looksCovered(light) ? "yes" : "no");
        }
    return 0;
}
