#pragma once

#include "foundation/Clock.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace spinewise::testing {

using Lines = std::vector<std::string>;

/// The shortest text that reads back as `value`: 6, 0.5, 800000060.
inline std::string decimal(double value) {
    std::array<char, 32> number{};
    const auto written = std::to_chars(number.data(), number.data() + number.size(), value);
    return std::string(number.data(), written.ptr);
}

/// The start of a transcript line written at `time`.
inline std::string at(TimeInterval time) { return decimal(time) + " "; }

/// What happened, in order, one "<time> <event>" line each, from any thread.
class Transcript {
public:
    explicit Transcript(const Clock& clock) : clock_(clock) {}

    void add(std::string_view event) {
        const std::lock_guard lock(mutex_);
        lines_.push_back(at(clock_.now()) + std::string(event));
    }
    Lines lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    /// The lines that contain `word`.
    Lines linesWith(std::string_view word) const {
        Lines found;
        std::ranges::copy_if(lines(), std::back_inserter(found),
                             [word](const std::string& line) { return line.find(word) != std::string::npos; });
        return found;
    }
    void clear() {
        const std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    const Clock& clock_;
    mutable std::mutex mutex_;
    Lines lines_;
};

}  // namespace spinewise::testing
