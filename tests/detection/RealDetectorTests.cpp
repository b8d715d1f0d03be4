// The real back ends on real photographs.
#include "camera/ImageFile.hpp"
#include "detection/BlazeFaceFinder.hpp"
#include "detection/Detector.hpp"
#include "detection/DlibFaceFinder.hpp"
#include "detection/TrackingFaceDetector.hpp"
#include "support/TestPhotos.hpp"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace spinewise {
namespace {

/// The picture moved down by `rows`, black above, its bottom cut off.
cv::Mat shiftedDown(const cv::Mat& image, int rows) {
    // The result starts all black, so the rows the shift uncovers at the top stay black; the copy
    // moves the top rows, minus `rows`, down by `rows`.
    cv::Mat shifted(image.size(), image.type(), cv::Scalar::all(0));
    image.rowRange(0, image.rows - rows).copyTo(shifted.rowRange(rows, image.rows));
    return shifted;
}

struct BackEnd {
    const char* name;
    std::function<std::unique_ptr<RegionFaceFinder>()> makeFinder;
};

// Lets gtest print a parameter by its back end's name instead of its bytes.
void PrintTo(const BackEnd& backEnd, std::ostream* out) { *out << backEnd.name; }

class RealDetectorTest : public testing::TestWithParam<BackEnd> {
protected:
    // A new finder and tracker on each call, so no face remembered from an earlier detection
    // steers the search.
    Detector freshDetector() const { return Detector(std::make_unique<TrackingFaceDetector>(GetParam().makeFinder())); }
};

TEST_P(RealDetectorTest, FindsBothEyesLeftBeforeRightOnRealFaces) {
    for (const auto* name : {"astronaut.png", "grace_hopper.jpg"}) {
        SCOPED_TRACE(name);
        const auto image = photo(name);
        const auto face = freshDetector().detectFace(image);
        ASSERT_TRUE(face);
        EXPECT_LT(face->leftEyePosition.x, face->rightEyePosition.x);
        // Eyes inside the face, in its upper half (origin bottom left).
        const auto& bounds = face->faceRect;
        for (const auto& eye : {face->leftEyePosition, face->rightEyePosition}) {
            EXPECT_GT(eye.x, bounds.x);
            EXPECT_LT(eye.x, bounds.x + bounds.width);
            // With the origin at the bottom, the upper half of the face has y above its middle.
            EXPECT_GT(eye.y, bounds.y + bounds.height / 2);
            EXPECT_LT(eye.y, bounds.y + bounds.height);
        }
    }
}

TEST_P(RealDetectorTest, EyeHeightFollowsTheFaceMovingDown) {
    for (const auto* name : {"astronaut.png", "grace_hopper.jpg"}) {
        SCOPED_TRACE(name);
        const auto image = photo(name);
        const int shift = image.rows / 10;
        // One detector sees both pictures, so the second search may start from the face it found
        // first.
        auto detector = freshDetector();
        const auto before = detector.detectFace(image);
        const auto after = detector.detectFace(shiftedDown(image, shift));
        ASSERT_TRUE(before && after);
        // Moving the picture down lowers y by the shift in bottom-origin coordinates; within 2
        // pixels.
        EXPECT_NEAR(after->leftEyePosition.y, before->leftEyePosition.y - shift, 2.0);
        EXPECT_NEAR(after->rightEyePosition.y, before->rightEyePosition.y - shift, 2.0);
    }
}

TEST_P(RealDetectorTest, FindsNoFaceWhereThereIsNone) {
    cv::Mat gradient(480, 640, CV_8UC3);
    // Integer ramps: the first channel rises from 0 to 254 down the rows, the third falls from 255
    // to 1, and the middle one stays 128.
    for (int row = 0; row < gradient.rows; ++row)
        gradient.row(row).setTo(cv::Scalar(row * 255 / 480, 128, 255 - row * 255 / 480));
    EXPECT_FALSE(freshDetector().detectFace(gradient));

    // The astronaut's flag and shoulder, upside down: real texture, no face.
    cv::Mat noFace;
    // The 256-square at column 0, row 256, flipped top to bottom (flip code 0).
    cv::flip(photo("astronaut.png")(cv::Rect(0, 256, 256, 256)), noFace, 0);
    EXPECT_FALSE(freshDetector().detectFace(noFace));
}

TEST_P(RealDetectorTest, LosesAndFindsTheFaceAgain) {
    auto detector = freshDetector();
    const auto image = photo("grace_hopper.jpg");
    const auto first = detector.detectFace(image);
    // An all-black frame of the same size in between must find nothing, so the third call has to
    // find the face again after losing it.
    EXPECT_FALSE(detector.detectFace(cv::Mat(image.size(), CV_8UC3, cv::Scalar::all(0))));
    const auto again = detector.detectFace(image);
    ASSERT_TRUE(first && again);
    EXPECT_NEAR(again->leftEyePosition.y, first->leftEyePosition.y, 1.0);
}

// The last argument names each instance after its back end instead of an index.
INSTANTIATE_TEST_SUITE_P(
    BackEnds, RealDetectorTest,
    testing::Values(BackEnd{"BlazeFace", [] { return std::make_unique<BlazeFaceFinder>(kModel); }},
                    BackEnd{"dlib",
                            [] { return std::make_unique<DlibFaceFinder>(DlibFaceFinder::kDefaultPredictorPath); }}),
    [](const testing::TestParamInfo<BackEnd>& param) { return std::string(param.param.name); });

TEST(RealDetectorDeathTest, AMissingModelFileStopsTheProgramNamingIt) {
    // The threadsafe style re-executes the test binary in the child to run just this test, so the
    // death happens in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The regular expression asks that the fatal message name the missing path.
    EXPECT_DEATH(BlazeFaceFinder("/nonexistent/face_detection_front_128x128.onnx"),
                 "Fatal error: .*/nonexistent/face_detection_front_128x128.onnx");
    EXPECT_DEATH(DlibFaceFinder("/nonexistent/shape_predictor_68_face_landmarks.dat"),
                 "Fatal error: .*/nonexistent/shape_predictor_68_face_landmarks.dat");
}

}  // namespace
}  // namespace spinewise
