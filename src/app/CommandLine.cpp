/*
 * Turns the arguments after the program's name into a CommandLine in one pass, letting Qt's own
 * options through, and also holds the help text and the version line. Help, version and
 * check-posture end the scan at once, so later arguments go unchecked. Stats, json, preferences
 * and "helper" set fields and the scan goes on. A Qt option that takes a value also skips the
 * argument after it. Anything else ends the scan with a usage error naming it, and json without
 * stats is refused after the scan.
 */
#include "app/CommandLine.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace spinewise {
namespace {

/// Qt's own options (QGuiApplication, QApplication and the X11 platform),
/// which it reads from the arguments the program hands it. Qt also takes
/// each with two dashes.
constexpr std::array<std::string_view, 16> kQtOptionsWithValue = {
    "-platform",     "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowtitle", "-qwindowicon",        "-session",       "-style",  "-stylesheet",
    "-display",      "-geometry",           "-title",         "-icon",   "-name",
    "-visual"};
// Qt options that stand alone, with no value after them.
constexpr std::array<std::string_view, 5> kQtFlags = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
/// Options Qt takes only as "-option=value".
constexpr std::array<std::string_view, 3> kQtOptionsJoined = {"-style=", "-stylesheet=", "-qmljsdebugger="};

/// The option as Qt reads it: "--style" is "-style".
std::string_view qtSpelling(std::string_view argument) {
    // Only one dash is removed: "--style" becomes "-style", while "---style" becomes "--style",
    // which matches nothing.
    if (argument.starts_with("--")) argument.remove_prefix(1);
    return argument;
}

// An exact match, so "-style=Fusion" is not found here; isJoinedQtOption catches it instead.
bool isOneOf(std::string_view option, const auto& options) {
    return std::ranges::find(options, option) != options.end();
}

bool isJoinedQtOption(std::string_view option) {
    // A prefix match: "-style=Fusion", and "--style=Fusion" after qtSpelling, both pass.
    return std::ranges::any_of(kQtOptionsJoined, [&](std::string_view prefix) { return option.starts_with(prefix); });
}

}  // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (auto next = arguments.begin(); next != arguments.end(); ++next) {
        const std::string& argument = *next;
        // Returns at once, so "--help --bogus" gives help rather than a usage error.
        if (argument == "--help" || argument == "-h") {
            line.action = Action::help;
            return line;
        }
        if (argument == "--version") {
            line.action = Action::version;
            return line;
        }
        if (argument == "--check-posture") {
            line.action = Action::checkPosture;
            return line;
        }
        // The scan continues, so a later --help, --version or --check-posture replaces this
        // action.
        if (argument == "--stats") {
            line.action = Action::stats;
            continue;
        }
        if (argument == "--json") {
            line.json = true;
            continue;
        }
        if (argument == "--preferences") {
            line.showPreferences = true;
            continue;
        }
        // A bare word with no dashes, as the launcher passes it at login.
        if (argument == "helper") {
            line.startedAtLogin = true;
            continue;
        }
        const std::string_view qtOption = qtSpelling(argument);
        if (isOneOf(qtOption, kQtFlags) || isJoinedQtOption(qtOption)) continue;
        if (isOneOf(qtOption, kQtOptionsWithValue)) {
            // Advancing next here lets the loop's own step move past the value. In "-style Fusion
            // --stats", Fusion is the value and --stats is read next, while "-platform" as the
            // last argument is an error.
            if (++next == arguments.end()) {
                line.action = Action::usageError;
                line.error = "option " + argument + " needs a value";
                return line;
            }
            continue;
        }
        line.action = Action::usageError;
        // For example, "--bogus" gives "unknown option: --bogus" and "extra" gives "unexpected
        // argument: extra".
        line.error = (argument.starts_with('-') ? "unknown option: " : "unexpected argument: ") + argument;
        return line;
    }
    // Checked after the loop, so order does not matter and "--json --stats" is accepted. Early
    // returns skip this check, so "--json --help" gives help.
    if (line.json && line.action != Action::stats) {
        line.action = Action::usageError;
        line.error = "--json goes with --stats";
    }
    return line;
}

std::string CommandLine::usage() {
    return "Usage: spinewise [--preferences | --check-posture | --stats [--json] | --help | --version]\n"
           "\n"
           "Watches your posture through the webcam and tells you when you slouch.\n"
           "Started while it runs, it opens the running program's preferences.\n"
           "\n"
           "  --preferences     open the preferences window, of the running program if\n"
           "                    there is one\n"
           "  --check-posture   ask the running program to check your posture now, and\n"
           "                    exit; bind it to a key in your desktop's shortcut settings.\n"
           "                    Exits with status 1 when Spinewise is not running\n"
           "  --stats           print today's good-posture share and watched time, and\n"
           "                    those of the last 7 days, from the history; works while\n"
           "                    Spinewise runs and never changes its files\n"
           "  --json            with --stats: print them as one JSON object with the keys\n"
           "                    \"today\" and \"days\" (each day: \"date\", \"goodPercent\",\n"
           "                    \"watchedSeconds\"), for status bars\n"
           "  -h, --help        show this help and exit\n"
           "  --version         show the version and exit\n"
           "\n"
           "Qt's own options, such as -style NAME, -platform NAME, -reverse, -stylesheet\n"
           "FILE and -widgetcount, are passed to Qt.\n";
}

std::string CommandLine::versionLine(const InfoDictionary& info) {
    // Missing keys fall back to defaults: with no version key the line is "<name> unknown", and
    // with neither key it is "Spinewise unknown".
    return info.string("CFBundleName").value_or("Spinewise") + " " +
           info.string("CFBundleShortVersionString").value_or("unknown");
}

}  // namespace spinewise
