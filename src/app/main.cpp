// The tray program. The command line is read before anything else: --help,
// --version and --check-posture need neither the display nor the settings, and
// --stats only reads the settings file. A
// second start for the same user asks the running program to show its
// preferences and ends; started by the launcher at login ("helper"), it ends at
// once, quietly. In a Wayland session Qt runs through XWayland unless the user
// chose its platform.
#include "app/AppDelegate.hpp"
#include "app/CommandLine.hpp"
#include "app/StartUp.hpp"
#include "app/StatisticsCommand.hpp"
#include "foundation/ResourceBundle.hpp"
#include "platform/ApplicationBusService.hpp"
#include "platform/MainLoopStallLog.hpp"
#include "platform/QtPlatformChoice.hpp"
#include "platform/posix/SingleInstanceLock.hpp"
#include "windows/ProgramIcon.hpp"

#include <QApplication>
#include <QCoreApplication>

#include <opencv2/core/utility.hpp>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

/// Prints the figures of the user's history; the exit status.
int printStatistics(bool json) {
    const auto settingsFile = spinewise::userSettingsFile();
    if (!settingsFile) {
        std::fputs("spinewise: neither XDG_DATA_HOME nor HOME is set\n", stderr);
        return 1;
    }
    const spinewise::SystemLocalCalendar calendar;
    const auto output =
        spinewise::statisticsOfSettingsFile(*settingsFile, json, calendar, spinewise::systemClock().now());
    std::fputs(output.out.c_str(), stdout);
    std::fputs(output.err.c_str(), stderr);
    return output.status;
}

/// Prints what --help, --version, --stats or a wrong argument ask for; the exit status,
/// or none when the program is to run.
std::optional<int> answerWithoutRunning(const spinewise::CommandLine& line) {
    using Action = spinewise::CommandLine::Action;
    switch (line.action) {
    case Action::help: std::fputs(spinewise::CommandLine::usage().c_str(), stdout); return 0;
    case Action::version:
        std::puts(spinewise::CommandLine::versionLine(spinewise::InfoDictionary::main()).c_str());
        return 0;
    case Action::usageError:
        std::fprintf(stderr, "spinewise: %s\nTry 'spinewise --help' for more information.\n", line.error.c_str());
        return 2;
    case Action::stats: return printStatistics(line.json);
    case Action::run:
    case Action::checkPosture: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const auto line = spinewise::CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto status = answerWithoutRunning(line)) return *status;

    if (line.action == spinewise::CommandLine::Action::checkPosture) {
        // Only the session bus: neither the display, the camera nor the settings.
        QCoreApplication application(argc, argv);
        if (const auto failure = spinewise::ApplicationBusService::askToCheckPosture()) {
            std::fprintf(stderr, "spinewise: %s\n", failure->c_str());
            return 1;
        }
        return 0;
    }

    std::optional<spinewise::SingleInstanceLock> instanceLock;
    try {
        instanceLock = spinewise::SingleInstanceLock::acquire();
    } catch (const spinewise::InstanceLockUnavailable& unavailable) {
        std::fprintf(stderr, "spinewise: %s\n", unavailable.what());
        return 1;
    }
    if (!instanceLock) {
        const auto plan = spinewise::planStartUp({.anotherInstanceRuns = true, .startedAtLogin = line.startedAtLogin});
        if (plan.route == spinewise::StartUpRoute::endQuietly) return 0;
        // The session bus needs an application object, not the display.
        QCoreApplication application(argc, argv);
        return spinewise::ApplicationBusService::askToShowPreferences() ? 0 : 1;
    }

    spinewise::chooseQtPlatform();
    QApplication application(argc, argv);
    QApplication::setApplicationName("Spinewise");
    QApplication::setOrganizationDomain("brightfold.com");
    QApplication::setDesktopFileName("com.brightfold.spinewise");
    // Every window shows it, dialogs included.
    QApplication::setWindowIcon(spinewise::programIcon(spinewise::ResourceBundle::main()));
    QApplication::setQuitOnLastWindowClosed(false);
    // One detection at a time on one core keeps the program light.
    cv::setNumThreads(1);
    // Off unless a benchmark asks for it.
    const auto stallLog = spinewise::MainLoopStallLog::fromEnvironment();

    spinewise::AppDelegate delegate(
        {.preferencesRequested = line.showPreferences, .startedAtLogin = line.startedAtLogin});
    delegate.start();
    const int status = QApplication::exec();
    // The settings were saved as the event loop ended. The camera's threads
    // may still be finishing a frame: end the process here rather than tear
    // down, under them, the objects and libraries they use.
    std::fflush(nullptr);
    std::_Exit(status);
}
