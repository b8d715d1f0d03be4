/*
 * Tests Detector over a ScriptedFaceDetector whose FaceScript supplies the features each frame
 * yields. Only the first feature counts, and it becomes a DetectedFace only if it carries both eye
 * positions. No features, or a null back end, yield nothing. The shared script also counts frames,
 * showing that a single back end serves every call.
 */
#include "detection/Detector.hpp"
#include "support/ScriptedFaceDetector.hpp"

#include <gtest/gtest.h>

namespace spinewise {
namespace {

using testing::FaceScript;
using testing::ScriptedFaceDetector;

const FaceFeature kFullFace{{10, 20, 100, 120}, Point{40, 90}, Point{80, 92}};
const FaceFeature kOtherFullFace{{300, 20, 50, 60}, Point{310, 50}, Point{330, 50}};

// Each call builds its own script and detector, so tests never share state.
std::optional<DetectedFace> detectWith(std::vector<FaceFeature> features) {
    const auto script = std::make_shared<FaceScript>();
    script->setFeatures(std::move(features));
    Detector detector(std::make_unique<ScriptedFaceDetector>(script));
    return detector.detectFace(cv::Mat(4, 4, CV_8UC3));
}

TEST(Detector, ReportsTheFirstFeatureAsFound) {
    const auto face = detectWith({kFullFace, kOtherFullFace});
    ASSERT_TRUE(face);
    EXPECT_EQ(*face, (DetectedFace{{10, 20, 100, 120}, {40, 90}, {80, 92}}));
}

TEST(Detector, AFirstFeatureWithoutBothEyesGivesNoFaceWhateverFollows) {
    auto leftOnly = kFullFace;
    leftOnly.rightEyePosition.reset();
    auto rightOnly = kFullFace;
    rightOnly.leftEyePosition.reset();
    auto noEyes = kFullFace;
    noEyes.leftEyePosition.reset();
    noEyes.rightEyePosition.reset();
    // kOtherFullFace is complete, so any face returned here would mean the detector looked past
    // the first feature.
    for (const auto& first : {leftOnly, rightOnly, noEyes}) EXPECT_FALSE(detectWith({first, kOtherFullFace}));
}

TEST(Detector, NoFeaturesOrNoBackEndGiveNoFace) {
    EXPECT_FALSE(detectWith({}));
    Detector withoutBackEnd(nullptr);
    EXPECT_FALSE(withoutBackEnd.detectFace(cv::Mat(4, 4, CV_8UC3)));
}

TEST(Detector, UsesItsOneBackEndForEveryFrame) {
    const auto script = std::make_shared<FaceScript>();
    script->set(kFullFace);
    Detector detector(std::make_unique<ScriptedFaceDetector>(script));
    const cv::Mat frame(4, 4, CV_8UC3);
    EXPECT_TRUE(detector.detectFace(frame));
    EXPECT_TRUE(detector.detectFace(frame));
    // The script lives on in the test through the shared pointer, so its count reflects both
    // calls.
    EXPECT_EQ(script->frameCount(), 2);
}

}  // namespace
}  // namespace spinewise
