#pragma once

#include "statistics/LocalCalendar.hpp"

#include <QDate>
#include <QTimeZone>

namespace spinewise {

/// The same calendar date as a QDate.
QDate toQDate(Date date);

/// Local days of a Qt time zone, for the windows and the status item that
/// are given their zone.
class TimeZoneCalendar final : public LocalCalendar {
public:
    explicit TimeZoneCalendar(QTimeZone zone) : zone_(std::move(zone)) {}

    int utcOffsetAt(TimeInterval time) const override;
    TimeInterval startOf(Date date) const override;

private:
    QTimeZone zone_;
};

}  // namespace spinewise
