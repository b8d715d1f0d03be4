#include "app/CommandLine.hpp"

namespace spinewise {

CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (const auto& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            line.action = Action::help;
            return line;
        }
        if (argument == "--version") {
            line.action = Action::version;
            return line;
        }
        if (argument == "helper") {
            line.startedAtLogin = true;
            continue;
        }
        line.action = Action::usageError;
        line.error = (argument.starts_with('-') ? "unknown option: " : "unexpected argument: ") + argument;
        return line;
    }
    return line;
}

std::string CommandLine::usage() {
    return "Usage: spinewise [--help | --version]\n"
           "\n"
           "Watches your posture through the webcam and tells you when you slouch.\n"
           "Started while it runs, it opens the running program's preferences.\n"
           "\n"
           "  -h, --help   show this help and exit\n"
           "  --version    show the version and exit\n";
}

std::string CommandLine::versionLine(const InfoDictionary& info) {
    return info.string("CFBundleName").value_or("Spinewise") + " " +
           info.string("CFBundleShortVersionString").value_or("unknown");
}

}  // namespace spinewise
