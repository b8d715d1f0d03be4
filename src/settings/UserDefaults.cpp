/*
 * Keeps a key-value store in one JSON object file, read lazily and cached in a Cache that every
 * copy of a UserDefaults shares. Each public accessor takes the cache mutex, then entries()
 * compares the file's stat identity with the one remembered and reads the file again only when
 * they differ. A change copies the cached object, alters the copy and passes it to write(), which
 * replaces the file and only then stores the copy and the new identity. A failed write therefore
 * leaves the cache as it was.
 */
#include "settings/UserDefaults.hpp"

#include "foundation/BundleIdentifier.hpp"
#include "foundation/FileSystem.hpp"
#include "foundation/Log.hpp"
#include "settings/Base64.hpp"
#include "settings/BoundedJson.hpp"
#include "settings/UnreadableFile.hpp"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cmath>
#include <mutex>
#include <stdexcept>
#include <tuple>

namespace spinewise {
namespace {

constexpr std::string_view kBytesMember = "base64";

/// What tells one file from another at the same path: a save renames a new file over it.
using FileIdentity = std::tuple<dev_t, ino_t, off_t, time_t, long>;

/// The identity of the file at `path`; nothing when there is none.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
    // lstat describes the path itself, so a symlink is identified by the link, not its target.
    // Size and nanosecond modification time are part of the identity so that a rewrite in place
    // that keeps the inode still counts as another file.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

}  // namespace

struct UserDefaults::Cache {
    std::mutex mutex;
    // Needed beside identity: before the first read and after reading a missing file the identity
    // is nothing in both cases, and only this flag tells them apart.
    bool read = false;
    /// Of the file the entries were read from or written to; nothing when there was none.
    std::optional<FileIdentity> identity;
    nlohmann::json entries = nlohmann::json::object();
};

UserDefaults::UserDefaults(std::filesystem::path file, const Clock& clock)
    : file_(std::move(file)), clock_(&clock), cache_(std::make_shared<Cache>()) {}

UserDefaults UserDefaults::inConfigHome(const std::filesystem::path& configHome) {
    UserDefaults defaults(configHome / kBundleIdentifier / kFileName);
    removeStaleTemporaryFiles(defaults.file_);
    return defaults;
}

const nlohmann::json& UserDefaults::entries(Cache& cache) const {
    const auto identity = identityOf(file_);
    // Example: once a missing file has been read, read is true and both identities are nothing, so
    // the empty object comes back without reading the disk.
    if (cache.read && identity == cache.identity) return cache.entries;
    cache.read = true;
    cache.identity = identity;
    cache.entries = nlohmann::json::object();
    if (!identity) return cache.entries;
    try {
        auto json = parseBoundedJson(readFileContents(file_, {.maxBytes = kMaxFileBytes}));
        if (!json.is_object()) throw std::runtime_error("it is not a JSON object");
        cache.entries = std::move(json);
        return cache.entries;
    } catch (const std::system_error& error) {
        // A file deleted between the stat and the read counts as missing: empty entries, nothing
        // logged, nothing moved aside.
        if (isMissingFile(error)) return cache.entries;
        logLine(error.what());
    } catch (const std::exception& error) {
        logLine("Cannot decode " + file_.string() + ": " + error.what());
    }
    // Kept aside, the file is not lost to the next change.
    keepUnreadableFileAside(file_, "user defaults file", clock_->now());
    // After the file is moved aside, this records the path's new identity, so the next call
    // returns the empty entries instead of trying the same file again.
    cache.identity = identityOf(file_);
    return cache.entries;
}

void UserDefaults::write(Cache& cache, const nlohmann::json& entries) const {
    if (const auto error = createPrivateDirectories(file_.parent_path()))
        throw std::system_error(error, "Cannot create the folder " + file_.parent_path().string());
    replaceFileContents(file_, entries.dump());
    cache.entries = entries;
    cache.identity = identityOf(file_);
}

std::optional<nlohmann::json> UserDefaults::value(std::string_view key) const {
    const std::lock_guard lock(cache_->mutex);
    const auto& stored = entries(*cache_);
    const auto entry = stored.find(key);
    if (entry == stored.end()) return std::nullopt;
    return *entry;
}

void UserDefaults::setValue(std::string_view key, const nlohmann::json& value) const {
    const std::lock_guard lock(cache_->mutex);
    // A copy, not a reference, so the cache keeps the old entries if write throws.
    auto changed = entries(*cache_);
    changed[std::string(key)] = value;
    write(*cache_, changed);
}

void UserDefaults::removeValue(std::string_view key) const {
    const std::lock_guard lock(cache_->mutex);
    auto changed = entries(*cache_);
    // When no entry was erased, nothing is written and the file is left untouched.
    if (changed.erase(std::string(key)) == 0) return;
    write(*cache_, changed);
}

std::optional<std::vector<std::byte>> UserDefaults::data(std::string_view key) const {
    const auto entry = value(key);
    // Only an object with exactly one member qualifies: {"base64": "AAE=", "x": 1} has two members
    // and gives nothing.
    if (!entry || !entry->is_object() || entry->size() != 1) return std::nullopt;
    const auto encoded = entry->find(kBytesMember);
    if (encoded == entry->end() || !encoded->is_string()) return std::nullopt;
    return decodeBase64(encoded->get_ref<const std::string&>());
}

void UserDefaults::setData(std::string_view key, std::span<const std::byte> bytes) const {
    setValue(key, {{kBytesMember, encodeBase64(bytes)}});
}

std::optional<double> UserDefaults::number(std::string_view key) const {
    const auto entry = value(key);
    if (!entry || !entry->is_number()) return std::nullopt;
    const auto number = entry->get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

void UserDefaults::setNumber(std::string_view key, double value) const {
    if (!std::isfinite(value)) throw std::invalid_argument("A stored number must be finite");
    setValue(key, value);
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    const auto entry = value(key);
    if (!entry || !entry->is_string()) return std::nullopt;
    return entry->get<std::string>();
}

void UserDefaults::setString(std::string_view key, std::string_view text) const { setValue(key, std::string(text)); }

}  // namespace spinewise
