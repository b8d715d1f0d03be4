#include "settings/UserDefaults.hpp"

#include "foundation/BundleIdentifier.hpp"
#include "settings/Base64.hpp"
#include "settings/BoundedJson.hpp"
#include "settings/FileSystem.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace spinewise {
namespace {

constexpr std::string_view kBytesMember = "base64";

/// The stored object, or an empty one when the file is missing or is not a JSON object.
nlohmann::json readEntries(const std::filesystem::path& file) {
    try {
        auto json = parseBoundedJson(readFileContents(file));
        if (json.is_object()) return json;
    } catch (const std::exception&) {
        // A missing or damaged defaults file holds no entries.
    }
    return nlohmann::json::object();
}

void writeEntries(const std::filesystem::path& file, const nlohmann::json& entries) {
    if (const auto error = createPrivateDirectories(file.parent_path()))
        throw std::system_error(error, "Cannot create the folder " + file.parent_path().string());
    replaceFileContents(file, entries.dump());
}

}  // namespace

UserDefaults UserDefaults::inConfigHome(const std::filesystem::path& configHome) {
    UserDefaults defaults(configHome / kBundleIdentifier / kFileName);
    removeStaleTemporaryFiles(defaults.file_);
    return defaults;
}

std::optional<std::vector<std::byte>> UserDefaults::data(std::string_view key) const {
    const auto entries = readEntries(file_);
    const auto entry = entries.find(key);
    if (entry == entries.end() || !entry->is_object() || entry->size() != 1) return std::nullopt;
    const auto encoded = entry->find(kBytesMember);
    if (encoded == entry->end() || !encoded->is_string()) return std::nullopt;
    return decodeBase64(encoded->get_ref<const std::string&>());
}

void UserDefaults::setData(std::string_view key, std::span<const std::byte> bytes) const {
    setValue(key, {{kBytesMember, encodeBase64(bytes)}});
}

std::optional<nlohmann::json> UserDefaults::value(std::string_view key) const {
    const auto entries = readEntries(file_);
    const auto entry = entries.find(key);
    if (entry == entries.end()) return std::nullopt;
    return *entry;
}

void UserDefaults::setValue(std::string_view key, const nlohmann::json& value) const {
    auto entries = readEntries(file_);
    entries[std::string(key)] = value;
    writeEntries(file_, entries);
}

std::optional<double> UserDefaults::number(std::string_view key) const {
    const auto entries = readEntries(file_);
    const auto entry = entries.find(key);
    if (entry == entries.end() || !entry->is_number()) return std::nullopt;
    const auto value = entry->get<double>();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

void UserDefaults::setNumber(std::string_view key, double value) const {
    if (!std::isfinite(value)) throw std::invalid_argument("A stored number must be finite");
    auto entries = readEntries(file_);
    entries[std::string(key)] = value;
    writeEntries(file_, entries);
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    const auto entries = readEntries(file_);
    const auto entry = entries.find(key);
    if (entry == entries.end() || !entry->is_string()) return std::nullopt;
    return entry->get<std::string>();
}

void UserDefaults::setString(std::string_view key, std::string_view text) const {
    auto entries = readEntries(file_);
    entries[std::string(key)] = std::string(text);
    writeEntries(file_, entries);
}

void UserDefaults::removeValue(std::string_view key) const {
    auto entries = readEntries(file_);
    const auto entry = entries.find(key);
    if (entry == entries.end()) return;
    entries.erase(entry);
    replaceFileContents(file_, entries.dump());
}

}  // namespace spinewise
