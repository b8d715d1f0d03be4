#pragma once

#include "posture/Posture.hpp"
#include "statistics/LocalCalendar.hpp"

#include <string>
#include <vector>

namespace spinewise {

/// The history as CSV: a header "date,state", then one row per entry in
/// history order, its start as local date and time with the UTC offset
/// ("2026-03-04T05:06:07+01:00") and its state ("correct", "poor", "unknown").
std::string historyCsv(const std::vector<Posture>& history, const LocalCalendar& calendar);

}  // namespace spinewise
