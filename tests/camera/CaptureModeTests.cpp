/*
 * Tests how the camera layer picks a capture mode from a device's offers, names that mode for the
 * log, and turns raw frames into BGR pictures. chooseCaptureMode is driven by a table of offer
 * lists, each paired with the mode it must pick or with none. FrameDecoder is built for a format
 * and a line length, then fed packed YUYV and planar NV12 bytes. JpegDecoder gets JPEGs made on
 * the fly by OpenCV with their Huffman tables removed, and must shrink them only as far as the
 * requested number of lines allows.
 */
#include "camera/CaptureMode.hpp"
#include "camera/FrameDecoder.hpp"
#include "camera/JpegDecoder.hpp"

#include "support/CommonTestSupport.hpp"
#include "support/MediaFiles.hpp"

#include <linux/videodev2.h>
#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace spinewise::testing {
namespace {

// V4L2 pixel format codes. YUYV and MJPEG are preferred, NV12 is decodable but ranked after them,
// and H.264 must never be chosen.
constexpr std::uint32_t kYuyv = V4L2_PIX_FMT_YUYV;
constexpr std::uint32_t kMjpeg = V4L2_PIX_FMT_MJPEG;
constexpr std::uint32_t kNv12 = V4L2_PIX_FMT_NV12;
constexpr std::uint32_t kH264 = V4L2_PIX_FMT_H264;

// A frame interval of 1/rate seconds, numerator first, so fps(15) is {1, 15}.
constexpr FrameInterval fps(std::uint32_t rate) { return {1, rate}; }

// Read together, the expectations put the line minimum at 480 and the rate limit at 15 fps or a
// little above, below 20. Among sizes that fit, the fewest pixels win, so 640x480 beats 848x480,
// and each mode runs at its fastest rate within the limit.
TEST(CaptureModeChoice, TheSmallestFrameWithEnoughLinesAtTheFastestRateWithinTheLimit) {
    const ModeOffer webcamYuyv480{kYuyv, 640, 480, {fps(30), fps(15), fps(10), fps(5)}};
    const ModeOffer webcamYuyv720{kYuyv, 1280, 720, {fps(10), fps(5)}};
    const ModeOffer webcamMjpeg480{kMjpeg, 640, 480, {fps(30), fps(15)}};
    const ModeOffer webcamMjpeg720{kMjpeg, 1280, 720, {fps(30), fps(15)}};
    const ModeOffer webcamMjpeg1080{kMjpeg, 1920, 1080, {fps(30)}};
    struct Case {
        std::string what;
        std::vector<ModeOffer> offers;
        std::optional<CaptureMode> chosen;
    };
    // In the first case, 1280x720 YUYV fits the rate limit but 640x480 is smaller, so 640x480 wins
    // at 15 fps. The 1001/15000 case works out to about 14.99 fps and fits, while 1001/30000
    // (29.97 fps) does not.
    const std::vector<Case> cases{
        {"a common webcam: YUYV at 480 lines, 15 fps",
         {webcamMjpeg1080, webcamMjpeg720, webcamYuyv720, webcamMjpeg480, webcamYuyv480},
         CaptureMode{kYuyv, 640, 480, fps(15)}},
        {"MJPEG when YUYV is not offered at that size",
         {webcamYuyv720, webcamMjpeg480, webcamMjpeg720},
         CaptureMode{kMjpeg, 640, 480, fps(15)}},
        {"a smaller frame has too few lines",
         {{kYuyv, 320, 240, {fps(15)}}, {kYuyv, 352, 288, {fps(15)}}, webcamYuyv720},
         CaptureMode{kYuyv, 1280, 720, fps(10)}},
        {"a wider frame of the same lines costs more",
         {{kMjpeg, 848, 480, {fps(15)}}, webcamMjpeg480},
         CaptureMode{kMjpeg, 640, 480, fps(15)}},
        {"a size at a rate within the limit beats a smaller one that is too fast",
         {{kMjpeg, 640, 480, {fps(30)}}, {kMjpeg, 800, 600, {fps(20), fps(15)}}},
         CaptureMode{kMjpeg, 800, 600, fps(15)}},
        {"only too fast: the smallest frame at its slowest rate",
         {{kMjpeg, 1280, 720, {fps(30), fps(24)}}, {kMjpeg, 640, 480, {fps(60), fps(30)}}},
         CaptureMode{kMjpeg, 640, 480, fps(30)}},
        {"only too few lines: the largest frame",
         {{kYuyv, 320, 240, {fps(30)}}, {kYuyv, 424, 240, {fps(15)}}, {kYuyv, 352, 288, {fps(30), fps(10)}}},
         CaptureMode{kYuyv, 352, 288, fps(10)}},
        {"a rate like 1001/15000 counts as 15 fps",
         {{kYuyv, 640, 480, {{1001, 30000}, {1001, 15000}}}},
         CaptureMode{kYuyv, 640, 480, {1001, 15000}}},
        {"no rates listed", {{kYuyv, 640, 480, {}}}, CaptureMode{kYuyv, 640, 480, {}}},
        {"YUYV and MJPEG first; another format only without them",
         {{kNv12, 640, 480, {fps(15)}}, {kH264, 640, 480, {fps(15)}}},
         CaptureMode{kNv12, 640, 480, fps(15)}},
        {"formats we cannot decode are never chosen", {{kH264, 640, 480, {fps(15)}}}, std::nullopt},
        {"nothing offered", {}, std::nullopt},
    };
    // All cases share one EXPECT_EQ, so the trace names the case that failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chooseCaptureMode(c.offers), c.chosen);
    }
}

