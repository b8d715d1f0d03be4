// Sound files decoded for the alert: every format offered, into each output
// format, the refusals with their reasons, and the bounded reading of files.
#include "platform/sound/SoundFile.hpp"
#include "support/CommonTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace spinewise {
namespace {

using Type = SampleFormat::Type;

std::filesystem::path fixture(const char* name) { return std::filesystem::path(SPINEWISE_SOUND_FIXTURES_DIR) / name; }

std::string fixtureBytes(const char* name) { return testing::readFile(fixture(name)); }

// The integer division counts whole frames only, so a trailing partial frame is dropped.
std::size_t framesOf(const DecodedSound& sound) {
    return sound.samples.size() / static_cast<std::size_t>(sound.format.bytesPerFrame());
}

/// The loudest 16-bit sample: a tone is loud, silence or noise of a broken decoding is not.
int peakOf(const std::string& samples) {
    // Samples are read as native-endian pairs of bytes, and an odd last byte is skipped. Taking
    // abs of an int lets -32768 count as 32768.
    int peak = 0;
    for (std::size_t at = 0; at + 2 <= samples.size(); at += 2) {
        std::int16_t sample = 0;
        std::memcpy(&sample, samples.data() + at, 2);
        peak = std::max(peak, std::abs(int(sample)));
    }
    return peak;
}

TEST(SoundDecoding, EveryFormatOfferedDecodesToTheOutputFormat) {
    // Stereo 16-bit output, so each frame is four bytes and peakOf reads the samples of both
    // channels.
    const SampleFormat output{48000, 2, Type::signed16};
    for (const char* name : {"tone.oga", "tone.opus", "tone.flac", "tone.mp3", "tone.wav"}) {
        SCOPED_TRACE(name);
        const auto decoded = decodeSound(fixtureBytes(name), output);
        ASSERT_TRUE(decoded.sound) << decoded.problem;
        EXPECT_EQ(decoded.sound->format, output);
        // Half a second at 48000 frames a second; codecs add a little padding.
        EXPECT_NEAR(double(framesOf(*decoded.sound)), 24000, 2400);
        EXPECT_GT(peakOf(decoded.sound->samples), 2000) << "the tone, not silence";
    }
}

TEST(SoundDecoding, ConvertsToEachSampleTypeRateAndChannelCount) {
    const std::string flac = fixtureBytes("tone.flac");
    const struct {
        SampleFormat format;
        int bytesPerFrame;
    } outputs[] = {
        {{44100, 1, Type::float32}, 4},
        {{22050, 2, Type::unsigned8}, 2},
        {{96000, 6, Type::signed32}, 24},
    };
    // Bytes per frame are channels times sample size: 1 × 4 for float32, 2 × 1 for unsigned8 and 6
    // × 4 for signed32.
    for (const auto& [format, bytesPerFrame] : outputs) {
        SCOPED_TRACE(format.framesPerSecond);
        const auto decoded = decodeSound(flac, format);
        ASSERT_TRUE(decoded.sound) << decoded.problem;
        EXPECT_EQ(format.bytesPerFrame(), bytesPerFrame);
        EXPECT_EQ(decoded.sound->samples.size() % std::size_t(bytesPerFrame), 0u);
        // The output must still be half a second long, within 5% of the rate, after each rate
        // conversion.
        EXPECT_NEAR(double(framesOf(*decoded.sound)), format.framesPerSecond * 0.5, format.framesPerSecond * 0.05);
    }
}

TEST(SoundDecoding, RefusesWhatIsNoSoundItCanPlaySayingWhy) {
    std::string truncated = fixtureBytes("tone.oga");
    // Sixty bytes keep the start of the Ogg stream but too little to decode.
    truncated.resize(60);
    std::string manyChannels = fixtureBytes("tone.wav");
    // Bytes 22 and 23 of a WAVE header hold the channel count low byte first, so 0x01 and 0x60
    // give 1 + 96 × 256 = 24577.
    manyChannels[22] = '\x01';  // 24577 channels: gigabytes for a decoder that trusted them
    manyChannels[23] = '\x60';
    const struct {
        const char* name;
        std::string bytes;
        std::string problem;
    } cases[] = {
        {"nothing", "", "Not a sound file"},
        {"text", "OggS, a vorbis stream, but only in name", "Not a sound file"},
        {"the start of an Ogg file", truncated, "Not a sound file"},
        {"a playlist naming a local file", "#EXTM3U\n#EXTINF:1,\nfile:///etc/passwd\n", "Not a sound file"},
        {"a WAVE file of 24577 channels", manyChannels, "24577 channels, not 1 to 8"},
        {"eleven seconds", fixtureBytes("eleven-seconds.ogg"), "Longer than 10 seconds"},
    };
    for (const auto& [name, bytes, problem] : cases) {
        SCOPED_TRACE(name);
        // A default output format is enough, since every case must be refused.
        const auto decoded = decodeSound(bytes, {});
        EXPECT_FALSE(decoded.sound);
        EXPECT_EQ(decoded.problem, problem);
    }
}

TEST(SoundDecoding, TheDesktopsOwnSoundsDecode) {
    const std::filesystem::path theme = "/usr/share/sounds/freedesktop/stereo";
    // Sounds refused only for being over ten seconds are tolerated; any other refusal is listed
    // with its reason so the failure names the file.
    if (!std::filesystem::is_directory(theme)) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    std::vector<std::string> refused;
    int decoded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(theme)) {
        const auto sound = readSoundFile(entry.path(), {});
        if (sound.sound) {
            ++decoded;
        } else if (sound.problem != "Longer than 10 seconds") {
            refused.push_back(entry.path().filename().string() + ": " + sound.problem);
        }
    }
    EXPECT_THAT(refused, ::testing::IsEmpty());
    EXPECT_GT(decoded, 20);
    EXPECT_TRUE(readSoundFile(theme / "bell.oga", {}).sound);
}

TEST(SoundFile, IsReadWithTheBoundedReader) {
    testing::TemporaryDirectory folder;
    int made = 0;
    for (const auto& special : testing::specialFiles()) {
        SCOPED_TRACE(special.name);
        const auto path = folder.path() / ("special-" + std::to_string(++made));
        // Each special file is made relative to kMaxSoundFileBytes. Only the sparse file over the
        // limit is refused for its size, and every other kind counts as unreadable.
        special.make(path, kMaxSoundFileBytes);
        const bool tooLarge = special.name == "sparse file over the limit";
        const auto read = readSoundFile(path, {});
        EXPECT_FALSE(read.sound);
        EXPECT_EQ(read.problem, tooLarge ? "Larger than 8 MB" : "It cannot be read");
    }
    EXPECT_EQ(readSoundFile(folder.path() / "missing.oga", {}).problem, "It cannot be read");

    // A link to a sound is followed: the file dialog and the desktop's themes use them.
    std::filesystem::create_symlink(fixture("tone.opus"), folder.path() / "linked.opus");
    EXPECT_TRUE(readSoundFile(folder.path() / "linked.opus", {}).sound);
}

}  // namespace
}  // namespace spinewise
