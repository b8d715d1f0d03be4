#include "app/CommandLine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spinewise {
namespace {

using Action = CommandLine::Action;

TEST(CommandLineTest, ReadsEachFormOfArguments) {
    const struct {
        std::vector<std::string> arguments;
        Action action;
        bool startedAtLogin;
        std::string error;
    } cases[] = {
        {{}, Action::run, false, ""},
        {{"helper"}, Action::run, true, ""},
        {{"--help"}, Action::help, false, ""},
        {{"-h"}, Action::help, false, ""},
        {{"--version"}, Action::version, false, ""},
        {{"helper", "--version"}, Action::version, true, ""},
        {{"--version", "--bogus"}, Action::version, false, ""},
        {{"--bogus"}, Action::usageError, false, "unknown option: --bogus"},
        {{"-x"}, Action::usageError, false, "unknown option: -x"},
        {{"--helper"}, Action::usageError, false, "unknown option: --helper"},
        {{"Helper"}, Action::usageError, false, "unexpected argument: Helper"},
        {{"helper", "more"}, Action::usageError, true, "unexpected argument: more"},
        {{"--bogus", "--help"}, Action::usageError, false, "unknown option: --bogus"},
    };
    for (const auto& [arguments, action, startedAtLogin, error] : cases) {
        std::string joined;
        for (const auto& argument : arguments) joined += argument + ' ';
        SCOPED_TRACE(joined);

        const auto line = CommandLine::parse(arguments);

        EXPECT_EQ(line.action, action);
        EXPECT_EQ(line.startedAtLogin, startedAtLogin);
        EXPECT_EQ(line.error, error);
    }
}

TEST(CommandLineTest, TheVersionLineNamesTheProgramAndItsShortVersion) {
    const InfoDictionary info({{"CFBundleName", "Spinewise"},
                               {"CFBundleShortVersionString", "2.4.1"},
                               {"com.brightfold.spinewise.GitRevChecksum", "abc123"}});

    EXPECT_EQ(CommandLine::versionLine(info), "Spinewise 2.4.1");
}

}  // namespace
}  // namespace spinewise
