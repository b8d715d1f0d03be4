#pragma once

#include "posture/Posture.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace spinewise {

/// How many correct and poor entries the history holds, kept up to date
/// entry by entry, so that the figures the status menu shows never walk the
/// whole history.
class HistoryTotals {
public:
    HistoryTotals() = default;
    /// The totals of `history`, counted entry by entry.
    explicit HistoryTotals(const std::vector<Posture>& history);

    void add(Posture::State state);

    /// Correct entries per correct and poor entries, in percent (a ratio of
    /// entries, not of time); nothing when there are neither.
    std::optional<double> goodPosturePercentage() const;

    friend bool operator==(const HistoryTotals&, const HistoryTotals&) = default;

private:
    std::size_t correct_ = 0;
    std::size_t poor_ = 0;
};

}  // namespace spinewise
