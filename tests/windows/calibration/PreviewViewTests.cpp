/*
 * Tests the calibration preview widget and the previewPicture function that feeds it.
 * previewPicture turns a BGR frame into an RGB32 image fitted to an area, optionally tinted. The
 * widget paints that image centred between black bars. While a face is set it draws a yellow
 * overlay, and it can show a no-face caption. It reports resizes and mouse levels as signals. The
 * fixture sizes the view first and then gives it the picture previewPicture fitted to that size,
 * so the view tests also rely on the fitting.
 */
#include "windows/calibration/PreviewView.hpp"

#include "windows/calibration/PreviewPicture.hpp"

#include "support/CalibrationTestSupport.hpp"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace spinewise {
namespace {

using testing::bgrFrame;
using testing::isHudYellow;
using testing::testPhoto;
using testing::yellowPixels;
using testing::yellowPixelsInRow;

/// A 400x300 preview showing Grace Hopper's portrait (512x600): fitted to
/// 256x300, with black bars 72 wide on either side.
class PreviewViewTest : public ::testing::Test {
protected:
    PreviewViewTest() {
        view.resize(400, 300);
        view.setPicture(fitted);
        view.setEyeLevel(0.5);
    }

    // Renders offscreen into an ARGB32 image of the view's size, so the tests can compare exact
    // pixels without showing the widget.
    QImage rendered() {
        QImage image(view.size(), QImage::Format_ARGB32);
        view.render(&image);
        return image;
    }

