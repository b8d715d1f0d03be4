/*
 * Turns the probe's command line into ProbeOptions and refuses any line that cannot run.
 * parseProbeArguments walks the arguments once, sorting each into the help flag, an option from
 * valueOptions() that consumes the next argument through its parser, an unknown option, or an
 * input file. Each parser throws ProbeUsageError naming the option and the offending text. After
 * the walk, help skips every check, and the remaining checks keep monitor mode and frame probing
 * apart.
 */
#include "probe/ProbeOptions.hpp"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace spinewise {
namespace {

template <typename Number>
Number parseNumber(const std::string& option, const std::string& text) {
    Number value{};
    const auto* end = text.data() + text.size();
    // from_chars must consume the whole text, so "12x" stops at 'x' and is refused. Text out of
    // the type's range, such as "1e400" for a double, fails with an error code.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || text.empty())
        throw ProbeUsageError(option + " expects a number, got \"" + text + "\"");
    return value;
}

double parseEyeLevel(const std::string& text) {
    const auto value = parseNumber<double>("--eye-level", text);
    // from_chars accepts "inf" and "nan" for doubles, and the finiteness test refuses them.
    if (!std::isfinite(value) || value < 0 || value > 1)
        throw ProbeUsageError("--eye-level must lie between 0 and 1, got " + text);
    return value;
}

Size parseTarget(const std::string& text) {
    // The text is split at the first 'x'. For example, "1440x900" gives 1440 and 900. "1440x"
    // leaves an empty height, and "1440x900x2" leaves the height "900x2", and parseNumber refuses
    // both.
    const auto separator = text.find('x');
    if (separator == std::string::npos) throw ProbeUsageError("--target expects WIDTHxHEIGHT, got \"" + text + "\"");
    const auto width = parseNumber<int>("--target", text.substr(0, separator));
    const auto height = parseNumber<int>("--target", text.substr(separator + 1));
    if (width <= 0 || height <= 0) throw ProbeUsageError("--target needs a positive size, got " + text);
    return {static_cast<double>(width), static_cast<double>(height)};
}

FaceDetectorKind parseDetector(const std::string& text) {
    if (const auto kind = faceDetectorKindNamed(text)) return *kind;
    throw ProbeUsageError("--detector must be blazeface or dlib, got \"" + text + "\"");
}

MonitorMode parseMonitorMode(const std::string& text) {
    if (text == "live") return MonitorMode::live;
    if (text == "scheduled") return MonitorMode::scheduled;
    if (text == "manual") return MonitorMode::manual;
    throw ProbeUsageError("--monitor must be live, scheduled or manual, got \"" + text + "\"");
}

TimeInterval parseDuration(const std::string& text) {
    const auto value = parseNumber<double>("--duration", text);
    // Like --eye-level, "inf" and "nan" parse as numbers and are refused here, as are zero and
    // negative values.
    if (!std::isfinite(value) || value <= 0) throw ProbeUsageError("--duration must be a positive number of seconds");
    return value;
}

// The type of minimum picks the parsed type: 0 parses an int for --camera and 1L a long for
// --frames. A negative index such as "-1" parses and is then refused here.
template <typename Number>
Number parseAtLeast(const std::string& option, const std::string& text, Number minimum) {
    const auto value = parseNumber<Number>(option, text);
    if (value < minimum) throw ProbeUsageError(option + " must be at least " + std::to_string(minimum));
    return value;
}

using ValueHandler = std::function<void(ProbeOptions&, const std::string&)>;

// Built once on the first call. Each handler parses its value and stores it, so a repeated option
// keeps its last value.
const std::map<std::string, ValueHandler, std::less<>>& valueOptions() {
    static const std::map<std::string, ValueHandler, std::less<>> options{
        {"--detector", [](ProbeOptions& o, const std::string& v) { o.detector = parseDetector(v); }},
        {"--eye-level", [](ProbeOptions& o, const std::string& v) { o.eyeLevel = parseEyeLevel(v); }},
        {"--target", [](ProbeOptions& o, const std::string& v) { o.target = parseTarget(v); }},
        {"--camera", [](ProbeOptions& o, const std::string& v) { o.cameraIndex = parseAtLeast("--camera", v, 0); }},
        {"--frames", [](ProbeOptions& o, const std::string& v) { o.frameLimit = parseAtLeast("--frames", v, 1L); }},
        {"--monitor", [](ProbeOptions& o, const std::string& v) { o.monitor = parseMonitorMode(v); }},
        {"--device", [](ProbeOptions& o, const std::string& v) { o.deviceUID = v; }},
        {"--duration", [](ProbeOptions& o, const std::string& v) { o.duration = parseDuration(v); }},
    };
    return options;
}

}  // namespace

ProbeOptions parseProbeArguments(std::span<const std::string> arguments) {
    ProbeOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (const auto option = valueOptions().find(argument); option != valueOptions().end()) {
            // An option given as the last argument, such as a trailing "--target", has no value to
            // read.
            if (i + 1 == arguments.size()) throw ProbeUsageError(argument + " needs a value");
            // Advancing i here keeps the value from being read again as an argument, so a value
            // starting with "-" is parsed rather than refused as an unknown option.
            option->second(options, arguments[++i]);
        } else if (argument.starts_with("-")) {
            throw ProbeUsageError("unknown option " + argument);
        } else {
            options.files.push_back(argument);
        }
    }
    // Returning before the checks lets "--help" print the usage even alongside conflicting
    // options.
    if (options.help) return options;
    if (options.monitor) {
        // Monitor mode refuses the probe's frame sources, but still accepts --detector, --target
        // and --eye-level.
        if (options.cameraIndex || !options.files.empty() || options.frameLimit)
            throw ProbeUsageError("--monitor takes its frames from the camera: no files, --camera or --frames");
        return options;
    }
    if (options.deviceUID || options.duration) throw ProbeUsageError("--device and --duration go with --monitor");
    if (options.cameraIndex && !options.files.empty()) throw ProbeUsageError("give files or --camera, not both");
    // Together with the line above, exactly one kind of input is required: files or a camera
    // index.
    if (!options.cameraIndex && options.files.empty())
        throw ProbeUsageError("no input: give image or video files, or --camera INDEX");
    return options;
}

const char* probeUsage() {
    return "usage: spinewise-probe [options] FILE...\n"
           "       spinewise-probe [options] --camera INDEX\n"
           "       spinewise-probe --monitor live|scheduled|manual [--device UID] [--duration SECONDS]\n"
           "                       [--detector D] [--target WxH]\n"
           "Finds the face and both eyes in every frame and prints one JSON line per frame.\n"
           "With --monitor, runs the monitoring engine on a camera (or the clips listed in\n"
           "SPINEWISE_REPLAY_DEVICES) with the saved settings, the mode overridden for this\n"
           "run, and prints its diagnostic lines and one JSON line per confirmed posture,\n"
           "until SIGINT or SIGTERM, or for --duration seconds.\n"
           "  --detector blazeface|dlib   face detector (default blazeface)\n"
           "  --eye-level F               eye-level line, fraction of the target height (default 0.5)\n"
           "  --target WxH                target the image is fitted into (default 1440x900)\n"
           "  --frames N                  at most N frames of each video or camera\n"
           "  --device UID                the camera to monitor with (default: the saved or default one)\n";
}

}  // namespace spinewise
