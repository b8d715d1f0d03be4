#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace spinewise {

/// The largest sound file that is decoded: alert sounds last a few seconds.
inline constexpr std::size_t kMaxWaveFileBytes = 8 * 1024 * 1024;

/// Why `bytes` is not a WAVE file that is safe to decode, or nothing when it
/// is: at most kMaxWaveFileBytes (8 MB); a RIFF/WAVE file whose chunks all lie within
/// it; one "fmt " chunk before the "data" chunk, for PCM (8, 16, 24 or 32 bits),
/// IEEE float (32 bits) or the extensible form of either, with 1 to 8 channels,
/// 1000 to 384000 frames a second and a block alignment of one frame; a
/// "data" chunk that lies within the file.
std::optional<std::string> waveFileProblem(std::string_view bytes);

/// A sound file read for decoding: its bytes, or why it cannot be used.
struct WaveFileRead {
    /// The whole file; empty when there is a problem.
    std::string bytes;
    /// "it cannot be read" (not a readable regular file), "larger than 8 MB"
    /// (seen before reading), or waveFileProblem's reason.
    std::optional<std::string> problem;
};

/// Reads the file at `location` when it is a WAVE file that is safe to
/// decode; a file over the size cap is refused without being read.
WaveFileRead readWaveFile(const std::filesystem::path& location);

}  // namespace spinewise
