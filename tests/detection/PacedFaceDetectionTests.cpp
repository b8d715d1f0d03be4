/*
 * Drives a paced face detection with a scripted detector and a hand-set virtual clock, then counts
 * how many frames reached the detector. The cases fix the pace at one search per 0.1 s: faster
 * cameras are thinned, and slower ones have every frame searched. Frames between searches get the
 * last search's answer, even when that answer is no face. A gap, a new frame size or a clock moved
 * back restarts the timing from the frame that arrives.
 */
#include "detection/PacedFaceDetection.hpp"

#include "support/ScriptedFaceDetector.hpp"
#include "support/VirtualClock.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace spinewise {
namespace {

using testing::FaceScript;
using testing::ScriptedFaceDetector;

const FaceFeature kFace{{10, 20, 100, 120}, Point{40, 90}, Point{80, 92}};
// Differs from kFace, so a frame answered with kFace after the script switched to this one shows
// that no search happened.
const FaceFeature kMovedFace{{30, 20, 100, 120}, Point{60, 90}, Point{100, 92}};

struct PacedRig {
    std::shared_ptr<FaceScript> script = std::make_shared<FaceScript>();
    VirtualClock clock{1000};
    PacedFaceDetection detection{Detector(std::make_unique<ScriptedFaceDetector>(script)), clock};
    cv::Mat frame = cv::Mat(120, 160, CV_8UC3);
};

TEST(PacedFaceDetection, SearchesOncePerIntervalWhateverTheFrameRate) {
    // Three seconds of frames: a camera slower than the pace has each of its frames searched.
    const struct {
        double framesPerSecond;
        int searches;
    } cases[] = {{60, 30}, {30, 30}, {24, 30}, {15, 30}, {12, 30}, {10, 30}, {4, 12}};
    for (const auto& [framesPerSecond, searches] : cases) {
        SCOPED_TRACE(framesPerSecond);
        PacedRig rig;
        rig.script->set(kFace);
        // At 4 fps this is 12 frames 0.25 s apart, each one due; at 60 fps it is 180 frames, of
        // which one in six is searched.
        const int frames = static_cast<int>(std::lround(3 * framesPerSecond));
        for (int index = 0; index < frames; ++index) {
            rig.clock.set(1000 + index / framesPerSecond);
            rig.detection.faceIn(rig.frame);
        }
        EXPECT_EQ(rig.script->frameCount(), searches);
    }
}

TEST(PacedFaceDetection, FramesBetweenSearchesGetTheFaceFoundLast) {
    PacedRig rig;
    rig.script->set(kFace);
    const auto first = rig.detection.faceIn(rig.frame);
    ASSERT_TRUE(first);

    rig.script->set(kMovedFace);
    rig.clock.set(1000.09);
    // 0.09 s after the first search is too soon; at 0.1 s the next search is due.
    EXPECT_EQ(rig.detection.faceIn(rig.frame), first) << "too soon: the face of the last search";
    rig.script->set(std::nullopt);
    rig.clock.set(1000.1);
    EXPECT_EQ(rig.detection.faceIn(rig.frame), std::nullopt) << "searched again";
    rig.clock.set(1000.15);
    EXPECT_EQ(rig.detection.faceIn(rig.frame), std::nullopt) << "no face is kept as well";
    EXPECT_EQ(rig.script->frameCount(), 2);
}

TEST(PacedFaceDetection, AfterAGapInTheFramesTheNextSearchIsOneIntervalAfterTheFirstFrame) {
    PacedRig rig;
    rig.script->set(kFace);
    rig.detection.faceIn(rig.frame);
    // Two seconds without frames, then 30 fps: no burst of searches to catch up.
    for (const double at : {1002.0, 1002.034, 1002.067, 1002.1}) {
        rig.clock.set(at);
        rig.detection.faceIn(rig.frame);
    }
    EXPECT_EQ(rig.script->frameCount(), 3) << "at 1002 and 1002.1";
}

TEST(PacedFaceDetection, AFrameOfAnotherSizeOrAClockSetBackIsSearchedAtOnce) {
    PacedRig rig;
    rig.script->set(kFace);
    rig.detection.faceIn(rig.frame);

    rig.detection.faceIn(cv::Mat(240, 320, CV_8UC3));
    EXPECT_EQ(rig.script->frameCount(), 2) << "another size";
    rig.clock.set(990);
    rig.detection.faceIn(cv::Mat(240, 320, CV_8UC3));
    EXPECT_EQ(rig.script->frameCount(), 3) << "the clock set back";
}

}  // namespace
}  // namespace spinewise
