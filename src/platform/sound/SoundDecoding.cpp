/*
 * Loads the decoder module on the first decodeSound and forwards each call to its entry, so the
 * program still runs without the module and only refuses every sound.
 */
#include "platform/sound/SoundDecoding.hpp"

#include "foundation/ModuleEntry.hpp"

#include <mutex>

namespace spinewise {
namespace {

constexpr const char* kModule = "lib/spinewise/libspinewise_sound_decoder.so";

}  // namespace

SoundDecoding decodeSound(std::string_view bytes, const SampleFormat& format) {
    using Decoder = decltype(&spinewise_decode_sound);
    static std::once_flag once;
    static Decoder decoder = nullptr;
    // call_once looks up the entry at most once, even when first calls race; a failed lookup
    // leaves decoder null for good and is never retried.
    std::call_once(once, [] {
        decoder = reinterpret_cast<Decoder>(moduleEntry(kModule, "spinewise_decode_sound", "sound decoder"));
    });
    if (!decoder) return {std::nullopt, "The sound decoder is missing"};
    SoundDecoding result;
    // The module fills the caller's object in place through the pointer.
    decoder(bytes.data(), bytes.size(), &format, &result);
    return result;
}

}  // namespace spinewise
