/*
 * Checks CommandLine::parse against tables of argument lists, each row giving the action, the
 * flags and the error text expected, and checks versionLine against an info dictionary. The rows
 * fix how the order of arguments matters. --help wins over a later --check-posture. A bad option
 * after --version or --check-posture is ignored, but one before --help turns the whole line into a
 * usage error. Flags read before an error, such as showPreferences or startedAtLogin, stay set in
 * the result. Qt's own options are skipped whether their values follow as a separate argument or
 * after '=', and a missing value is reported.
 */
#include "app/CommandLine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spinewise {
namespace {

using Action = CommandLine::Action;

// Each row is one argument list with the action, the two flags and the error text parse must give;
// an empty error means none was reported.
TEST(CommandLineTest, ReadsEachFormOfArguments) {
    const struct {
        std::vector<std::string> arguments;
        Action action;
        bool startedAtLogin;
        bool showPreferences;
        std::string error;
    } cases[] = {
        {{}, Action::run, false, false, ""},
        {{"helper"}, Action::run, true, false, ""},
        {{"--preferences"}, Action::run, false, true, ""},
        {{"--check-posture"}, Action::checkPosture, false, false, ""},
        {{"--check-posture", "--bogus"}, Action::checkPosture, false, false, ""},
        {{"--preferences", "--check-posture"}, Action::checkPosture, false, true, ""},
        {{"--help", "--check-posture"}, Action::help, false, false, ""},
        {{"--preferences", "--bogus"}, Action::usageError, false, true, "unknown option: --bogus"},
        {{"--help"}, Action::help, false, false, ""},
        {{"-h"}, Action::help, false, false, ""},
        {{"--version"}, Action::version, false, false, ""},
        {{"helper", "--version"}, Action::version, true, false, ""},
        {{"--version", "--bogus"}, Action::version, false, false, ""},
        {{"--bogus"}, Action::usageError, false, false, "unknown option: --bogus"},
        {{"-x"}, Action::usageError, false, false, "unknown option: -x"},
        {{"--helper"}, Action::usageError, false, false, "unknown option: --helper"},
        {{"Helper"}, Action::usageError, false, false, "unexpected argument: Helper"},
        {{"helper", "more"}, Action::usageError, true, false, "unexpected argument: more"},
        {{"--bogus", "--help"}, Action::usageError, false, false, "unknown option: --bogus"},
        // Qt's own options and their values are left to Qt.
        {{"-style", "Fusion"}, Action::run, false, false, ""},
        {{"--style", "Fusion"}, Action::run, false, false, ""},
        {{"-style=Fusion"}, Action::run, false, false, ""},
        {{"-platform", "xcb", "--preferences"}, Action::run, false, true, ""},
        {{"-reverse", "-widgetcount", "helper"}, Action::run, true, false, ""},
        {{"-stylesheet", "look.qss"}, Action::run, false, false, ""},
        {{"-stylesheet=look.qss", "-qwindowgeometry", "640x480+0+0"}, Action::run, false, false, ""},
        {{"-display", ":1", "-name", "spine", "-session", "abc_1"}, Action::run, false, false, ""},
        {{"-platform", "offscreen", "--check-posture"}, Action::checkPosture, false, false, ""},
        {{"-name", "helper"}, Action::run, false, false, ""},
        {{"-style"}, Action::usageError, false, false, "option -style needs a value"},
        {{"--preferences", "--platform"}, Action::usageError, false, true, "option --platform needs a value"},
        {{"-styles", "Fusion"}, Action::usageError, false, false, "unknown option: -styles"},
        {{"-style", "Fusion", "Fusion"}, Action::usageError, false, false, "unexpected argument: Fusion"},
        {{"-reverse=yes"}, Action::usageError, false, false, "unknown option: -reverse=yes"},
        {{"---style", "Fusion"}, Action::usageError, false, false, "unknown option: ---style"},
    };
    // Structured bindings name each row's columns in the order the table declares them.
    for (const auto& [arguments, action, startedAtLogin, showPreferences, error] : cases) {
        std::string joined;
        // Every argument is followed by one space, so a failing row is named in the trace; the
        // empty list gives an empty trace.
        for (const auto& argument : arguments) joined += argument + ' ';
        SCOPED_TRACE(joined);

        const auto line = CommandLine::parse(arguments);

        EXPECT_EQ(line.action, action);
        EXPECT_EQ(line.startedAtLogin, startedAtLogin);
        EXPECT_EQ(line.showPreferences, showPreferences);
        EXPECT_EQ(line.error, error);
    }
}

// --json is accepted on either side of --stats. Alone or with another action it is a usage error,
// though the json flag still reads true. An unknown option after --stats is an error, while --help
// after --stats wins.
TEST(CommandLineTest, JsonGoesOnlyWithStats) {
    const struct {
        std::vector<std::string> arguments;
        Action action;
        bool json;
        std::string error;
    } cases[] = {
        {{"--stats"}, Action::stats, false, ""},
        {{"--stats", "--json"}, Action::stats, true, ""},
        {{"--json", "--stats"}, Action::stats, true, ""},
        {{"--json"}, Action::usageError, true, "--json goes with --stats"},
        {{"--preferences", "--json"}, Action::usageError, true, "--json goes with --stats"},
        {{"--stats", "--bogus"}, Action::usageError, false, "unknown option: --bogus"},
        {{"--stats", "--help"}, Action::help, false, ""},
    };
    for (const auto& [arguments, action, json, error] : cases) {
        // Only the first argument labels the trace, so rows that start alike, such as the four
        // beginning with --stats, share a label; front() needs every row to have at least one
        // argument, which each row here has.
        SCOPED_TRACE(arguments.front());
        const auto line = CommandLine::parse(arguments);
        EXPECT_EQ(line.action, action);
        EXPECT_EQ(line.json, json);
        EXPECT_EQ(line.error, error);
    }
}

// The line is CFBundleName and CFBundleShortVersionString joined by one space; the revision
// checksum is present in the dictionary but left out of the line.
TEST(CommandLineTest, TheVersionLineNamesTheProgramAndItsShortVersion) {
    const InfoDictionary info({{"CFBundleName", "Spinewise"},
                               {"CFBundleShortVersionString", "2.4.1"},
                               {"com.brightfold.spinewise.GitRevChecksum", "abc123"}});

    EXPECT_EQ(CommandLine::versionLine(info), "Spinewise 2.4.1");
}

}  // namespace
}  // namespace spinewise
