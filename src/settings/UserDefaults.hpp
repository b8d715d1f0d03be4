#pragma once

#include "foundation/Clock.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace spinewise {

/// The program's user defaults: one JSON object in a file of the user's
/// configuration folder, each member a stored value, the file replaced
/// atomically on every change. The object is read once and kept; copies share
/// it, and it is read again only when the file on the disk is another (a
/// change of its identity, size or time). A file that exists but cannot be
/// read or is not a JSON object is kept aside (keepUnreadableFileAside) and
/// holds no entries.
///
/// Raw bytes are stored as an object with the single member "base64", the
/// bytes in padded standard base64: {"key": {"base64": "AAE="}}. A plain
/// string, a number, any other object or ill-formed base64 is not raw bytes,
/// so reading it as bytes gives nothing. A number is stored as a JSON number,
/// text as a JSON string.
class UserDefaults {
public:
    static constexpr std::string_view kFileName = "user-defaults.json";

    /// Larger files are refused unread.
    static constexpr std::size_t kMaxFileBytes = 1u << 20;

    /// `clock` stamps the name under which an unusable file is kept.
    explicit UserDefaults(std::filesystem::path file, const Clock& clock = systemClock());
    /// The defaults file in `configHome`: <configHome>/com.brightfold.spinewise/user-defaults.json.
    /// Removes the temporary files of its saves that never ended (removeStaleTemporaryFiles).
    static UserDefaults inConfigHome(const std::filesystem::path& configHome);

    const std::filesystem::path& file() const { return file_; }

    /// The bytes stored under `key`; nothing when there is no such entry, the
    /// entry is not raw bytes, or the file is missing or unreadable.
    std::optional<std::vector<std::byte>> data(std::string_view key) const;

    /// Stores `bytes` under `key`, keeping the other entries. Creates the
    /// folder when needed. Throws std::system_error when the file cannot be written.
    void setData(std::string_view key, std::span<const std::byte> bytes) const;

    /// The finite number stored under `key`; nothing when there is no such
    /// entry, it is not a finite number, or the file is missing or unreadable.
    std::optional<double> number(std::string_view key) const;

    /// Stores the finite `value` under `key`, keeping the other entries, as
    /// setData does.
    void setNumber(std::string_view key, double value) const;

    /// The text stored under `key`; nothing when there is no such entry, the
    /// entry is not a string, or the file is missing or unreadable.
    std::optional<std::string> string(std::string_view key) const;

    /// Stores `text` under `key`, keeping the other entries, as setData does.
    void setString(std::string_view key, std::string_view text) const;

    /// The value stored under `key`, whatever its kind; nothing when there is
    /// no such entry or the file is missing or unreadable.
    std::optional<nlohmann::json> value(std::string_view key) const;
    /// Stores `value` under `key`, keeping the other entries. Throws
    /// std::system_error when the file cannot be written.
    void setValue(std::string_view key, const nlohmann::json& value) const;

    /// Removes the entry under `key`, keeping the others; does nothing when
    /// there is none. Throws std::system_error when the file cannot be written.
    void removeValue(std::string_view key) const;

private:
    struct Cache;
    /// The entries as the file now holds them, with `cache`'s lock held.
    const nlohmann::json& entries(Cache& cache) const;
    /// Writes `entries` and keeps them.
    void write(Cache& cache, const nlohmann::json& entries) const;

    std::filesystem::path file_;
    const Clock* clock_;
    std::shared_ptr<Cache> cache_;
};

}  // namespace spinewise
