/*
 * Turns short texts into test inputs set in 2026. localTime reads a local clock time through
 * mktime in the process's current zone; date2026 builds a calendar date; historyOf combines such a
 * time with a trailing state letter into Posture entries. Because localTime depends on the zone,
 * callers set the zone first.
 */
#pragma once

#include "foundation/Clock.hpp"
#include "posture/Posture.hpp"
#include "statistics/LocalCalendar.hpp"

#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

namespace spinewise::testing {

/// "MM-DD hh:mm[:ss]" in 2026, local time of the process's zone (times the
/// clocks repeat are not used).
inline TimeInterval localTime(const std::string& text) {
    // Zero-initialised so that the seconds stay 0 when the text has no ":ss".
    std::tm time{};
    time.tm_year = 2026 - 1900;
    // Lets mktime work out from the zone whether daylight saving time applies on that date.
    time.tm_isdst = -1;
    // Month, day, hour and minute are required; seconds are optional.
    if (std::sscanf(text.c_str(), "%d-%d %d:%d:%d", &time.tm_mon, &time.tm_mday, &time.tm_hour, &time.tm_min,
                    &time.tm_sec) < 4)
        throw std::invalid_argument("not a local time: " + text);
    // tm_mon counts from 0, while the text counts from 1.
    time.tm_mon -= 1;
    return static_cast<TimeInterval>(std::mktime(&time)) - kUnixToReferenceDate;
}

/// "MM-DD" in 2026.
inline Date date2026(const std::string& text) {
    unsigned month = 0;
    unsigned day = 0;
    // Both fields must parse; their ranges are not checked here.
    if (std::sscanf(text.c_str(), "%u-%u", &month, &day) != 2) throw std::invalid_argument("not a date: " + text);
    return Date{std::chrono::year(2026), std::chrono::month(month), std::chrono::day(day)};
}

/// "MM-DD hh:mm[:ss] c|p|u": an entry of that state starting then.
inline std::vector<Posture> historyOf(const std::vector<std::string>& entries) {
    std::vector<Posture> history;
    for (const auto& entry : entries) {
        // The last character is the state; any letter other than c or p gives unknown.
        const char letter = entry.back();
        const auto state = letter == 'c'   ? Posture::State::correct
                           : letter == 'p' ? Posture::State::poor
                                           : Posture::State::unknown;
        // Removes the space and state letter before parsing the time.
        history.push_back({.state = state, .start = localTime(entry.substr(0, entry.size() - 2))});
    }
    return history;
}

}  // namespace spinewise::testing
