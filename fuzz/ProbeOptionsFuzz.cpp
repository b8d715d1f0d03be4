// The probe's command line: arguments separated by NUL bytes give options or
// ProbeUsageError, and accepted options are within their documented ranges.
#include "FuzzCheck.hpp"

#include "probe/ProbeOptions.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Starts with one empty argument, so the bytes split at each NUL byte. For example, "a\0b" gives
// {"a", "b"}, an empty input gives {""}, and a trailing NUL adds an empty last argument.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace spinewise;
    std::vector<std::string> arguments(1);
    for (std::size_t index = 0; index < size; ++index) {
        if (data[index] == 0)
            arguments.emplace_back();
        else
            arguments.back().push_back(static_cast<char>(data[index]));
    }
    ProbeOptions options;
    try {
        options = parseProbeArguments(arguments);
    } catch (const ProbeUsageError&) {
        return 0;
    }
    // A help request carries no other options to check, so the ranges below are not required of
    // it.
    if (options.help) return 0;
    fuzz::require(options.eyeLevel >= 0 && options.eyeLevel <= 1, "the eye level is a fraction");
    fuzz::require(options.target.width > 0 && options.target.height > 0, "the target has a size");
    fuzz::require(!options.duration || *options.duration > 0, "a duration is positive");
    // Unless monitoring, exactly one source must be set: a camera index with no files, or files
    // with no camera index. Both or neither breaks the property.
    fuzz::require(options.monitor || options.cameraIndex.has_value() != !options.files.empty(),
                  "frames come from files or a camera");
    return 0;
}
