/*
 * Keeps one process-wide record of the main screen, the alert presenter and a lazily built
 * application directory, which the shared stores reach through ProgramEnvironment's static
 * accessors. install replaces the screen and presenter and forgets the directory, so that the next
 * applicationDirectory call builds it again with the new presenter. The user defaults are built
 * anew on every call.
 */
#include "settings/ProgramEnvironment.hpp"

#include "foundation/Fatal.hpp"
#include "settings/XdgBaseDirectories.hpp"

namespace spinewise {
namespace {

struct Installed {
    std::shared_ptr<const MainScreen> mainScreen;
    std::shared_ptr<AlertPresenter> alerts = std::make_shared<LogAlertPresenter>();
    /// One folder for every store, so that it is checked and alerted about once.
    std::optional<ApplicationDirectory> applicationDirectory;
};

Installed& installed() {
    // A function-local static is built on first use, so the log presenter default is in place even
    // when install never runs.
    static Installed value;
    return value;
}

}  // namespace

void ProgramEnvironment::install(std::shared_ptr<const MainScreen> mainScreen, std::shared_ptr<AlertPresenter> alerts) {
    installed().mainScreen = std::move(mainScreen);
    installed().alerts = alerts ? std::move(alerts) : std::make_shared<LogAlertPresenter>();
    // A directory built before this install would still hold the old presenter.
    installed().applicationDirectory.reset();
}

const MainScreen& ProgramEnvironment::mainScreen() {
    if (!installed().mainScreen) fatalError("No main screen installed before the shared stores were used");
    return *installed().mainScreen;
}

ApplicationDirectory ProgramEnvironment::applicationDirectory() {
    auto& directory = installed().applicationDirectory;
    // Built once from the data home; later calls return copies of this one.
    if (!directory) directory.emplace(XdgBaseDirectories::ofProcess().dataHome(), installed().alerts);
    return *directory;
}

UserDefaults ProgramEnvironment::userDefaults() {
    const auto configHome = XdgBaseDirectories::ofProcess().configHome();
    if (!configHome) fatalError("Cannot determine the configuration folder: neither XDG_CONFIG_HOME nor HOME is set");
    return UserDefaults::inConfigHome(*configHome);
}

}  // namespace spinewise
