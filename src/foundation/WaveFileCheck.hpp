#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace spinewise {

/// The largest sound file that is decoded: alert sounds last a few seconds.
inline constexpr std::size_t kMaxWaveFileBytes = 8 * 1024 * 1024;

/// Why `bytes` is not a WAVE file that is safe to decode, or nothing when it
/// is: at most kMaxWaveFileBytes; a RIFF/WAVE file whose chunks all lie within
/// it; one "fmt " chunk before the "data" chunk, for PCM (8, 16, 24 or 32 bits),
/// IEEE float (32 bits) or the extensible form of either, with 1 to 8 channels,
/// 1000 to 384000 frames a second and a block alignment of one frame; a
/// "data" chunk that lies within the file.
std::optional<std::string> waveFileProblem(std::string_view bytes);

}  // namespace spinewise