    // Bottom-left coordinates: the face from y 100 to 220, the eyes at 190.
    const DetectedFace face{Rect{150, 100, 100, 120}, Point{175, 190}, Point{225, 190}};
    const QImage photo = testPhoto("grace_hopper.jpg");
    // Members initialise in declaration order, so photo exists before fitted is built, and fitted
    // before the constructor body passes it to view.
    const QImage fitted = previewPicture(bgrFrame(photo), QSize(400, 300), nullptr);
    PreviewView view;
};

TEST_F(PreviewViewTest, ShowsThePictureAspectFitBetweenBlackBars) {
    // 512x600 into 400x300 is limited by height: scale 0.5 gives 256x300, leaving (400-256)/2 = 72
    // black columns each side, picture at columns 72 to 327.
    ASSERT_EQ(fitted.size(), QSize(256, 300));
    const QImage image = rendered();

    for (const int x : {0, 71, 328, 399}) EXPECT_EQ(image.pixel(x, 150), qRgb(0, 0, 0)) << x;
    EXPECT_EQ(image.copy(72, 0, 256, 300), fitted.convertToFormat(QImage::Format_ARGB32));
}

TEST_F(PreviewViewTest, PaintsThePictureAsItIsNeitherScaledNorRecoloured) {
    // One-pixel stripes of two colours: any scaling or smoothing would blend
    // them, any recolouring change them.
    QImage stripes(200, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x) stripes.setPixel(x, y, (x + y) % 2 ? qRgb(200, 40, 90) : qRgb(10, 220, 30));
    view.setPicture(stripes);

    const QImage image = rendered();

    // A 200-wide picture centred in 400 starts at column (400-200)/2 = 100 and ends at 299, so
    // columns 99 and 300 are the first bar pixels.
    EXPECT_EQ(image.copy(100, 0, 200, 300), stripes.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(image.pixel(99, 150), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(300, 150), qRgb(0, 0, 0));
}

TEST_F(PreviewViewTest, AResizeAsksForAPictureOfTheNewSize) {
    view.show();  // a hidden widget hears of its size only as it shows
    QSignalSpy resized(&view, &PreviewView::resized);
    view.resize(500, 320);
    // One resize must emit exactly one signal, carrying the new size.
    ASSERT_EQ(resized.count(), 1);
    EXPECT_EQ(resized[0][0].toSize(), QSize(500, 320));
}

TEST(PreviewPictureTest, ScalesTheFrameOnceToItsFittedSizeCloseToQtsSmoothScaling) {
    const QImage photo = testPhoto("grace_hopper.jpg");  // 512x600
    const struct {
        QSize area;
        QSize fitted;
    } cases[] = {
        {{400, 300}, {256, 300}},      // bars left and right
        {{256, 600}, {256, 300}},      // bars above and below
        {{1024, 1200}, {1024, 1200}},  // enlarged
        {{512, 600}, {512, 600}},      // as it is
    };
    for (const auto& [area, size] : cases) {
        SCOPED_TRACE(::testing::PrintToString(area.width()) + "x" + ::testing::PrintToString(area.height()));
        const QImage picture = previewPicture(bgrFrame(photo), area, nullptr);
        ASSERT_EQ(picture.size(), size);
        EXPECT_EQ(picture.format(), QImage::Format_RGB32);
        // The reference is Qt's smooth scaling of the original photo straight to the expected
        // size.
        const QImage reference = photo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double difference = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = picture.pixel(x, y);
                const QRgb b = reference.pixel(x, y);
                difference +=
                    std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        // The sum of absolute channel differences over 3 channels per pixel gives the mean
        // difference per channel, which must stay under 2 of 255.
        EXPECT_LT(difference / (3.0 * size.width() * size.height()), 2.0) << "mean difference per channel";
    }
}

TEST(PreviewPictureTest, SwapsBlueAndRedTintsWhenAskedAndIsNullForNothingToShow) {
    // A CV_8UC3 Scalar lists blue first, so red is 30, and the RGB pixel must read 30, 20, 10.
    const cv::Mat frame(2, 3, CV_8UC3, cv::Scalar(10, 20, 30));  // blue, green, red
    const QImage plain = previewPicture(frame, QSize(3, 2), nullptr);
    EXPECT_EQ(plain.pixel(2, 1), qRgb(30, 20, 10));

    const MonochromeTint tint(MonochromeFilter{Color{1, 0, 0, 1}, 0.8});
    // The tinted picture must equal the plain picture passed through the same tint.
    EXPECT_EQ(previewPicture(frame, QSize(3, 2), &tint), tint.tinted(plain));

    // An empty area or an empty frame both give a null image rather than a picture.
    EXPECT_TRUE(previewPicture(frame, QSize(0, 0), nullptr).isNull());
    EXPECT_TRUE(previewPicture(cv::Mat(), QSize(3, 2), nullptr).isNull());
}

TEST_F(PreviewViewTest, DrawsTheHudOnlyWhileAFaceIsSeen) {
    EXPECT_EQ(yellowPixels(rendered()), 0) << "no face: no rectangle, no circles, no eye-level line";

    view.setDetectedFace(face);
    const QImage image = rendered();

    // The solid line across the whole width at half the height.
    EXPECT_EQ(yellowPixelsInRow(image, 150), 400);
    // The face rectangle's left edge (rows 80 to 200 from the top) is dashed:
    // yellow along part of it, the picture between the dashes.
    int yellowOnEdge = 0;
    // The face spans bottom-left y 100 to 220, so top-down rows 80 to 200. Skipping two rows at
    // each end avoids the top and bottom edges and leaves 116 rows. A dashed edge should be yellow
    // on between a quarter and three quarters of them.
    for (int y = 82; y < 198; ++y) yellowOnEdge += isHudYellow(image.pixel(150, y)) ? 1 : 0;
    EXPECT_GT(yellowOnEdge, 116 / 4);
    EXPECT_LT(yellowOnEdge, 116 * 3 / 4);
    // Each eye's circle, radius 10: yellow on the circle, not at the centre.
    for (const int eyeX : {175, 225}) {
        int yellowOnCircle = 0;
        // The eyes sit at bottom-left y 190, which is row 300-190 = 110. Scanning 11 rows either
        // side crosses the radius-10 circle.
        for (int dy = -11; dy <= 11; ++dy) yellowOnCircle += isHudYellow(image.pixel(eyeX, 110 + dy)) ? 1 : 0;
        EXPECT_GT(yellowOnCircle, 0) << eyeX;
        EXPECT_FALSE(isHudYellow(image.pixel(eyeX, 110))) << eyeX;
    }

    view.setDetectedFace(std::nullopt);
    EXPECT_EQ(yellowPixels(rendered()), 0);
}

TEST_F(PreviewViewTest, TheEyeLevelLineFollowsTheLevel) {
    view.setDetectedFace(face);
    view.setEyeLevel(0.8);

    const QImage image = rendered();

    // Level 0.8 of 300 from the bottom is 240, which is top-down row 60.
    EXPECT_EQ(yellowPixelsInRow(image, 300 - 240), 400);
    // The old line at half height must be gone, so that row is no longer yellow across its full
    // width.
    EXPECT_LT(yellowPixelsInRow(image, 150), 400);
}

TEST_F(PreviewViewTest, ShowsTheNoFaceTextInBlackOutlinedInWhiteAcrossTheMiddle) {
    view.setNoFaceTextVisible(true);
    const QImage image = rendered();
    view.setNoFaceTextVisible(false);
    const QImage hidden = rendered();

    int changedInMiddle = 0;
    int changedElsewhere = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            // Each pixel is compared between renders with and without the caption. Every change
            // must fall in rows 121 to 179.
            if (image.pixel(x, y) == hidden.pixel(x, y)) continue;
            (y > 120 && y < 180 ? changedInMiddle : changedElsewhere) += 1;
        }
    EXPECT_GT(changedInMiddle, 1000);
    EXPECT_EQ(changedElsewhere, 0);
    // Black glyphs outlined in white, over the picture.
    bool black = false;
    bool white = false;
    for (int y = 120; y < 180; ++y)
        for (int x = 72; x < 328; ++x) {
            // A pixel counts as black only where it was not black before, so the bars cannot
            // count. The scan stays on the picture, columns 72 to 327.
            black = black || (image.pixel(x, y) == qRgb(0, 0, 0) && hidden.pixel(x, y) != qRgb(0, 0, 0));
            white = white || (image.pixel(x, y) == qRgb(255, 255, 255) && hidden.pixel(x, y) != qRgb(255, 255, 255));
        }
    EXPECT_TRUE(white);
    EXPECT_TRUE(black);
}

TEST_F(PreviewViewTest, ReportsPressAndDragAsAFractionOfTheHeightFromTheBottom) {
    QSignalSpy levels(&view, &PreviewView::pointerLevelChanged);

    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 240));
    QTest::mouseMove(&view, QPoint(210, 30));
    QTest::mouseMove(&view, QPoint(210, -60));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(210, -60));
    QTest::mouseMove(&view, QPoint(210, 150));  // no button held: not a drag

    // Levels are (300 - y) / 300: y 240 gives 0.2, y 30 gives 0.9, and y -60 gives 1.2. This shows
    // the level is not clamped to 0..1. The release and the button-less move add nothing, so there
    // are three signals.
    ASSERT_EQ(levels.count(), 3);
    EXPECT_DOUBLE_EQ(levels[0][0].toDouble(), 0.2);
    EXPECT_DOUBLE_EQ(levels[1][0].toDouble(), 0.9);
    EXPECT_DOUBLE_EQ(levels[2][0].toDouble(), 1.2);
}

}  // namespace
}  // namespace spinewise
