/*
 * Counts correct and poor entries, from a whole history or one state at a time, and turns the two
 * counts into a percentage.
 */
#include "settings/HistoryTotals.hpp"

namespace spinewise {

HistoryTotals::HistoryTotals(const std::vector<Posture>& history) {
    for (const Posture& posture : history) add(posture.state);
}

void HistoryTotals::add(Posture::State state) {
    if (state == Posture::State::correct) ++correct_;
    if (state == Posture::State::poor) ++poor_;
}

std::optional<double> HistoryTotals::goodPosturePercentage() const {
    if (correct_ + poor_ == 0) return std::nullopt;
    // Example: 3 correct and 1 poor entry give 3 / 4 * 100 = 75.
    return static_cast<double>(correct_) / static_cast<double>(correct_ + poor_) * 100;
}

}  // namespace spinewise
