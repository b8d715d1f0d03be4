#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace spinewise::fuzz {

/// Stops the run, so that the fuzzer keeps the input, when a property of a reader does not hold.
inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "Property does not hold: %s\n", property);
    std::abort();
}

/// A file named `name` in a private folder, made once a run, of a memory-backed file system when
/// there is one: the writes flush.
inline std::filesystem::path privateFile(const char* name) {
    static const std::filesystem::path folder = [] {
        const auto base = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                    : std::filesystem::temp_directory_path();
        std::string made = (base / "spinewise-fuzz-XXXXXX").string();
        require(::mkdtemp(made.data()) != nullptr, "a temporary folder can be made");
        return std::filesystem::path(made);
    }();
    return folder / name;
}

}  // namespace spinewise::fuzz
