#pragma once

#include "posture/Posture.hpp"

#include <QAbstractTableModel>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace spinewise {

class Preferences;

/// The history table over the preferences' history itself: one row per
/// posture, a date column (the posture's start in the locale's short date and
/// its time with seconds), a verdict column ("Good" for correct, "Poor",
/// "Unknown") and how long the posture lasted ("3 min 12 s": until the next
/// entry, at most one monitoring cycle, as the statistics count it
/// (WatchedTimeRule of the settings now); "—" for the last entry, which
/// still runs). The rows are history indices in the sort order; texts are
/// made only for the rows that are drawn. Dates sort by time, verdicts by
/// word, durations by length (the running one shortest), equal keys in history order.
/// Main thread only.
class HistoryTableModel final : public QAbstractTableModel {
public:
    static constexpr int kDateColumn = 0;
    static constexpr int kPostureColumn = 1;
    static constexpr int kLastedColumn = 2;

    /// Rows in history order until sorted. `preferences` outlives the model.
    HistoryTableModel(const Preferences& preferences, QLocale locale, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    /// Follows a change of the history: entries appended since the last call
    /// are inserted where the sort order puts them; a history assigned anew
    /// resets the model.
    void historyDidChange();
    /// Follows a change of the settings that bound a span (the mode and
    /// interval, the correct and unknown posture times): the Lasted column
    /// is read again, and sorted again when it is the sort order.
    void spansDidChange();

private:
    using Row = std::uint32_t;

    const std::vector<Posture>& history() const;
    /// Whether history entry `a` is shown above entry `b` in the current order.
    bool isAbove(Row a, Row b) const;
    /// The history indices in the current order.
    std::vector<Row> sortedRows() const;
    std::vector<Row> rowsByDate() const;
    std::vector<Row> rowsByPosture() const;
    std::vector<Row> rowsByLasted() const;
    /// How long entry `entry` lasted; nothing for the last one.
    std::optional<TimeInterval> lasted(Row entry) const;
    /// lasted() as a sort key: the running entry below every finished one.
    TimeInterval lastedKey(Row entry) const;
    /// The Lasted cells of the rows from `first` to `last` changed.
    void lastedChanged(int first, int last);
    QString dateText(TimeInterval start) const;

    const Preferences& preferences_;
    QLocale locale_;
    QString timeFormat_;
    /// History index of each row.
    std::vector<Row> rows_;
    /// The sorted column, or -1 for history order.
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::uint64_t generation_ = 0;
};

}  // namespace spinewise
