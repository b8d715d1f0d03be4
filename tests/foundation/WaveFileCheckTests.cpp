// The check a sound file passes before it is decoded.
#include "foundation/WaveFileCheck.hpp"
#include "support/CommonTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

namespace spinewise::testing {
namespace {

using ::testing::Optional;

// Emits the low width bytes of value, least significant first; littleEndian(0x1234, 2) gives 0x34
// then 0x12.
std::string littleEndian(std::uint32_t value, std::size_t width) {
    std::string bytes;
    for (std::size_t index = 0; index < width; ++index, value >>= 8) bytes += static_cast<char>(value & 0xFF);
    return bytes;
}

// Builds a RIFF chunk: id, body size in 4 bytes, body, and a zero pad byte when the size is odd.
// The size field leaves out the pad, so "LIST" with "odd" has size 3 and takes 12 bytes.
std::string chunk(std::string_view id, std::string_view body) {
    return std::string(id) + littleEndian(static_cast<std::uint32_t>(body.size()), 4) + std::string(body) +
           (body.size() % 2 ? std::string(1, '\0') : "");
}

// Format chunk fields; the defaults give one 16-bit channel at 8000 frames a second.
struct Format {
    std::uint32_t encoding = 1;
    std::uint32_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint32_t bits = 16;
    std::uint32_t blockAlign = 0;  ///< 0: one frame

