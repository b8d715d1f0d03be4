#pragma once

#include "foundation/InfoDictionary.hpp"

#include <string>
#include <vector>

namespace spinewise {

/// What the program's arguments ask for.
struct CommandLine {
    enum class Action {
        /// Run the tray program, or hand over to the one that runs.
        run,
        /// Print the usage and end with status 0.
        help,
        /// Print the name and version and end with status 0.
        version,
        /// Ask the running program to check posture and end with status 0;
        /// end with status 1, saying why, when no program answers.
        checkPosture,
        /// Print today's and the last seven days' figures from the settings
        /// file, which is only read, and end with status 0; 1 when the file
        /// cannot be read.
        stats,
        /// Say what is wrong on the error stream and end with status 2.
        usageError,
    };

    Action action = Action::run;
    /// Started by the launcher at login ("helper"): a second start then ends
    /// quietly instead of opening the running program's preferences.
    bool startedAtLogin = false;
    /// "--preferences": the preferences window opens, in the running program
    /// or, when none runs, in this one as it starts.
    bool showPreferences = false;
    /// "--json" with "--stats": the figures as one JSON object.
    bool json = false;
    /// The usage error, for usageError.
    std::string error;

    /// Reads the arguments after the program's name. Qt's own options
    /// (-style NAME, -platform NAME, -reverse, -widgetcount, ...) and their
    /// values are let through for Qt, which reads them from the same
    /// arguments; one that lacks its value is a usage error.
    static CommandLine parse(const std::vector<std::string>& arguments);

    /// The text --help prints.
    static std::string usage();
    /// The line --version prints: "<name> <version>".
    static std::string versionLine(const InfoDictionary& info);
};

}  // namespace spinewise
