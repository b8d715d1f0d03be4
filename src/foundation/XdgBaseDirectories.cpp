/*
 * Finds the XDG base directories through an injected variable lookup: ofProcess reads the real
 * environment, and other callers may supply their own. dataHome and configHome go through resolve.
 * resolve prefers the named variable and otherwise takes a fixed folder under HOME, and either is
 * accepted only when set, non-empty and absolute. dataDirectories builds the search list from
 * dataHome and XDG_DATA_DIRS, and dataFolder probes that list in order.
 */
#include "foundation/XdgBaseDirectories.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace spinewise {

XdgBaseDirectories XdgBaseDirectories::ofProcess() {
    return XdgBaseDirectories([](const char* name) -> std::optional<std::string> {
        // getenv's pointer is copied into a string at once.
        if (const char* value = std::getenv(name)) return value;
        return std::nullopt;
    });
}

std::optional<std::filesystem::path> XdgBaseDirectories::dataHome() const {
    return resolve("XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> XdgBaseDirectories::configHome() const {
    return resolve("XDG_CONFIG_HOME", ".config");
}

std::vector<std::filesystem::path> XdgBaseDirectories::dataDirectories() const {
    std::vector<std::filesystem::path> directories;
    if (auto home = dataHome()) directories.push_back(*home);
    const auto listed = lookup_("XDG_DATA_DIRS").value_or("");
    bool anyListed = false;
    // Using <= visits the entry after the last colon. "/a::b:/c" yields "/a", "", "b" and "/c",
    // and only "/a" and "/c" are kept.
    for (std::size_t start = 0; start <= listed.size();) {
        const auto end = std::min(listed.find(':', start), listed.size());
        const std::filesystem::path entry(listed.substr(start, end - start));
        if (entry.is_absolute()) {
            directories.push_back(entry);
            anyListed = true;
        }
        start = end + 1;
    }
    // The defaults come only when no absolute entry was listed; dataHome stays first either way.
    if (!anyListed) directories.insert(directories.end(), {"/usr/local/share", "/usr/share"});
    return directories;
}

std::optional<std::filesystem::path> XdgBaseDirectories::dataFolder(const std::filesystem::path& relative) const {
    for (const auto& directory : dataDirectories()) {
        std::error_code error;
        // The error_code form makes a missing or unreadable candidate count as "not a folder"
        // instead of throwing.
        if (std::filesystem::is_directory(directory / relative, error)) return directory / relative;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> XdgBaseDirectories::absolutePathIn(const char* variable) const {
    const auto value = lookup_(variable);
    // An empty value is treated like an unset one.
    if (!value || value->empty()) return std::nullopt;
    std::filesystem::path path(*value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> XdgBaseDirectories::resolve(const char* variable,
                                                                 const char* defaultUnderHome) const {
    if (auto path = absolutePathIn(variable)) return path;
    // With XDG_DATA_HOME unset and HOME=/home/u, dataHome gives /home/u/.local/share.
    if (auto home = absolutePathIn("HOME")) return *home / defaultUnderHome;
    return std::nullopt;
}

}  // namespace spinewise
