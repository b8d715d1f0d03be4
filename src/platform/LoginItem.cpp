/*
 * Writes and removes the XDG autostart entry that runs the launcher at login. setEnabled() picks
 * writeEntry() or removeEntry() and wraps a failure text in a LoginItemError. writeEntry() checks,
 * in order, for a known autostart folder, an absolute launcher path and an executable regular
 * file, before it creates the folder and replaces the entry. The launcher's path is escaped twice:
 * first quoted as an Exec argument, then escaped as a desktop-entry string value.
 */
#include "platform/LoginItem.hpp"

#include "foundation/FileSystem.hpp"
#include "foundation/XdgBaseDirectories.hpp"

#include <unistd.h>

#include <string_view>
#include <system_error>

namespace spinewise {
namespace {

constexpr const char* kUnknownConfigurationFolder =
    "the user's configuration folder is unknown (neither XDG_CONFIG_HOME nor HOME is usable)";

/// Characters for which an Exec argument must be quoted.
constexpr std::string_view kReservedCharacters = " \t\n\"'\\><~|&;$*?#()`";

/// One Exec argument: quoted when it holds a reserved character, with ", `, $
/// and \ escaped inside the quotes; "%" doubled, as field codes start with it.
std::string execArgument(std::string_view argument) {
    // The decision covers the whole argument: "/usr/bin/a" stays bare, while "/opt/my app/a" is
    // quoted because of its space.
    const bool quote = argument.find_first_of(kReservedCharacters) != std::string_view::npos;
    std::string text;
    for (const char c : argument) {
        // Doubled whether or not the argument is quoted.
        if (c == '%') {
            text += "%%";
        } else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            text += '\\';
            text += c;
        } else {
            text += c;
        }
    }
    return quote ? '"' + text + '"' : text;
}

/// A string value of a desktop entry: backslashes doubled, control characters escaped.
std::string entryValue(std::string_view value) {
    std::string text;
    for (const char c : value) {
        switch (c) {
        case '\\': text += "\\\\"; break;
        case '\n': text += "\\n"; break;
        case '\t': text += "\\t"; break;
        case '\r': text += "\\r"; break;
        default: text += c;
        }
    }
    return text;
}

}  // namespace

LoginItem::LoginItem(std::string bundleIdentifier, std::optional<std::filesystem::path> autostartDirectory,
                     std::filesystem::path launcher)
    : bundleIdentifier_(std::move(bundleIdentifier)), autostartDirectory_(std::move(autostartDirectory)),
      launcher_(std::move(launcher)) {}

LoginItem LoginItem::forProgram() {
    std::optional<std::filesystem::path> autostart;
    // When no configuration home is known, entryPath() is none and both enabling and disabling
    // fail with kUnknownConfigurationFolder.
    if (const auto configHome = XdgBaseDirectories::ofProcess().configHome()) autostart = *configHome / "autostart";
    std::error_code ignored;
    // A failed read leaves an empty path, and launcherPathForProgram() then returns an empty path,
    // which writeEntry() reports as unknown because it is not absolute.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ignored);
    return LoginItem(std::string(kLauncherIdentifier), std::move(autostart), launcherPathForProgram(program));
}

std::optional<std::filesystem::path> LoginItem::entryPath() const {
    if (!autostartDirectory_) return std::nullopt;
    return *autostartDirectory_ / (bundleIdentifier_ + ".desktop");
}

std::optional<LoginItemError> LoginItem::setEnabled(bool enabled) const {
    const auto failure = enabled ? writeEntry() : removeEntry();
    if (!failure) return std::nullopt;
    // For instance, the identifier, 500, "Failed to enable login item." and the text from
    // writeEntry().
    return LoginItemError{bundleIdentifier_, kFailureCode,
                          std::string("Failed to ") + (enabled ? "enable" : "disable") + " login item.", *failure};
}

std::string LoginItem::desktopEntry(const std::filesystem::path& launcher) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Spinewise Launcher\n"
           "Comment=Starts Spinewise at login unless it already runs\n"
           "Exec=" +
           entryValue(execArgument(launcher.string())) +
           "\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::optional<std::string> LoginItem::writeEntry() const {
    const auto path = entryPath();
    if (!path) return kUnknownConfigurationFolder;
    if (!launcher_.is_absolute()) return "the launcher's path is unknown";
    if (const auto problem = launcherProblem()) return *problem;
    if (const auto error = createPrivateDirectories(*autostartDirectory_))
        return autostartDirectory_->string() + ": " + error.message();
    try {
        // replaceFileContents() reports failure by throwing std::system_error, and its message
        // becomes the reason.
        replaceFileContents(*path, desktopEntry(launcher_));
    } catch (const std::system_error& error) {
        return error.what();
    }
    return std::nullopt;
}

std::optional<std::string> LoginItem::launcherProblem() const {
    std::error_code error;
    const auto status = std::filesystem::status(launcher_, error);
    if (error) return launcher_.string() + ": " + error.message();
    if (!std::filesystem::is_regular_file(status)) return launcher_.string() + ": not a file";
    // access() with X_OK checks execute permission for the process's real user.
    if (::access(launcher_.c_str(), X_OK) != 0) return launcher_.string() + ": not executable";
    return std::nullopt;
}

std::optional<std::string> LoginItem::removeEntry() const {
    const auto path = entryPath();
    if (!path) return kUnknownConfigurationFolder;
    std::error_code error;
    std::filesystem::remove(*path, error);
    // A missing entry already means disabled, so that error counts as success.
    if (error && error != std::errc::no_such_file_or_directory) return path->string() + ": " + error.message();
    return std::nullopt;
}

std::filesystem::path launcherPathForProgram(const std::filesystem::path& program) {
    // "/usr/bin/spinewise" gives "/usr/libexec/spinewise/spinewise-launcher".
    if (program.empty()) return {};
    return program.parent_path().parent_path() / "libexec" / "spinewise" / "spinewise-launcher";
}

}  // namespace spinewise
