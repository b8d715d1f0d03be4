/*
 * Reads a sound file under the size cap, turns read failures into SoundDecoding's short problem
 * sentences, and hands the bytes to decodeSound.
 */
#include "platform/sound/SoundFile.hpp"

#include "foundation/FileSystem.hpp"

#include <system_error>

namespace spinewise {

SoundFileBytes readSoundFileBytes(const std::filesystem::path& location) {
    // The refusal below spells out 8 MB, so the build fails until the cap and that text are
    // changed together.
    static_assert(kMaxSoundFileBytes == 8 * 1024 * 1024, "the refusal names the cap");
    try {
        return {readFileContents(location, {.maxBytes = kMaxSoundFileBytes, .followsLinks = true}), {}};
    } catch (const std::system_error& error) {
        // Only an exceeded cap gets its own sentence; every other system_error reads as
        // unreadable, and exceptions of other types propagate.
        if (error.code() == std::errc::file_too_large) return {std::nullopt, "Larger than 8 MB"};
        return {std::nullopt, "It cannot be read"};
    }
}

SoundDecoding readSoundFile(const std::filesystem::path& location, const SampleFormat& format) {
    auto read = readSoundFileBytes(location);
    if (!read.bytes) return {std::nullopt, std::move(read.problem)};
    return decodeSound(*read.bytes, format);
}

}  // namespace spinewise
