// The sound file check: any bytes give an answer without reading outside them.
#include "FuzzCheck.hpp"

#include "foundation/WaveFileCheck.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto problem = spinewise::waveFileProblem({reinterpret_cast<const char*>(data), size});
    spinewise::fuzz::require(!problem || !problem->empty(), "a refusal says why");
    return 0;
}
