// A program that changes its settings, lets the autosave delay pass,
// records a posture, says "changed" and waits to be killed. Argument: the home
// folder whose "data" and "config" are its XDG data and configuration homes.
#include "app/Program.hpp"
#include "settings/SettingsAutosave.hpp"
#include "support/CommonTestSupport.hpp"
#include "support/VirtualMainQueue.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

using namespace spinewise;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path home = argv[1];
    auto mainQueue = std::make_shared<VirtualMainQueue>(800'000'000);
    Program program(ProgramParts{
        .mainQueue = mainQueue,
        .mainScreen = std::make_shared<testing::FakeMainScreen>(),
        .alerts = nullptr,
        .settings = SettingsKeeping::userFile,
        .folders = XdgBaseDirectories([&home](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "XDG_DATA_HOME") return (home / "data").string();
            if (std::string_view(name) == "XDG_CONFIG_HOME") return (home / "config").string();
            return std::nullopt;
        }),
        .captureDevices = {},
    });
    auto& preferences = program.preferences();
    preferences.setEyeLevelInPercent(0.25);
    preferences.setScheduleInterval(0);
    mainQueue->advance(SettingsAutosave::kDelay);
    preferences.appendToHistory({Posture::State::poor, 800'000'010});
    std::puts("changed");
    std::fflush(stdout);
    for (;;) ::pause();
}
