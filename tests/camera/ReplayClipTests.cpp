/*
 * Tests replay sources read frame by frame, the image file checks beneath them, and the folder
 * watch. Clips opened with openReplayClip, from a video or an image folder, are driven by a string
 * of read and skip steps. These steps show that skipped frames are passed over, that reading
 * loops, and that a bad picture is an error for that frame only. PNG, JPEG and AVI bytes are
 * patched by hand to announce sizes they do not hold, so the size limit is hit without writing
 * huge pictures. FolderWatch is polled on its descriptor to check that each change is reported and
 * can be drained.
 */
#include "camera/FolderWatch.hpp"
#include "camera/ImageFile.hpp"
#include "camera/ReplayClip.hpp"
#include "support/CameraTestSupport.hpp"
#include "support/MediaFiles.hpp"
#include "support/ReplayFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>

#include <fstream>

namespace spinewise::testing {
namespace {

namespace fs = std::filesystem;

// A CaptureError becomes an exception carrying its description, which fails the calling test with
// that text.
std::unique_ptr<ReplayClip> openedClip(const fs::path& path) {
    auto clip = openReplayClip(path);
    if (auto* error = std::get_if<CaptureError>(&clip)) throw std::runtime_error(error->description);
    return std::move(std::get<std::unique_ptr<ReplayClip>>(clip));
}

/// The numbers of the frames read, -1 for a skip: `steps` is "r" (read) and "s" (skip) in order.
std::vector<int> play(ReplayClip& clip, std::string_view steps) {
    std::vector<int> numbers;
    // Each 'r' adds one entry, -1 when the read yields an error; an 's' adds nothing.
    for (const char step : steps) {
        if (step == 's') {
            clip.skipFrame();
            continue;
        }
        auto frame = clip.nextFrame();
        numbers.push_back(std::holds_alternative<cv::Mat>(frame) ? frameNumber(std::get<cv::Mat>(frame)) : -1);
    }
    return numbers;
}

TEST(ReplayVideoClip, SkippedFramesAreLeftOutAndTheRestReadInOrderAcrossTheLoop) {
    const TemporaryDirectory folder;
    // MPEG-4 builds pictures on earlier ones (and on later ones, for
    // bidirectional pictures): a skipped frame must still reach its decoder.
    for (const auto codec : {VideoCodec::motionJpeg, VideoCodec::mpeg4}) {
        SCOPED_TRACE(codec == VideoCodec::motionJpeg ? "Motion JPEG" : "MPEG-4");
        // Twelve frames at 25 fps, written for each codec into the same path.
        const auto clip = openedClip(writeVideo(folder.path() / "clip.avi", 12, 25, codec));
        EXPECT_DOUBLE_EQ(clip->framesPerSecond(), 25);
        // Frames 0, 3, 4, 10, 11 and around to 0, then 1 and 2 skipped on the way to 3.
        EXPECT_THAT(play(*clip, "rssrrsssssrrrssr"), ::testing::ElementsAre(0, 3, 4, 10, 11, 0, 3));
    }
}

TEST(ReplayVideoClip, AFileThatIsNoVideoDoesNotOpen) {
    const TemporaryDirectory folder;
    const auto notes = folder.path() / "notes.avi";
    // Text behind a video extension must fail to open with cannotOpen, compared as an int code.
    std::ofstream(notes) << "not a video";
    const auto opened = openReplayClip(notes);
    ASSERT_TRUE(std::holds_alternative<CaptureError>(opened));
    EXPECT_EQ(std::get<CaptureError>(opened).code, static_cast<int>(CaptureErrorCode::cannotOpen));
}

TEST(ReplayImageFolder, SkippingPassesOverAFileWithoutReadingIt) {
    const TemporaryDirectory folder;
    const auto frames = writeImageFolder(folder.path() / "frames", 3);
    // Starts like a PNG file, so it is listed, but cannot be decoded.
    std::ofstream(frames / "frame-01.png", std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\n broken";
    const auto clip = openedClip(frames);

    // 'rsrr' reads 0, skips frame-01, reads 2 and wraps to 0. The read after that lands on
    // frame-01 and must fail with readFailed naming the file.
    EXPECT_THAT(play(*clip, "rsrr"), ::testing::ElementsAre(0, 2, 0));
    const auto broken = clip->nextFrame();
    ASSERT_TRUE(std::holds_alternative<CaptureError>(broken));
    EXPECT_EQ(std::get<CaptureError>(broken),
              CaptureError::make(CaptureErrorCode::readFailed,
                                 "Cannot read the image \"" + (frames / "frame-01.png").string() + "\"."));
}

TEST(ImageFile, JpegAndPngFilesAreReadAsBgrPictures) {
    const TemporaryDirectory folder;
    // Blue, green and red quarters over grey: a reader that swaps channels or rows shows here.
    cv::Mat picture(64, 96, CV_8UC3, cv::Scalar(128, 128, 128));
    picture(cv::Rect(0, 0, 48, 32)).setTo(cv::Scalar(255, 0, 0));
    picture(cv::Rect(48, 0, 48, 32)).setTo(cv::Scalar(0, 255, 0));
    picture(cv::Rect(0, 32, 48, 32)).setTo(cv::Scalar(0, 0, 255));
    struct Case {
        const char* name;
        void (*write)(const fs::path&, const cv::Mat&);
        double tolerance;
    };
    // PNG must match exactly; JPEG may differ by up to 24 in any channel.
    for (const auto& c : {Case{"picture.png", writePngFile, 0}, Case{"picture.jpg", writeJpegFile, 24}}) {
        SCOPED_TRACE(c.name);
        const auto file = folder.path() / c.name;
        c.write(file, picture);
        EXPECT_TRUE(looksLikeImageFile(file));
        const auto read = readImageFile(file);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->type(), CV_8UC3);
        ASSERT_EQ(read->size(), picture.size());
        const cv::Rect inner(8, 8, 32, 16);  // away from the edges lossy coding blurs
        // NORM_INF is the largest absolute difference over all pixels and channels. The inner
        // rectangle is shifted into each quarter, and the bottom-right quarter is the grey
        // background.
        for (const auto& offset : {cv::Point(0, 0), cv::Point(48, 0), cv::Point(0, 32), cv::Point(48, 32)})
            EXPECT_LE(cv::norm((*read)(inner + offset), picture(inner + offset), cv::NORM_INF), c.tolerance)
                << "quarter at " << offset;
    }
}

/// `png` announcing a picture of `width` × `height` in its header, its check sum made again.
std::string pngAnnouncing(std::string png, std::uint32_t width, std::uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        // PNG keeps the IHDR width and height big-endian at bytes 16 and 20, after the 8-byte
        // signature and the chunk's length and type. For example, 16000 = 0x3E80 is written as 00
        // 00 3E 80.
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    // This is PNG's CRC-32 with the reflected polynomial 0xEDB88320, computed over the chunk type
    // and its 13 data bytes (bytes 12 to 28). 0U - (crc & 1U) is all ones when the low bit is set
    // and zero otherwise, so the polynomial is applied without a branch.
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t at = 12; at < 29; ++at) {
        crc ^= static_cast<unsigned char>(png[at]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
    crc ^= 0xFFFFFFFF;
    // The check sum is stored big-endian right after the data, at bytes 29 to 32.
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

/// `jpeg` announcing a picture of `width` × `height` in its frame header.
std::string jpegAnnouncing(std::string jpeg, std::uint16_t width, std::uint16_t height) {
    // The first 0xFF 0xC0 segment has two length bytes and one precision byte, then height and
    // width big-endian, hence offsets 5 to 8.
    const auto frame = jpeg.find("\xFF\xC0");
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xFF);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

TEST(ImageFile, WhatIsNoWholeJpegOrPngPictureIsNotRead) {
    const TemporaryDirectory folder;
    const cv::Mat picture(40, 40, CV_8UC3, cv::Scalar(10, 20, 30));
    writePngFile(folder.path() / "whole.png", picture);
    writeJpegFile(folder.path() / "whole.jpg", picture);
    const auto bytesOf = [&](const char* name) {
        std::ifstream in(folder.path() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto png = bytesOf("whole.png");
    const auto jpeg = bytesOf("whole.jpg");
    struct Case {
        const char* name;
        std::string bytes;
        bool looksLikeImage;
        std::optional<OversizedPicture> oversized = std::nullopt;
    };
    // Files that start with a PNG or JPEG signature look like images even when cut short. Only the
    // two bombs and the 3841-wide picture report a size; a width of 0 is refused without one.
    const std::vector<Case> cases{
        {"empty.png", "", false},
        {"notes.jpg", "not a picture", false},
        {"bitmap.bmp", "BM" + std::string(60, '\0'), false},
        {"cut.png", png.substr(0, png.size() / 2), true},
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), true},
        {"signature-only.jpg", jpeg.substr(0, 3), true},
        // A few hundred bytes that would take gigabytes once decoded.
        {"bomb.png", pngAnnouncing(png, 16000, 16000), true, OversizedPicture{16000, 16000}},
        {"bomb.jpg", jpegAnnouncing(jpeg, 16000, 16000), true, OversizedPicture{16000, 16000}},
        {"wider-than-4k.png", pngAnnouncing(png, 3841, 2160), true, OversizedPicture{3841, 2160}},
        {"no-width.png", pngAnnouncing(png, 0, 40), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder.path() / c.name;
        std::ofstream(file, std::ios::binary) << c.bytes;
        EXPECT_EQ(looksLikeImageFile(file), c.looksLikeImage);
        // Set to a non-empty value first, so each case also checks that readImageFile writes the
        // out value, clearing it when nothing is oversized.
        std::optional<OversizedPicture> oversized = OversizedPicture{1, 1};
        EXPECT_EQ(readImageFile(file, &oversized), std::nullopt);
        EXPECT_EQ(oversized, c.oversized);
    }
    // A missing file is neither read nor taken for an image.
    EXPECT_EQ(readImageFile(folder.path() / "missing.png"), std::nullopt);
    EXPECT_FALSE(looksLikeImageFile(folder.path() / "missing.png"));
    const auto specials = specialFiles();
    for (std::size_t index = 0; index < specials.size(); ++index) {
        SCOPED_TRACE(specials[index].name);
        const auto file = folder.path() / ("special-" + std::to_string(index) + ".png");
        // Each maker from specialFiles gets the path and 64 << 20 (67,108,864); whatever it makes
        // must be neither taken for an image nor read.
        specials[index].make(file, std::uintmax_t{64} << 20);
        EXPECT_FALSE(looksLikeImageFile(file));
        EXPECT_EQ(readImageFile(file), std::nullopt);
    }
}

TEST(ImageFile, PicturesUpTo3840By2160AreReadAndLargerOnesRefused) {
    const TemporaryDirectory folder;
    writeJpegFile(folder.path() / "4k.jpg", cv::Mat(2160, 3840, CV_8UC3, cv::Scalar(10, 20, 30)));
    writeJpegFile(folder.path() / "wider.jpg", cv::Mat(2160, 3841, CV_8UC3, cv::Scalar(10, 20, 30)));

    std::optional<OversizedPicture> oversized;
    // value_or gives an empty Mat on failure, so the size comparison fails instead of throwing.
    // 3840x2160 is read and leaves oversized empty.
    EXPECT_EQ(readImageFile(folder.path() / "4k.jpg", &oversized).value_or(cv::Mat()).size(), cv::Size(3840, 2160));
    EXPECT_EQ(oversized, std::nullopt);
    // One column more, 3841, is refused and its size reported.
    EXPECT_EQ(readImageFile(folder.path() / "wider.jpg", &oversized), std::nullopt);
    EXPECT_EQ(oversized, (OversizedPicture{3841, 2160}));
}

/// `avi` (Motion JPEG) announcing pictures of `width` × `height` in its main and stream
/// headers and in every picture's frame header.
std::string aviAnnouncing(std::string avi, std::uint16_t width, std::uint16_t height) {
    // AVI header fields are little-endian, unlike those of PNG and JPEG.
    const auto putLittleEndian = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) avi[at + i] = static_cast<char>(value >> (8 * i));
    };
    const auto main = avi.find("avih");
    // In the avih main header, after its four-character tag and four-byte size, width and height
    // sit at offsets 32 and 36.
    putLittleEndian(main + 8 + 32, width);
    putLittleEndian(main + 8 + 36, height);
    const auto format = avi.find("strf");
    // The strf chunk holds a bitmap info header: its size field first, then width at offset 4 and
    // height at offset 8.
    putLittleEndian(format + 8 + 4, width);
    putLittleEndian(format + 8 + 8, height);
    // Each embedded JPEG is found by 0xFF 0xD8 0xFF and gets the same size in its frame header.
    // The patched tail keeps its length, so replace overwrites it in place and the search position
    // stays valid.
    for (auto picture = avi.find("\xFF\xD8\xFF"); picture != std::string::npos;
         picture = avi.find("\xFF\xD8\xFF", picture + 3)) {
        const auto rest = jpegAnnouncing(avi.substr(picture), width, height);
        avi.replace(picture, rest.size(), rest);
    }
    return avi;
}

TEST(ReplayClip, PicturesLargerThanACamerasAreAFaultThatTellsTheirSize) {
    const TemporaryDirectory folder;
    const auto frames = writeImageFolder(folder.path() / "frames", 3);
    const auto bytesOf = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto second = frames / "frame-01.png";
    const auto announcing = pngAnnouncing(bytesOf(second), 16000, 16000);
    std::ofstream(second, std::ios::binary | std::ios::trunc) << announcing;
    // The expected error is unsupportedFormat, with the size written using the multiplication
    // sign.
    const auto tooLarge = CaptureError::make(CaptureErrorCode::unsupportedFormat, picturesTooLargeText(16000, 16000));
    EXPECT_EQ(tooLarge.description, "The camera's pictures are too large (16000\u00d716000)");

    const auto images = openedClip(frames);
    // Frame 0 reads, the next read hits the patched frame-01 and is refused for its size, and the
    // read after that still gives frame 2.
    EXPECT_THAT(play(*images, "r"), ::testing::ElementsAre(0));
    const auto refused = images->nextFrame();
    ASSERT_TRUE(std::holds_alternative<CaptureError>(refused));
    EXPECT_EQ(std::get<CaptureError>(refused), tooLarge);
    EXPECT_THAT(play(*images, "r"), ::testing::ElementsAre(2));

    // The container announces the size and every picture agrees with it: refused
    // as the file opens, and again when it is opened anew at the end of a loop.
    const auto video = writeVideo(folder.path() / "clip.avi", 2, 10, VideoCodec::motionJpeg);
    // bomb.avi announces 16000x16000 in both headers and in every picture, so opening it fails at
    // once.
    const auto bomb = folder.path() / "bomb.avi";
    const auto bombBytes = aviAnnouncing(bytesOf(video), 16000, 16000);
    std::ofstream(bomb, std::ios::binary) << bombBytes;

    const auto opened = openReplayClip(bomb);
    ASSERT_TRUE(std::holds_alternative<CaptureError>(opened));
    EXPECT_EQ(std::get<CaptureError>(opened), tooLarge);

    const auto clip = openedClip(video);
    // Frames 0 and 1 still come from the clip opened before the copy. The read that wraps around
    // is refused with the same error as opening bomb.avi.
    fs::copy_file(bomb, video, fs::copy_options::overwrite_existing);
    EXPECT_THAT(play(*clip, "rr"), ::testing::ElementsAre(0, 1));
    const auto afterLoop = clip->nextFrame();
    ASSERT_TRUE(std::holds_alternative<CaptureError>(afterLoop));
    EXPECT_EQ(std::get<CaptureError>(afterLoop), tooLarge);
}

/// Whether the watch's descriptor becomes readable within five seconds; drained when it does.
bool tellsOfAChange(FolderWatch& watch) {
    // Any poll result other than one ready descriptor, whether a timeout after five seconds or an
    // error, counts as no change.
    pollfd descriptor{watch.descriptor(), POLLIN, 0};
    if (poll(&descriptor, 1, 5000) != 1) return false;
    // Draining empties the pending events, so the next poll waits for new ones.
    watch.drain();
    return true;
}

bool isQuiet(const FolderWatch& watch) {
    pollfd descriptor{watch.descriptor(), POLLIN, 0};
    // A zero timeout returns at once, and 0 means no event is pending.
    return poll(&descriptor, 1, 0) == 0;
}

TEST(FolderWatch, SeesEntriesComeAndGoAndWaitsForAFolderThatIsNotThereYet) {
    const TemporaryDirectory root;
    // a/b does not exist yet, so the watch has to follow a and then a/b as they appear.
    const auto folder = root.path() / "a/b";
    FolderWatch watch({folder});
    EXPECT_TRUE(isQuiet(watch));

    // Each step is told; drained, the watch is quiet again. Making a folder
    // moves the watch down into it.
    const std::vector<std::pair<std::string, std::function<void()>>> steps{
        {"a made", [&] { fs::create_directory(root.path() / "a"); }},
        {"a/b made", [&] { fs::create_directory(folder); }},
        {"a file in a/b made", [&] { std::ofstream(folder / "clip.avi") << "x"; }},
        {"the file renamed", [&] { fs::rename(folder / "clip.avi", folder / "old.avi"); }},
        {"the file removed", [&] { fs::remove(folder / "old.avi"); }},
        {"a/b removed", [&] { fs::remove(folder); }},
        {"a/b made again", [&] { fs::create_directory(folder); }},
        {"a file in the new a/b made", [&] { std::ofstream(folder / "clip.avi") << "x"; }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        ASSERT_TRUE(tellsOfAChange(watch));
        // The steps come at most in pairs of events (a file is made, then written).
        if (!isQuiet(watch)) {
            ASSERT_TRUE(tellsOfAChange(watch));
        }
        EXPECT_TRUE(isQuiet(watch));
    }
    // A file beside a, outside a/b, must leave the watch quiet.
    std::ofstream(root.path() / "elsewhere.txt") << "x";
    EXPECT_TRUE(isQuiet(watch)) << "a change outside the watched folder";
}

}  // namespace
}  // namespace spinewise::testing
