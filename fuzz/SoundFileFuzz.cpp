// The sound decoder: any bytes give a sound of at most ten seconds in the
// output format, or a reason, without reading outside them or opening anything else.
#include "FuzzCheck.hpp"

#include "platform/sound/LibavSoundDecoding.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const spinewise::SampleFormat output{8000, 1, spinewise::SampleFormat::Type::signed16};
    const auto decoded = spinewise::decodeSoundWithLibav({reinterpret_cast<const char*>(data), size}, output);
    spinewise::fuzz::require(decoded.sound.has_value() != !decoded.problem.empty(), "a sound, or why not");
    if (!decoded.sound) return 0;
    const auto& samples = decoded.sound->samples;
    spinewise::fuzz::require(!samples.empty() && samples.size() % 2 == 0, "whole frames of the output format");
    // Ten seconds, and what the resampler's filter holds back at the end.
    spinewise::fuzz::require(samples.size() <= (10 * 8000 + 1024) * 2, "at most ten seconds");
    return 0;
}
