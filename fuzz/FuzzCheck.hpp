#pragma once

#include <cstdio>
#include <cstdlib>

namespace spinewise::fuzz {

/// Stops the run, so that the fuzzer keeps the input, when a property of a reader does not hold.
inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "Property does not hold: %s\n", property);
    std::abort();
}

}  // namespace spinewise::fuzz
