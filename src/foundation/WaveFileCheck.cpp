/*
 * Checks a sound file's bytes before decoding. waveFileProblem requires the RIFF/WAVE header, then
 * walks the chunks after it. It hands the body of the first "fmt " chunk to formatProblem and
 * succeeds at the first non-empty "data" chunk that follows a valid format. readWaveFile reads the
 * file under the size cap, runs the same check and reduces every failure to a reason string.
 * littleEndian decodes each header field at its fixed offset.
 */
#include "foundation/WaveFileCheck.hpp"

#include "foundation/FileSystem.hpp"

#include <cstdint>
#include <system_error>

namespace spinewise {
namespace {

// Format tags of the "fmt " chunk's first field. kExtensible means the tag that counts is read
// again from the subformat.
constexpr std::uint32_t kPcm = 1;
constexpr std::uint32_t kFloat = 3;
constexpr std::uint32_t kExtensible = 0xFFFE;
constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kFormatSize = 16;
constexpr std::size_t kExtensibleFormatSize = 40;
// Only the first two bytes at this offset are read, and they are then compared with kPcm and
// kFloat.
constexpr std::size_t kSubformatOffset = 24;
constexpr const char* kTooLarge = "larger than 8 MB";
// Keeps the refusal text in step with the cap: changing the cap alone stops the build.
static_assert(kMaxWaveFileBytes == 8 * 1024 * 1024, "kTooLarge names the cap");

// Reads from the highest byte down. With width 2 and the bytes 0x01 0x00, value goes 0 and then 1.
// Callers keep at + width within bytes, and width at most 4.
std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t index = width; index-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + index]);
    return value;
}

/// Why a "fmt " chunk's body describes no sound that can be decoded.
std::optional<std::string> formatProblem(std::string_view format) {
    // Sixteen bytes cover every field read below, at offsets 0 to 15.
    if (format.size() < kFormatSize) return "the \"fmt \" chunk is too short";
    auto encoding = littleEndian(format, 0, 2);
    const auto channels = littleEndian(format, 2, 2);
    const auto rate = littleEndian(format, 4, 4);
    const auto blockAlign = littleEndian(format, 12, 2);
    const auto bits = littleEndian(format, 14, 2);
    if (encoding == kExtensible) {
        // Forty bytes keep the subformat read at offsets 24 and 25 in range.
        if (format.size() < kExtensibleFormatSize) return "the extensible \"fmt \" chunk is too short";
        encoding = littleEndian(format, kSubformatOffset, 2);
    }
    if (encoding != kPcm && encoding != kFloat) return "the samples are neither PCM nor floating point";
    if (channels < 1 || channels > 8) return std::to_string(channels) + " channels, not 1 to 8";
    if (rate < 1000 || rate > 384000) return std::to_string(rate) + " frames a second, not 1000 to 384000";
    const bool pcmBits = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if ((encoding == kPcm && !pcmBits) || (encoding == kFloat && bits != 32))
        return std::to_string(bits) + " bits per sample";
    // One frame's size: 2 channels of 16 bits need 4, and 1 channel of 24 bits needs 3.
    if (blockAlign != channels * bits / 8) return "a block alignment of " + std::to_string(blockAlign) + " bytes";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> waveFileProblem(std::string_view bytes) {
    // Checked first, so an oversized file gets the same reason from here and from readWaveFile.
    if (bytes.size() > kMaxWaveFileBytes) return kTooLarge;
    // The first 12 bytes are "RIFF", a four-byte size that is not checked, and "WAVE".
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") return "not a WAVE file";
    bool formatSeen = false;
    // The subtraction cannot wrap because at never passes the end while the loop runs. The walk
    // ends once fewer than 8 bytes remain.
    for (std::size_t at = 12; bytes.size() - at >= kChunkHeaderSize;) {
        const auto id = bytes.substr(at, 4);
        const std::size_t size = littleEndian(bytes, at + 4, 4);
        const auto bodyStart = at + kChunkHeaderSize;
        // Compared against the bytes remaining, so bodyStart + size is never formed.
        if (size > bytes.size() - bodyStart)
            return "the \"" + std::string(id) + "\" chunk runs past the end of the file";
        const auto body = bytes.substr(bodyStart, size);
        // The walk ends here, and chunks after the first "data" chunk are never looked at.
        if (id == "data") {
            if (!formatSeen) return "no \"fmt \" chunk before the samples";
            if (body.empty()) return "no samples";
            return std::nullopt;
        }
        if (id == "fmt ") {
            if (formatSeen) return "two \"fmt \" chunks";
            if (auto problem = formatProblem(body)) return problem;
            formatSeen = true;
        }
        // Chunks are padded to an even size; the pad of the last one may be missing.
        at = bodyStart + size + size % 2;
        // Only an odd-sized final chunk without its pad gets here. For example, a 13-byte chunk
        // ending exactly at the end leaves at one byte past it.
        if (at > bytes.size()) break;
    }
    // Also reached when the chunks end, or run short of a header, before any "data" chunk.
    return "no \"data\" chunk";
}

WaveFileRead readWaveFile(const std::filesystem::path& location) {
    std::string bytes;
    try {
        bytes = readFileContents(location, {.maxBytes = kMaxWaveFileBytes, .followsLinks = true});
    } catch (const std::system_error& error) {
        // A read that fails with file_too_large is reported with the same text as the size check.
        if (error.code() == std::errc::file_too_large) return {{}, kTooLarge};
        return {{}, "it cannot be read"};
    }
    if (auto problem = waveFileProblem(bytes)) return {{}, std::move(problem)};
    return {std::move(bytes), std::nullopt};
}

}  // namespace spinewise
