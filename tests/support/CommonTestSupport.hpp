#pragma once

#include "foundation/AlertPresenter.hpp"
#include "foundation/Geometry.hpp"
#include "foundation/Log.hpp"
#include "foundation/Screen.hpp"

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace spinewise::testing {

/// The whole content of a file; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Writes `bytes` as the whole file, creating its folder.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

/// The names of the entries of a directory.
inline std::set<std::string> entriesOf(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

/// Something other than a usable data file, as another hand may leave at a
/// data file's path: `make` puts it at a path for a reader that takes at most
/// `maxBytes`; `cause` is what the reader says of it.
struct SpecialFile {
    std::string name;
    std::function<void(const std::filesystem::path& path, std::uintmax_t maxBytes)> make;
    std::function<std::string(std::uintmax_t maxBytes)> cause;
};

/// A FIFO (a read would wait for ever), a link to /dev/zero (endless), a
/// folder, and a sparse file one byte over the limit.
inline std::vector<SpecialFile> specialFiles() {
    const auto notRegular = [](std::uintmax_t) { return std::string("it is not a regular file"); };
    return {
        {"FIFO",
         [](const std::filesystem::path& path, std::uintmax_t) {
             if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
         },
         notRegular},
        {"link to /dev/zero",
         [](const std::filesystem::path& path, std::uintmax_t) { std::filesystem::create_symlink("/dev/zero", path); },
         [](std::uintmax_t) { return std::string("it is a symbolic link"); }},
        {"folder",
         [](const std::filesystem::path& path, std::uintmax_t) {
             std::filesystem::create_directories(path / "inside");
         },
         notRegular},
        {"sparse file over the limit",
         [](const std::filesystem::path& path, std::uintmax_t maxBytes) {
             std::ofstream(path, std::ios::binary) << "{";
             std::filesystem::resize_file(path, maxBytes + 1);
         },
         [](std::uintmax_t maxBytes) { return "it is larger than " + std::to_string(maxBytes) + " bytes"; }},
    };
}

/// A fresh directory under the system's temporary folder, removed with its content.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "spinewise-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class FakeMainScreen final : public MainScreen {
public:
    explicit FakeMainScreen(std::optional<Rect> frame = Rect{0, 0, 1440, 900}) : frame_(frame) {}
    std::optional<Rect> frame() const override { return frame_; }

private:
    std::optional<Rect> frame_;
};

class RecordingAlerts final : public AlertPresenter {
public:
    void presentAlert(std::string_view text) override { texts.emplace_back(text); }
    std::vector<std::string> texts;
};

/// Polls `condition` for up to `seconds` of real time.
inline bool eventually(const std::function<bool()>& condition, double seconds = 5) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// Collects the diagnostic lines written, from any thread, while it lives.
class LogRecorder {
public:
    std::vector<std::string> lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    void clear() {
        const std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    ScopedLogCapture capture_{[this](std::string_view line) {
        const std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }};
};

}  // namespace spinewise::testing
