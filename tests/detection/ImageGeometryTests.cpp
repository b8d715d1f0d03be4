/*
 * Tests conversion between top-left image coordinates and the bottom-left convention of Point and
 * Rect. It also tests SquareCrop, which resamples a square region into a fixed-size crop and
 * returns a mapping back to the image. The crop tests draw a bright 24x24 square, find its
 * centroid in the crop and map that back. The result must land within half a pixel, or 0.3 crop
 * pixels, of where the square was drawn.
 */
#include "detection/ImageCoordinates.hpp"
#include "detection/SquareCrop.hpp"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace spinewise {
namespace {

TEST(ImageCoordinates, FlipsTheVerticalAxisAndPutsRectanglesOnTheirBottomEdge) {
    // In a 100-high image, y = 30 from the top is 70 from the bottom. A rectangle's origin moves
    // to its bottom edge: 100 - (20 + 40) = 40.
    EXPECT_EQ(bottomLeftPoint({10, 30}, 100), (Point{10, 70}));
    EXPECT_EQ(bottomLeftRect({10, 20, 30, 40}, 100), (Rect{10, 40, 30, 40}));
    EXPECT_EQ(topLeftRect(bottomLeftRect({10, 20, 30, 40}, 100), 100), cv::Rect2d(10, 20, 30, 40));
}

TEST(ImageCoordinates, TheEyeWithTheSmallerXIsTheLeftOne) {
    // The eyes arrive as (40, 10) and (15, 12); the one at x = 15 becomes the left eye, and its y
    // flips to 100 - 12 = 88.
    const auto face = faceWithEyes({0, 0, 50, 50}, {40, 10}, {15, 12}, 100);
    EXPECT_EQ(face.leftEyePosition, (Point{15, 88}));
    EXPECT_EQ(face.rightEyePosition, (Point{40, 90}));
    EXPECT_EQ(face.bounds, (Rect{0, 50, 50, 50}));
}

/// A black image with one white 24x24 square whose centre is `spot`.
cv::Mat imageWithSpot(cv::Size size, cv::Point spot) {
    cv::Mat image(size, CV_8UC3, cv::Scalar::all(0));
    cv::rectangle(image, cv::Rect(spot.x - 12, spot.y - 12, 24, 24), cv::Scalar::all(255), cv::FILLED);
    return image;
}

/// The centroid of the light, continuous: pixel (c, r) has its centre at (c + 0.5, r + 0.5).
cv::Point2d brightCentroid(const cv::Mat& bgr) {
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    const auto m = cv::moments(grey);
    // m10/m00 is the brightness-weighted mean column of pixel origins, and adding 0.5 moves it
    // onto pixel centres.
    return {m.m10 / m.m00 + 0.5, m.m01 / m.m00 + 0.5};
}

TEST(SquareCrop, MapsCropPointsBackOntoTheImage) {
    struct Case {
        const char* name;
        cv::Size image;
        cv::Rect2d region;
    };
    const cv::Point spot(700, 300);
    // The first region is 1280 square and starts 280 rows above a 720-high image, leaving 280 rows
    // of padding above and below.
    const Case cases[] = {
        {"whole wide image, letterboxed", {1280, 720}, {0, -280, 1280, 1280}},
        {"region around the spot, fractional", {1280, 720}, {611.3, 197.8, 201.7, 201.7}},
        {"region reaching past the right edge", {760, 720}, {600, 200, 250, 250}},
        {"enlarging a small region", {1280, 720}, {660, 260, 64, 64}},
    };
    SquareCrop crop(128);
    cv::Mat out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mapping = crop.extract(imageWithSpot(c.image, spot), c.region, out);
        ASSERT_TRUE(mapping);
        ASSERT_EQ(out.size(), cv::Size(128, 128));
        const auto back = mapping->toImage(brightCentroid(out));
        // The tolerance scales with the region: a 1280 square puts 10 image pixels in each crop
        // pixel, which allows an error of 3.
        const double pixel = c.region.width / 128;  // one crop pixel in image pixels
        EXPECT_NEAR(back.x, spot.x, std::max(0.5, 0.3 * pixel));
        EXPECT_NEAR(back.y, spot.y, std::max(0.5, 0.3 * pixel));
    }
}

TEST(SquareCrop, OutsideTheImageIsBlackAndARegionMissingItGivesNothing) {
    SquareCrop crop(128);
    cv::Mat out;
    const cv::Mat white(100, 100, CV_8UC3, cv::Scalar::all(255));
    // Each crop pixel covers 200/128 ≈ 1.56 image pixels. Column 10 lies near x = -84, left of the
    // image, and row 100 near y = 157, below it. Row 20, column 100 falls at about (57, 33),
    // inside the image.
    ASSERT_TRUE(crop.extract(white, {-100, 0, 200, 200}, out));
    EXPECT_EQ(out.at<cv::Vec3b>(10, 10), cv::Vec3b(0, 0, 0)) << "left of the image";
    EXPECT_EQ(out.at<cv::Vec3b>(100, 10), cv::Vec3b(0, 0, 0)) << "below the image";
    EXPECT_EQ(out.at<cv::Vec3b>(20, 100), cv::Vec3b(255, 255, 255)) << "inside the image";
    // A region wholly outside the image, or of zero size, yields no mapping.
    EXPECT_FALSE(crop.extract(white, {200, 200, 50, 50}, out));
    EXPECT_FALSE(crop.extract(white, {10, 10, 0, 0}, out));
}

}  // namespace
}  // namespace spinewise
