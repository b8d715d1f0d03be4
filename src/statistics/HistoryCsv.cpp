/*
 * Writes the history as CSV rows of local start time and state.
 */
#include "statistics/HistoryCsv.hpp"

namespace spinewise {

std::string historyCsv(const std::vector<Posture>& history, const LocalCalendar& calendar) {
    std::string csv = "date,state\n";
    // A row like the header's example with state unknown takes 34 bytes.
    csv.reserve(csv.size() + history.size() * 34);
    for (const Posture& posture : history) {
        csv += calendar.isoDateTimeText(posture.start);
        csv += ',';
        csv += toString(posture.state);
        csv += '\n';
    }
    return csv;
}

}  // namespace spinewise
