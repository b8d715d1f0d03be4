#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace spinewise {

/// The largest sound file that is read: alert sounds last a few seconds.
inline constexpr std::size_t kMaxSoundFileBytes = 8 * 1024 * 1024;
/// The longest sound that is decoded, in seconds.
inline constexpr double kMaxSoundSeconds = 10;

/// How decoded samples are laid out: interleaved frames in the machine's byte order.
struct SampleFormat {
    enum class Type { unsigned8, signed16, signed32, float32 };

    int framesPerSecond = 48000;
    int channels = 2;
    Type type = Type::signed16;

    int bytesPerFrame() const { return channels * (type == Type::unsigned8 ? 1 : type == Type::signed16 ? 2 : 4); }

    friend bool operator==(const SampleFormat&, const SampleFormat&) = default;
};

/// The samples of a sound, in `format`.
struct DecodedSound {
    SampleFormat format;
    std::string samples;
};

/// A decoded sound, or why there is none ("Not a sound file", "Longer than
/// 10 seconds", ...: a sentence without its full stop).
struct SoundDecoding {
    std::optional<DecodedSound> sound;
    std::string problem;
};

/// Decodes the bytes of a sound file (Ogg Vorbis, Opus, FLAC, MP3 or WAVE)
/// into `format`, from memory. The decoder (FFmpeg's libraries) lives in a
/// module loaded at the first call; without it every sound is refused.
SoundDecoding decodeSound(std::string_view bytes, const SampleFormat& format);

}  // namespace spinewise

/// The module's entry: decodeSound's work, into `result`.
extern "C" void spinewise_decode_sound(const char* bytes, std::size_t size, const spinewise::SampleFormat* format,
                                       spinewise::SoundDecoding* result);
