/*
 * Exports the module's C entry under a fixed name, so the loader can find it, and writes
 * decodeSoundWithLibav's result into the caller's SoundDecoding.
 */
#include "platform/sound/LibavSoundDecoding.hpp"

extern "C" __attribute__((visibility("default"))) void spinewise_decode_sound(const char* bytes, std::size_t size,
                                                                              const spinewise::SampleFormat* format,
                                                                              spinewise::SoundDecoding* result) {
    *result = spinewise::decodeSoundWithLibav({bytes, size}, *format);
}
