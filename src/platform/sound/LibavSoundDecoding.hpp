#pragma once

#include "platform/sound/SoundDecoding.hpp"

namespace spinewise {

/// decodeSound's work, done with libavformat, libavcodec and libswresample.
/// The bytes are read through a custom I/O context over memory: only the
/// Ogg, FLAC, MP3 and WAVE containers are probed, and the demuxers may open
/// nothing else. Decoding stops as soon as more than kMaxSoundSeconds have
/// been decoded; damaged packets are passed over.
SoundDecoding decodeSoundWithLibav(std::string_view bytes, const SampleFormat& format);

}  // namespace spinewise