    std::string body() const {
        // With blockAlign 0 the alignment is one frame, channels * bits / 8; 2 channels of 24 bits
        // give 6. The byte rate is rate times this alignment, so an overridden blockAlign changes
        // it too.
        const auto align = blockAlign ? blockAlign : channels * bits / 8;
        // Sixteen bytes in all, the size of the plain form; ShortFormat cuts this to 14.
        return littleEndian(encoding, 2) + littleEndian(channels, 2) + littleEndian(rate, 4) +
               littleEndian(rate * align, 4) + littleEndian(align, 2) + littleEndian(bits, 2);
    }
    /// The extensible form, its subformat GUID starting with `encoding`.
    std::string extensibleBody() const {
        // The plain body is written with encoding 0xFFFE. The extension size 22 counts what
        // follows it: valid bits (2), a zero channel mask (4) and the 16-byte subformat, 40 bytes
        // in all.
        return Format{.encoding = 0xFFFE, .channels = channels, .rate = rate, .bits = bits, .blockAlign = blockAlign}
                   .body() +
               littleEndian(22, 2) + littleEndian(bits, 2) + littleEndian(0, 4) + littleEndian(encoding, 2) +
               std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
};

// The RIFF size counts "WAVE" and every chunk. With the plain format chunk first, the header, "fmt
// " chunk and data header take 44 bytes, which is why cases cut files at 44 + n.
std::string wave(const std::vector<std::string>& chunks) {
    std::string body = "WAVE";
    for (const auto& part : chunks) body += part;
    return "RIFF" + littleEndian(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// Filler bytes for a data chunk; only the count matters to these tests.
std::string samples(std::size_t count) { return std::string(count, '\x01'); }

// SPINEWISE_RESOURCE_DIR is set by the build.
std::string basso() { return readFile(std::filesystem::path(SPINEWISE_RESOURCE_DIR) / "sounds" / "Basso.wav"); }

TEST(WaveFileCheck, AcceptsTheSoundsThatCanBePlayed) {
    // Besides the range limits (8 channels at 384000, 1000 frames a second) the list includes 3
    // data bytes against 2-byte frames, chunks before and after the required ones, and a file cut
    // at 44 + 5 that drops only the odd data chunk's pad byte.
    const std::vector<std::string> playable = {
        basso(),
        wave({chunk("fmt ", Format{}.body()), chunk("data", samples(4))}),
        wave({chunk("fmt ", Format{.channels = 8, .rate = 384000, .bits = 24}.body()), chunk("data", samples(24))}),
        wave({chunk("fmt ", Format{.channels = 2, .rate = 1000, .bits = 8}.body()), chunk("data", samples(3))}),
        wave({chunk("fmt ", Format{.encoding = 3, .channels = 2, .rate = 48000, .bits = 32}.body()),
              chunk("data", samples(16))}),
        wave({chunk("fmt ", Format{.channels = 2, .rate = 44100, .bits = 32}.extensibleBody()),
              chunk("data", samples(16))}),
        wave({chunk("LIST", "odd"), chunk("fmt ", Format{}.body()), chunk("data", samples(6)), chunk("id3 ", "x")}),
        wave({chunk("fmt ", Format{}.body()), chunk("data", samples(5))}).substr(0, 44 + 5),
    };
    // The first 48 bytes of a refused file appear in the failure message.
    for (const auto& file : playable) EXPECT_EQ(waveFileProblem(file), std::nullopt) << file.substr(0, 48);
}

// name labels the generated test, bytes is the whole file, problem the exact reason expected.
struct Unplayable {
    const char* name;
    std::string bytes;
    const char* problem;
};

class UnplayableWave : public ::testing::TestWithParam<Unplayable> {};

TEST_P(UnplayableWave, IsRefusedWithTheReason) {
    EXPECT_THAT(waveFileProblem(GetParam().bytes), Optional(std::string(GetParam().problem)));
}

// Eight sample bytes for cases whose fault lies elsewhere.
const std::string kData = chunk("data", samples(8));

// Each case keeps all but one field valid. blockAlign 2 is pinned where channels or bits would
// otherwise change the alignment. The raw "LIST" header claims 0xFFFFFFFF bytes, so the chunks
// after it are counted as its body. Cutting at 44 + 4 keeps half of the 8 samples. The last lambda
// names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Files, UnplayableWave,
    ::testing::Values(
        Unplayable{"Empty", "", "not a WAVE file"}, Unplayable{"Mp3", "ID3\x03 an mp3 file", "not a WAVE file"},
        // 102 bytes that made the decoder claim gigabytes on every alert.
        Unplayable{"ClaimsManyChannels",
                   wave({chunk("fmt ", Format{.channels = 24577, .blockAlign = 2}.body()), chunk("data", samples(58))}),
                   "24577 channels, not 1 to 8"},
        Unplayable{"NoChannels", wave({chunk("fmt ", Format{.channels = 0, .blockAlign = 2}.body()), kData}),
                   "0 channels, not 1 to 8"},
        Unplayable{"NineChannels", wave({chunk("fmt ", Format{.channels = 9}.body()), kData}),
                   "9 channels, not 1 to 8"},
        Unplayable{"RateZero", wave({chunk("fmt ", Format{.rate = 0}.body()), kData}),
                   "0 frames a second, not 1000 to 384000"},
        Unplayable{"RateTooHigh", wave({chunk("fmt ", Format{.rate = 4'000'000}.body()), kData}),
                   "4000000 frames a second, not 1000 to 384000"},
        Unplayable{"TwelveBits", wave({chunk("fmt ", Format{.bits = 12, .blockAlign = 2}.body()), kData}),
                   "12 bits per sample"},
        Unplayable{"HalfFloat", wave({chunk("fmt ", Format{.encoding = 3, .bits = 16}.body()), kData}),
                   "16 bits per sample"},
        Unplayable{"Adpcm", wave({chunk("fmt ", Format{.encoding = 2}.body()), kData}),
                   "the samples are neither PCM nor floating point"},
        Unplayable{"BlockAlignOfTwoFrames", wave({chunk("fmt ", Format{.blockAlign = 4}.body()), kData}),
                   "a block alignment of 4 bytes"},
        Unplayable{"ShortFormat", wave({chunk("fmt ", Format{}.body().substr(0, 14)), kData}),
                   "the \"fmt \" chunk is too short"},
        Unplayable{"ShortExtensibleFormat", wave({chunk("fmt ", Format{.encoding = 0xFFFE}.body()), kData}),
                   "the extensible \"fmt \" chunk is too short"},
        Unplayable{"TruncatedSamples", wave({chunk("fmt ", Format{}.body()), kData}).substr(0, 44 + 4),
                   "the \"data\" chunk runs past the end of the file"},
        Unplayable{"ChunkClaimingFourGigabytes",
                   wave({"LIST" + littleEndian(0xFFFFFFFF, 4), chunk("fmt ", Format{}.body()), kData}),
                   "the \"LIST\" chunk runs past the end of the file"},
        Unplayable{"SamplesBeforeTheFormat", wave({kData, chunk("fmt ", Format{}.body())}),
                   "no \"fmt \" chunk before the samples"},
        Unplayable{"TwoFormats", wave({chunk("fmt ", Format{}.body()), chunk("fmt ", Format{}.body()), kData}),
                   "two \"fmt \" chunks"},
        Unplayable{"NoSamples", wave({chunk("fmt ", Format{}.body()), chunk("data", "")}), "no samples"},
        Unplayable{"NoDataChunk", wave({chunk("fmt ", Format{}.body())}), "no \"data\" chunk"},
        Unplayable{"Oversized", wave({chunk("fmt ", Format{}.body()), chunk("data", samples(kMaxWaveFileBytes))}),
                   "larger than 8 MB"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ReadWaveFile, GivesTheBytesOfAPlayableFileAndElseTheReason) {
    TemporaryDirectory folder;
    // Writes bytes to a file in the temporary folder and returns its path.
    const auto file = [&](const char* name, const std::string& bytes) {
        const auto path = folder.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    const auto playable = wave({chunk("fmt ", Format{}.body()), chunk("data", samples(4))});
    // Sparse, so only a read would cost the 9 MB: the size is refused before that.
    const auto huge = file("Huge.wav", playable);
    // The 48 playable bytes stay at the start, so only the size can cause the refusal.
    std::filesystem::resize_file(huge, 9 * 1024 * 1024);
    // A folder named like a sound file is read and fails; Gone.wav is never created.
    std::filesystem::create_directory(folder.path() / "Folder.wav");

    const struct {
        std::filesystem::path path;
        std::optional<std::string> problem;
    } cases[] = {
        {file("Ping.wav", playable), std::nullopt},
        {file("Song.ogg", "OggS, a vorbis stream"), "not a WAVE file"},
        {huge, "larger than 8 MB"},
        {folder.path() / "Folder.wav", "it cannot be read"},
        {folder.path() / "Gone.wav", "it cannot be read"},
    };
    for (const auto& [path, problem] : cases) {
        SCOPED_TRACE(path.filename().string());
        const auto read = readWaveFile(path);
        EXPECT_EQ(read.problem, problem);
        // A refused file yields empty bytes; a playable one yields its whole content.
        EXPECT_EQ(read.bytes, problem ? "" : playable);
    }
}

}  // namespace
}  // namespace spinewise::testing