TEST(CaptureModeChoice, DescribesTheModeForTheLog) {
    EXPECT_EQ(describe({kMjpeg, 640, 480, fps(15)}), "MJPG 640x480 at 15 fps");
    // A fractional rate prints with two decimals, a whole rate prints with none, and an empty
    // interval leaves the rate out.
    EXPECT_EQ(describe({kYuyv, 1280, 720, {1001, 30000}}), "YUYV 1280x720 at 29.97 fps");
    EXPECT_EQ(describe({kYuyv, 320, 240, {}}), "YUYV 320x240");
}

/// A YUYV frame of one luma level without colour.
std::vector<std::uint8_t> yuyvFrame(int width, int height, std::uint8_t luma, int padding = 0) {
    std::vector<std::uint8_t> bytes;
    for (int row = 0; row < height; ++row) {
        // Each pixel pair takes four bytes, Y U Y V. Chroma 128 is neutral, so every pixel is grey
        // at the given luma, and an odd last pixel is dropped by width / 2. The padding bytes make
        // each line longer than width * 2.
        for (int pair = 0; pair < width / 2; ++pair) bytes.insert(bytes.end(), {luma, 128, luma, 128});
        bytes.insert(bytes.end(), static_cast<std::size_t>(padding), 0);
    }
    return bytes;
}

// The optional must hold a picture; every caller asserts this first.
cv::Vec3b pixel(const std::optional<cv::Mat>& picture, int row, int column) {
    return picture->at<cv::Vec3b>(row, column);
}

TEST(FrameDecoder, PackedAndPlanarFormatsBecomeBgrPicturesOfTheirOwn) {
    // Video luma runs from 16 (black) to 235 (white).
    auto padded = FrameDecoder::forFormat({{kYuyv, 4, 2, {}}, 12}, 480);
    ASSERT_TRUE(padded);
    // Four pixels at 2 bytes each give 8 bytes, plus 4 bytes of padding, which is the 12-byte line
    // passed to forFormat; two lines make 24 bytes.
    const auto bytes = yuyvFrame(4, 2, 235, 4);
    const auto white = padded->decode(bytes);
    ASSERT_TRUE(white);
    EXPECT_EQ(white->size(), cv::Size(4, 2));
    EXPECT_EQ(white->type(), CV_8UC3);
    // The last pixel of the second line is full white, so the decoder stepped over the first
    // line's padding.
    EXPECT_EQ(pixel(white, 1, 3), cv::Vec3b(255, 255, 255));
    // The decoded pixels must not start at the input bytes.
    EXPECT_NE(static_cast<const void*>(white->data), static_cast<const void*>(bytes.data()));

    // NV12 here is a 4x2 luma plane of 8 bytes with 4-byte lines, then one interleaved U,V pair
    // for each 2x2 block: two blocks add 4 bytes, 12 in all.
    auto nv12 = FrameDecoder::forFormat({{kNv12, 4, 2, {}}, 4}, 480);
    ASSERT_TRUE(nv12);
    // Luma 82 in the four pixels, then the chroma pair (U, V) of their 2x2 block: strong red.
    const std::vector<std::uint8_t> red{82, 82, 82, 82, 82, 82, 82, 82, 90, 240, 90, 240};
    const auto decoded = nv12->decode(red);
    ASSERT_TRUE(decoded);
    const auto bgr = pixel(decoded, 0, 0);
    EXPECT_GT(bgr[2], 200);
    EXPECT_LT(bgr[1], 60);
    EXPECT_LT(bgr[0], 60);

    // One 12-byte line is half of the 24 bytes the format needs, so decode gives nothing.
    EXPECT_FALSE(padded->decode(yuyvFrame(4, 1, 235, 4))) << "a short frame is damaged";
}

