#pragma once

#include "platform/sound/SoundDecoding.hpp"

#include <filesystem>

namespace spinewise {

/// The bytes of a sound file, read with the bounded reader: at most
/// kMaxSoundFileBytes, a regular file (a link to one is followed), read
/// without waiting. Nothing and why when it cannot be read.
struct SoundFileBytes {
    std::optional<std::string> bytes;
    /// "It cannot be read" or "Larger than 8 MB" when there are no bytes.
    std::string problem;
};

SoundFileBytes readSoundFileBytes(const std::filesystem::path& location);

/// readSoundFileBytes, then decodeSound into `format`.
SoundDecoding readSoundFile(const std::filesystem::path& location, const SampleFormat& format);

}  // namespace spinewise
