#pragma once

#include "app/Program.hpp"
#include "platform/QtMainQueue.hpp"
#include "platform/QtMainScreen.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace spinewise {

/// A program on the Qt main thread whose home is `home`, settings kept in
/// memory, with the given capture devices.
inline ProgramParts benchProgramParts(const std::filesystem::path& home, CaptureDevices captureDevices) {
    return {
        .mainQueue = std::make_shared<QtMainQueue>(),
        .mainScreen = std::make_shared<QtMainScreen>(),
        .alerts = std::make_shared<LogAlertPresenter>(),
        .settings = SettingsKeeping::inMemory,
        .folders = XdgBaseDirectories([home](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "HOME") return home.string();
            return std::nullopt;
        }),
        .captureDevices = std::move(captureDevices),
    };
}

}  // namespace spinewise
