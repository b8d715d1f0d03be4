// When the status menu's timed pauses end, across midnight and changes of
// daylight saving time, and how the end is told.
#include "shell/PauseEnds.hpp"

#include <QDateTime>

#include <gtest/gtest.h>

#include <string>

namespace spinewise::testing {
namespace {

/// The moment of a local time with its offset ("2026-05-09T06:13:20+02:00").
TimeInterval timeAt(const char* local) {
    // The offset written in the string fixes the instant, so the result does not depend on the
    // zone of the machine running the test.
    const auto dateTime = QDateTime::fromString(QString::fromLatin1(local), Qt::ISODate);
    // Milliseconds since the Unix epoch become seconds, then the gap between the two epochs is
    // subtracted to count from the reference date that `TimeInterval` uses.
    return static_cast<TimeInterval>(dateTime.toMSecsSinceEpoch()) / 1000 - kUnixToReferenceDate;
}

/// `time` as a clock in `zone` reads it, with the zone's offset then.
std::string localText(const QTimeZone& zone, TimeInterval time) {
    // This reverses `timeAt`. Formatting with milliseconds and in `zone` makes every expected end
    // carry ".000" and the offset in force at that instant. For example, "+01:00" appears once
    // Berlin's clocks have gone back.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>((time + kUnixToReferenceDate) * 1000), zone)
        .toString(Qt::ISODateWithMs)
        .toStdString();
}

TEST(PauseEnds, EachLengthEndsWhereTheLocalClockSays) {
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone saoPaulo("America/Sao_Paulo");
    // Asserting here turns a missing zone database into one clear failure, instead of a run of
    // wrong ends computed in invalid zones.
    ASSERT_TRUE(berlin.isValid() && saoPaulo.isValid()) << "the time zone database is missing";
    const struct {
        const char* name;
        PauseLength length;
        QTimeZone zone;
        const char* now;
        const char* end;
    } cases[] = {
        {"half an hour", PauseLength::halfAnHour, berlin, "2026-05-09T14:00:45+02:00", "2026-05-09T14:30:45.000+02:00"},
        {"an hour across midnight", PauseLength::anHour, berlin, "2026-05-09T23:45:00+02:00",
         "2026-05-10T00:45:00.000+02:00"},
        {"an hour as the clocks go back", PauseLength::anHour, berlin, "2026-10-25T02:30:00+02:00",
         "2026-10-25T02:30:00.000+01:00"},
        {"tomorrow in the morning", PauseLength::untilTomorrow, berlin, "2026-05-09T06:13:20+02:00",
         "2026-05-10T00:00:00.000+02:00"},
        {"tomorrow a second before midnight", PauseLength::untilTomorrow, berlin, "2026-05-09T23:59:59+02:00",
         "2026-05-10T00:00:00.000+02:00"},
        {"tomorrow at midnight is a day ahead", PauseLength::untilTomorrow, berlin, "2026-05-09T00:00:00+02:00",
         "2026-05-10T00:00:00.000+02:00"},
        {"tomorrow after the clocks went forward", PauseLength::untilTomorrow, berlin, "2026-03-29T12:00:00+02:00",
         "2026-03-30T00:00:00.000+02:00"},
        {"tomorrow in winter time", PauseLength::untilTomorrow, berlin, "2026-10-25T12:00:00+01:00",
         "2026-10-26T00:00:00.000+01:00"},
        {"tomorrow when its midnight is skipped", PauseLength::untilTomorrow, saoPaulo, "2018-11-03T20:00:00-03:00",
         "2018-11-04T01:00:00.000-02:00"},
        {"tomorrow in UTC", PauseLength::untilTomorrow, QTimeZone::utc(), "2026-12-31T18:00:00Z",
         "2027-01-01T00:00:00.000+00:00"},
    };
    // An hour is measured in elapsed time: 02:30+02:00 plus 3600 s reads 02:30 again, at +01:00.
    // "Tomorrow" is the next local midnight, and from exactly 00:00 it is a whole day ahead. Where
    // that midnight does not exist, as in São Paulo in 2018, it is the first moment of the next
    // day, 01:00-02:00.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The end is computed and read back in the same zone, so the comparison checks the local
        // wall clock and its offset together.
        EXPECT_EQ(localText(c.zone, pauseEnd(c.length, timeAt(c.now), c.zone)), c.end);
    }
}

TEST(PauseEnds, TheEndIsToldAsATimeOnItsOwnDayAndWithTheDaysNameOnAnother) {
    // A fixed +2 h offset has no daylight saving changes, so only the day boundary decides which
    // form of the text appears.
    const QTimeZone zone(2 * 3600);
    const struct {
        const char* now;
        const char* end;
        const char* text;
    } cases[] = {
        {"2026-05-09T14:00:45+02:00", "2026-05-09T14:30:45+02:00", "Paused until 14:30"},
        {"2026-05-09T00:00:00+02:00", "2026-05-09T23:59:59+02:00", "Paused until 23:59"},
        {"2026-05-09T23:45:00+02:00", "2026-05-10T00:45:00+02:00", "Paused until Sun 00:45"},
        {"2026-05-10T00:10:00+02:00", "2026-05-10T00:45:00+02:00", "Paused until 00:45"},
        {"2026-05-09T06:13:20+02:00", "2026-05-10T00:00:00+02:00", "Paused until Sun 00:00"},
        {"2026-05-11T09:00:00+02:00", "2026-05-12T00:00:00+02:00", "Paused until Tue 00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        // `end` comes first and `now` second. An end on the same local day shows only HH:mm, with
        // seconds dropped: 14:30:45 reads "14:30". An end on a later day is prefixed with the
        // weekday, so 23:45 Saturday to 00:45 gives "Sun 00:45", while 00:10 to 00:45 on Sunday
        // gives none.
        EXPECT_EQ(pausedUntilText(timeAt(c.end), timeAt(c.now), zone), c.text);
    }
}

}  // namespace
}  // namespace spinewise::testing
