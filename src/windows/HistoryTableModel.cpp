/*
 * Presents the history as a table of start, posture and lasted time without copying entries. rows_
 * maps each table row to an index into the preferences' history, and sorting only rearranges that
 * map. historyDidChange() inserts appended entries at their sorted place. It resets the model when
 * the history's generation changed or the history shrank. A lasted value comes from the next
 * entry's start and the current WatchedTimeRule, so the last entry shows a dash. When such values
 * change, the lasted column is reported and, if it is the sort key, sorted again.
 */
#include "windows/HistoryTableModel.hpp"

#include "settings/Preferences.hpp"
#include "statistics/FiguresText.hpp"
#include "statistics/WatchedTimeRule.hpp"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <numeric>

namespace spinewise {
namespace {

/// The locale's long time format without its time zone: hours, minutes and seconds.
QString timeWithSeconds(const QLocale& locale) {
    static const QRegularExpression timeZone(QStringLiteral("\\s*\\bt+\\b"));
    return locale.timeFormat(QLocale::LongFormat).remove(timeZone).trimmed();
}

/// The verdicts in the order of their words: "Good", "Poor", "Unknown".
constexpr std::array kStatesByWord{Posture::State::correct, Posture::State::poor, Posture::State::unknown};

// The state's position in kStatesByWord, so sorting by posture orders Good (0), Poor (1) and
// Unknown (2).
std::size_t wordRank(Posture::State state) {
    return static_cast<std::size_t>(std::ranges::find(kStatesByWord, state) - kStatesByWord.begin());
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
    const auto milliseconds = std::llround((start + kUnixToReferenceDate) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(milliseconds);
}

}  // namespace

HistoryTableModel::HistoryTableModel(const Preferences& preferences, QLocale locale, QObject* parent)
    : QAbstractTableModel(parent), preferences_(preferences), locale_(std::move(locale)),
      timeFormat_(timeWithSeconds(locale_)), generation_(preferences.historyGeneration()) {
    rows_ = sortedRows();
}

int HistoryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HistoryTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant HistoryTableModel::data(const QModelIndex& index, int role) const {
    // Only display text is given; any other role or an invalid index gives an empty value.
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto entry = rows_[static_cast<std::size_t>(index.row())];
    // A row whose entry is no longer in the history shows nothing until the model is reset.
    if (entry >= history().size()) return {};
    const Posture& posture = history()[entry];
    if (index.column() == kDateColumn) return dateText(posture.start);
    if (index.column() == kPostureColumn) return postureWord(posture.state);
    const auto seconds = lasted(entry);
    return seconds ? QString::fromStdString(spanText(*seconds)) : QStringLiteral("\u2014");
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == kDateColumn) return QStringLiteral("Date");
    if (section == kPostureColumn) return QStringLiteral("Posture");
    if (section == kLastedColumn) return QStringLiteral("Lasted");
    return {};
}

void HistoryTableModel::sort(int column, Qt::SortOrder order) {
    // Any other column leaves the order as it is.
    if (column != kDateColumn && column != kPostureColumn && column != kLastedColumn) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as a selection, are remembered by entry rather than by row, so they
    // follow their entries to their new rows.
    const QModelIndexList before = persistentIndexList();
    std::vector<Row> entries;
    for (const QModelIndex& index : before) entries.push_back(rows_[static_cast<std::size_t>(index.row())]);

    sortColumn_ = column;
    sortOrder_ = order;
    rows_ = sortedRows();

    if (!before.isEmpty()) {
        std::vector<Row> rowOfEntry(rows_.size());
        // The inverse of rows_, from entry to row. This holds because rows_ is a permutation of
        // the entry indices.
        for (std::size_t row = 0; row < rows_.size(); ++row) rowOfEntry[rows_[row]] = static_cast<Row>(row);
        QModelIndexList after;
        for (qsizetype i = 0; i < before.size(); ++i)
            after.push_back(
                index(static_cast<int>(rowOfEntry[entries[static_cast<std::size_t>(i)]]), before[i].column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void HistoryTableModel::historyDidChange() {
    const auto& entries = history();
    // A new generation or fewer entries means the history was replaced or trimmed. Only appended
    // entries are handled row by row.
    if (preferences_.historyGeneration() != generation_ || entries.size() < rows_.size()) {
        beginResetModel();
        generation_ = preferences_.historyGeneration();
        rows_ = sortedRows();
        endResetModel();
        return;
    }
    // rows_ held one row per entry, so every entry from rows_.size() onward is new.
    const auto firstNew = static_cast<Row>(rows_.size());
    if (firstNew == entries.size()) return;
    for (auto entry = firstNew; entry < entries.size(); ++entry) {
        // upper_bound places the entry after any rows that compare equal. Because isAbove breaks
        // ties by entry index, a new entry goes after older equal ones, as a full sort would place
        // it.
        const auto place = std::ranges::upper_bound(rows_, entry, [this](Row a, Row b) { return isAbove(a, b); });
        const auto row = static_cast<int>(place - rows_.begin());
        // Each row is announced as it is inserted, so views stay in step with rows_.
        beginInsertRows({}, row, row);
        rows_.insert(place, entry);
        endInsertRows();
    }
    // The entry that was last got a successor: its span is known now.
    if (firstNew > 0) {
        // The row of the former last entry, which now has a lasted value.
        const auto row = static_cast<int>(std::ranges::find(rows_, firstNew - 1) - rows_.begin());
        lastedChanged(row, row);
    }
}

void HistoryTableModel::spansDidChange() {
    // Every row's lasted cell is reported, since any span may differ.
    if (!rows_.empty()) lastedChanged(0, static_cast<int>(rows_.size()) - 1);
}

void HistoryTableModel::lastedChanged(int first, int last) {
    // Changed keys: the order by duration is made again.
    if (sortColumn_ == kLastedColumn) {
        // Sorting again may move any row, so the whole column is reported as changed.
        sort(sortColumn_, sortOrder_);
        first = 0;
        last = static_cast<int>(rows_.size()) - 1;
    }
    emit dataChanged(index(first, kLastedColumn), index(last, kLastedColumn), {Qt::DisplayRole});
}

std::optional<TimeInterval> HistoryTableModel::lasted(Row entry) const {
    const auto& entries = history();
    // The last entry has no successor, so its span is unknown.
    if (entry + 1 >= entries.size()) return std::nullopt;
    // The rule is read from the settings on each call. Starts of 100 and 250 give 150 with a 180 s
    // longest span, and 120 with a 120 s one.
    return WatchedTimeRule::forSettings(preferences_).countedSpan(entries[entry].start, entries[entry + 1].start);
}

// -1 places entries without a span below every real span, which is at least 0.
TimeInterval HistoryTableModel::lastedKey(Row entry) const { return lasted(entry).value_or(-1); }

const std::vector<Posture>& HistoryTableModel::history() const { return preferences_.history(); }

bool HistoryTableModel::isAbove(Row a, Row b) const {
    const auto& entries = history();
    std::weak_ordering key = std::weak_ordering::equivalent;
    if (sortColumn_ == kDateColumn) key = std::weak_order(entries[a].start, entries[b].start);
    if (sortColumn_ == kPostureColumn) key = wordRank(entries[a].state) <=> wordRank(entries[b].state);
    if (sortColumn_ == kLastedColumn) key = std::weak_order(lastedKey(a), lastedKey(b));
    // Only the key is reversed, so ties still fall back to ascending entry index in both orders.
    if (sortOrder_ == Qt::DescendingOrder) key = 0 <=> key;
    return key != 0 ? key < 0 : a < b;
}

std::vector<HistoryTableModel::Row> HistoryTableModel::sortedRows() const {
    if (sortColumn_ == kDateColumn) return rowsByDate();
    if (sortColumn_ == kPostureColumn) return rowsByPosture();
    if (sortColumn_ == kLastedColumn) return rowsByLasted();
    // A sort column that matches none of these keeps history order.
    std::vector<Row> rows(history().size());
    std::iota(rows.begin(), rows.end(), Row{0});
    return rows;
}

std::vector<HistoryTableModel::Row> HistoryTableModel::rowsByDate() const {
    const auto& entries = history();
    std::vector<Row> rows(entries.size());
    std::iota(rows.begin(), rows.end(), Row{0});
    // Entries are appended as they happen, so they are usually in time order already.
    const bool strictlyInTimeOrder = std::ranges::adjacent_find(entries, [](const Posture& a, const Posture& b) {
                                         return !(a.start < b.start);
                                     }) == entries.end();
    if (!strictlyInTimeOrder) {
        std::ranges::sort(rows, [this](Row a, Row b) { return isAbove(a, b); });
    } else if (sortOrder_ == Qt::DescendingOrder) {
        // Strictly increasing starts have no ties, so reversing gives the same result as sorting
        // descending.
        std::ranges::reverse(rows);
    }
    return rows;
}

std::vector<HistoryTableModel::Row> HistoryTableModel::rowsByPosture() const {
    // A counting sort: the rows of each verdict are a block, in history order.
    const auto& entries = history();
    constexpr std::size_t kRanks = kStatesByWord.size();
    std::array<std::size_t, kRanks> counts{};
    for (const Posture& posture : entries) ++counts[wordRank(posture.state)];
    std::array<std::size_t, kRanks> nextRow{};
    std::size_t blockStart = 0;
    for (std::size_t block = 0; block < kRanks; ++block) {
        // Descending order lays the blocks out in reverse rank order. With counts of Good 3, Poor
        // 2 and Unknown 1, ascending order starts the blocks at rows 0, 3 and 5.
        const auto rank = sortOrder_ == Qt::AscendingOrder ? block : kRanks - 1 - block;
        nextRow[rank] = blockStart;
        blockStart += counts[rank];
    }
    std::vector<Row> rows(entries.size());
    // Each entry takes the next free row of its block, so history order holds within each block.
    for (Row entry = 0; entry < entries.size(); ++entry) rows[nextRow[wordRank(entries[entry].state)]++] = entry;
    return rows;
}

std::vector<HistoryTableModel::Row> HistoryTableModel::rowsByLasted() const {
    const auto& entries = history();
    const auto rule = WatchedTimeRule::forSettings(preferences_);
    // The keys are computed once per sort with one rule, and the last entry gets -1. stable_sort
    // keeps history order among equal keys, matching isAbove's tie-break for later insertions.
    std::vector<TimeInterval> keys(entries.size(), -1);
    for (std::size_t entry = 0; entry + 1 < entries.size(); ++entry)
        keys[entry] = rule.countedSpan(entries[entry].start, entries[entry + 1].start);
    std::vector<Row> rows(entries.size());
    std::iota(rows.begin(), rows.end(), Row{0});
    std::ranges::stable_sort(
        rows, [&](Row a, Row b) { return sortOrder_ == Qt::AscendingOrder ? keys[a] < keys[b] : keys[b] < keys[a]; });
    return rows;
}

QString HistoryTableModel::dateText(TimeInterval start) const {
    // Uses the time format derived once from the locale, without the time zone.
    const QDateTime date = dateOfStart(start);
    return locale_.toString(date.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale_.toString(date.time(), timeFormat_);
}

}  // namespace spinewise
