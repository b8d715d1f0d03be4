/*
 * Fills a standard item model with one row per history entry, in history order. Each row has a
 * date-and-time cell in the given locale and a posture word cell. Each cell carries a sort key
 * under kSortRole. The model's rows are cleared first, so each call replaces its contents.
 */
#include "windows/HistoryRows.hpp"

#include <QDateTime>
#include <QRegularExpression>
#include <QStandardItemModel>

#include <cmath>

namespace spinewise::HistoryRows {
namespace {

/// The locale's long time format without its time zone: hours, minutes and seconds.
QString timeWithSeconds(const QLocale& locale) {
    // Removes any run of 't' format letters, with the whitespace before it. The static expression
    // is built once and reused.
    static const QRegularExpression timeZone(QStringLiteral("\\s*\\bt+\\b"));
    return locale.timeFormat(QLocale::LongFormat).remove(timeZone).trimmed();
}

QStandardItem* cell(const QString& text, const QVariant& sortKey) {
    auto* item = new QStandardItem(text);
    // The date cell sorts by its start time rather than by its locale text, and the posture cell
    // by its word.
    item->setData(sortKey, kSortRole);
    item->setEditable(false);
    return item;
}

/// "Good" for correct, "Poor", "Unknown".
QString postureWord(Posture::State state) {
    switch (state) {
    case Posture::State::poor: return QStringLiteral("Poor");
    case Posture::State::unknown: return QStringLiteral("Unknown");
    case Posture::State::correct: break;
    }
    return QStringLiteral("Good");
}

/// A time in seconds since 2001-01-01 UTC as a date and time.
QDateTime dateOfStart(TimeInterval start) {
    // Adds kUnixToReferenceDate to move from the 2001 reference to the Unix epoch, then rounds to
    // whole milliseconds.
    const auto milliseconds = std::llround((start + kUnixToReferenceDate) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(milliseconds);
}

QString dateText(const QDateTime& date, const QLocale& locale) {
    return locale.toString(date.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(date.time(), timeWithSeconds(locale));
}

}  // namespace

void fill(QStandardItemModel& model, const std::vector<Posture>& history, const QLocale& locale) {
    model.setRowCount(0);
    for (const Posture& posture : history) {
        const QString word = postureWord(posture.state);
        model.appendRow({cell(dateText(dateOfStart(posture.start), locale), posture.start), cell(word, word)});
    }
}

}  // namespace spinewise::HistoryRows