TEST(FrameDecoder, RefusesFormatsItCannotReadAndLinesShorterThanTheirPixels) {
    EXPECT_FALSE(FrameDecoder::forFormat({{kH264, 640, 480, {}}, 0}, 480));
    // YUYV needs 2 bytes per pixel, so 640 pixels need at least 1280 bytes per line.
    EXPECT_FALSE(FrameDecoder::forFormat({{kYuyv, 640, 480, {}}, 640}, 480));
    EXPECT_FALSE(FrameDecoder::forFormat({{kYuyv, 0, 0, {}}, 0}, 480));
    // A line length of 0 is accepted for MJPEG.
    EXPECT_TRUE(FrameDecoder::forFormat({{kMjpeg, 640, 480, {}}, 0}, 480));
}

/// A JPEG of a picture whose left half is blue and right half red.
std::vector<std::uint8_t> jpegOf(cv::Size size) {
    // The picture starts all blue in BGR, then its right half is painted red; for an odd width,
    // the rightmost column stays blue.
    cv::Mat picture(size, CV_8UC3, cv::Scalar(255, 0, 0));
    picture(cv::Rect(size.width / 2, 0, size.width / 2, size.height)).setTo(cv::Scalar(0, 0, 255));
    const TemporaryDirectory folder;
    const auto file = folder.path() / "picture.jpg";
    writeJpegFile(file, picture);
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// The JPEG without its Huffman table segments, as many cameras send motion JPEG.
std::vector<std::uint8_t> withoutHuffmanTables(const std::vector<std::uint8_t>& jpeg) {
    // Keeps the two start bytes, then copies marker segments one by one, leaving out 0xC4 ones,
    // until a 0xDA marker or a byte that is not 0xFF. Everything from there on is copied
    // untouched.
    std::vector<std::uint8_t> stripped(jpeg.begin(), jpeg.begin() + 2);
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        // The length is big-endian and counts its own two bytes but not the marker, hence the step
        // of 2 + length. For example, bytes 00 43 give 67, so the segment spans 69 bytes.
        const std::size_t length = jpeg[at + 2] * 256u + jpeg[at + 3];
        if (jpeg[at + 1] != 0xC4) stripped.insert(stripped.end(), jpeg.begin() + at, jpeg.begin() + at + 2 + length);
        at += 2 + length;
    }
    stripped.insert(stripped.end(), jpeg.begin() + at, jpeg.end());
    return stripped;
}

TEST(JpegDecoder, DecodesMotionJpegAtTheSmallestScaleThatKeepsEnoughLines) {
    struct Case {
        cv::Size size;
        std::uint32_t minimumLines;
        cv::Size decoded;
    };
    // 1920x1080 halved has 540 lines and quartered only 270, so it is halved. 1280x960 halved has
    // exactly 480. 1280x720 halved has only 360, so it stays whole. 1280x960 with a 100-line
    // minimum goes to an eighth, 120 lines.
    const std::vector<Case> cases{
        {{1920, 1080}, 480, {960, 540}}, {{1280, 960}, 480, {640, 480}}, {{1280, 720}, 480, {1280, 720}},
        {{640, 480}, 480, {640, 480}},   {{1280, 960}, 100, {160, 120}},
    };
    JpegDecoder decoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " at least " << c.minimumLines);
        const auto jpeg = jpegOf(c.size);
        const auto stripped = withoutHuffmanTables(jpeg);
        // Checks that tables were really removed, so the case truly tests decoding without them.
        ASSERT_LT(stripped.size(), jpeg.size());
        const auto picture = decoder.decode(stripped, c.minimumLines);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), c.decoded);
        // Samples are taken at a quarter and three quarters of the width, away from the colour
        // edge that lossy coding blurs.
        const auto left = pixel(picture, picture->rows / 2, picture->cols / 4);
        const auto right = pixel(picture, picture->rows / 2, 3 * picture->cols / 4);
        EXPECT_GT(left[0], 200);
        EXPECT_LT(left[2], 60);
        EXPECT_GT(right[2], 200);
        EXPECT_LT(right[0], 60);
    }
}

TEST(JpegDecoder, DamagedDataGivesNothingAndTheDecoderGoesOn) {
    JpegDecoder decoder;
    auto jpeg = jpegOf({64, 48});
    const std::vector<std::uint8_t> garbage{0x00, 0x11, 0x22};
    const std::vector<std::uint8_t> headerOnly(jpeg.begin(), jpeg.begin() + 20);
    EXPECT_FALSE(decoder.decode(garbage, 48));
    EXPECT_FALSE(decoder.decode(headerOnly, 48));
    EXPECT_FALSE(decoder.decode({}, 48));
    // A whole JPEG still decodes after three failed inputs, so failures leave the decoder usable.
    EXPECT_TRUE(decoder.decode(jpeg, 48));
}

}  // namespace
}  // namespace spinewise::testing
