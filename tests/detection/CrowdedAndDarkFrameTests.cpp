// Frames made from the test photographs: two people in view, and the light
// going down.
#include "camera/ImageFile.hpp"
#include "detection/BlazeFaceFinder.hpp"
#include "detection/Detector.hpp"
#include "detection/FrameLight.hpp"
#include "detection/TrackingFaceDetector.hpp"
#include "posture/FaceChoice.hpp"
#include "support/TestPhotos.hpp"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace spinewise {
namespace {

Detector blazeFace() {
    return Detector(std::make_unique<TrackingFaceDetector>(std::make_unique<BlazeFaceFinder>(kModel)));
}

/// The square around the face of `picture`, scaled so that the face is
/// `faceSide` pixels wide, pasted with its left edge at `left`, centred
/// vertically in `frame`.
void pasteFace(cv::Mat& frame, const cv::Mat& picture, double faceSide, int left) {
    const auto faces = blazeFace().detectFaces(picture);
    ASSERT_FALSE(faces.empty());
    const auto& face = faces.front().faceRect;
    const double side = 1.6 * face.width;
    const double top =
        picture.rows - (face.y + face.height / 2) - side / 2;  // the face rectangle's origin is bottom left
    const cv::Rect square = cv::Rect(cv::Rect2d(face.x + face.width / 2 - side / 2, top, side, side)) &
                            cv::Rect(cv::Point(), picture.size());
    cv::Mat scaled;
    const double scale = faceSide / face.width;
    cv::resize(picture(square), scaled, cv::Size(), scale, scale, cv::INTER_AREA);
    const cv::Rect placed =
        cv::Rect(cv::Point(left, (frame.rows - scaled.rows) / 2), scaled.size()) & cv::Rect(cv::Point(), frame.size());
    scaled(cv::Rect(cv::Point(), placed.size())).copyTo(frame(placed));
}

/// A colleague leaning in on the right (the astronaut, large) and the user
/// further back on the left (the computer scientist, smaller).
class TwoFaceFrameTest : public ::testing::Test {
protected:
    TwoFaceFrameTest() {
        pasteFace(frame, photo("grace_hopper.jpg"), 150, 10);
        pasteFace(frame, photo("astronaut.png"), 230, 260);
    }

    static bool onTheLeft(const DetectedFace& face) { return face.faceRect.x + face.faceRect.width / 2 < 320; }

    cv::Mat frame = cv::Mat(480, 640, CV_8UC3, cv::Scalar(60, 80, 70));
    const Size size{640, 480};
};

TEST_F(TwoFaceFrameTest, TheUsersSmallerFaceIsChosenOverTheLargerOneOnceCalibratedAndStaysFollowed) {
    auto detector = blazeFace();
    const auto faces = detector.detectFaces(frame);
    ASSERT_EQ(faces.size(), 2U);
    ASSERT_FALSE(onTheLeft(faces[0])) << "the colleague's face is the larger";
    ASSERT_TRUE(onTheLeft(faces[1]));
    EXPECT_EQ(chooseUserFace(faces, size, std::nullopt), 0U) << "without calibration: the largest";

    // Calibrated a little while ago: the user sat slightly to the right and closer.
    auto calibrated = placementOf(faces[1].faceRect, size);
    calibrated.centreX += 0.03;
    calibrated.width *= 1.1;
    calibrated.height *= 1.1;
    ASSERT_EQ(chooseUserFace(faces, size, calibrated), 1U);

    // The detector searches around the face judged: the user stays found frame after frame.
    detector.follow(faces[1].faceRect);
    for (int next = 0; next < 3; ++next) {
        SCOPED_TRACE(next);
        const auto again = detector.detectFaces(frame);
        ASSERT_FALSE(again.empty());
        const auto index = chooseUserFace(again, size, calibrated);
        ASSERT_TRUE(index);
        const auto chosen = again[*index];
        EXPECT_TRUE(onTheLeft(chosen));
        detector.follow(chosen.faceRect);
    }
}

/// `picture` with its light scaled and a camera's sensor noise added.
cv::Mat darkened(const cv::Mat& picture, double scale) {
    cv::Mat result;
    picture.convertTo(result, CV_8UC3, scale);
    cv::Mat noise(picture.size(), CV_8UC3);
    cv::RNG(11).fill(noise, cv::RNG::NORMAL, 3, 3);
    return result + noise;
}

TEST(FrameLight, PhotographsDimmedToNightCountAsCoveredThoseWhereFacesAreFoundDoNot) {
    const struct {
        const char* name;
        double scale;
        bool covered;
    } cases[] = {
        {"as taken", 1.0, false},
        {"a dim room", 0.3, false},
        {"hardly lit", 0.12, false},
        {"night", 0.02, true},
    };
    for (const char* name : {"astronaut.png", "grace_hopper.jpg"}) {
        const auto picture = photo(name);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + ", " + c.name);
            const auto frame = darkened(picture, c.scale);
            const auto light = measureLight(frame);
            EXPECT_EQ(looksCovered(light), c.covered) << "mean " << light.meanLuminance << ", spread " << light.spread;
            if (!c.covered) {
                EXPECT_FALSE(blazeFace().detectFaces(frame).empty()) << "a face the detector finds is judged";
            }
        }
    }
    const cv::Mat lensCap(480, 640, CV_8UC3, cv::Scalar(40, 70, 120));
    EXPECT_TRUE(looksCovered(measureLight(darkened(lensCap, 1.0)))) << "even and lit";
}

TEST(FrameLight, AHandOverTheLensReadsCoveredThroughTheNoiseOfASensorAtFullGainAtEverySize) {
    const auto picture = photo("grace_hopper.jpg");
    for (const cv::Size size : {cv::Size(640, 480), cv::Size(1280, 720), cv::Size(1920, 1080)}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        cv::Mat noise(size, CV_32FC3);
        cv::RNG(5).fill(noise, cv::RNG::NORMAL, 0, 7);
        cv::Mat hand;
        cv::Mat(cv::Mat(size, CV_32FC3, cv::Scalar(40, 70, 120)) + noise).convertTo(hand, CV_8UC3);
        const auto covered = measureLight(hand);
        EXPECT_TRUE(looksCovered(covered)) << "spread " << covered.spread;

        cv::Mat scene;
        cv::resize(picture, scene, size);
        EXPECT_FALSE(looksCovered(measureLight(scene)));
    }
}

}  // namespace
}  // namespace spinewise
