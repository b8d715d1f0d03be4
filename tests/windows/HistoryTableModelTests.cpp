// The history table's model over the preferences' history: its rows in each
// sort order, and rows that stay right while entries are appended or the
// history is replaced, compared with a model built afresh.
#include "support/WindowsTestSupport.hpp"
#include "windows/HistoryTableModel.hpp"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace spinewise {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using State = Posture::State;

/// The C locale's dates end in ":ss": a row reads "<first letter of the verdict><seconds>", as "P05".
std::string describe(const QAbstractItemModel& model, int row) {
    // In the C locale the date column's text ends in two digits of seconds, and the verdict words
    // start with G, P or U.
    const QString date = model.index(row, HistoryTableModel::kDateColumn).data().toString();
    const QString word = model.index(row, HistoryTableModel::kPostureColumn).data().toString();
    return (word.left(1) + date.right(2)).toStdString();
}

// Describes every row from top to bottom, in the order a view would show them.
std::vector<std::string> describe(const QAbstractItemModel& model) {
    std::vector<std::string> rows;
    for (int row = 0; row < model.rowCount(); ++row) rows.push_back(describe(model, row));
    return rows;
}

/// Whole minutes since the reference date plus `seconds`.
Posture entry(State state, int seconds) { return {state, 780'000'000.0 + seconds}; }

/// Out of time order, with two entries at the same second.
std::vector<Posture> mixedHistory() {
    // The entries at 20 s share a second, with unknown before correct in history order. The
    // date-sorted cases keep that order in both directions.
    return {entry(State::correct, 10), entry(State::poor, 30), entry(State::unknown, 20), entry(State::correct, 20),
            entry(State::poor, 5)};
}

/// In time order, as the program appends entries.
std::vector<Posture> timeOrderedHistory() {
    return {entry(State::correct, 1), entry(State::poor, 2), entry(State::unknown, 3), entry(State::correct, 4)};
}

/// Spans of 40 s, 5 s, 1158 s (more than a monitoring cycle of the default
/// settings, 1 min 45 s) and 59 s, then the running entry.
std::vector<Posture> spannedHistory() {
    // The offsets are whole minutes plus seconds, and only the seconds within the minute show:
    // 1203 s is 20 min 3 s and reads as "G03", and 1262 s reads as "P02".
    return {entry(State::correct, 0), entry(State::poor, 40), entry(State::unknown, 45), entry(State::correct, 1203),
            entry(State::poor, 1262)};
}

struct SortCase {
    // Names the case in gtest's output and in the instantiated test names.
    std::string name;
    // A function rather than a vector, so each test gets a fresh history of its own.
    std::vector<Posture> (*history)();
    std::optional<std::pair<int, Qt::SortOrder>> sort;  ///< nothing: history order
    std::vector<std::string> rows;
};

// Lets gtest print a failing parameter by its name instead of by its bytes.
void PrintTo(const SortCase& sortCase, std::ostream* out) { *out << sortCase.name; }

constexpr int kDate = HistoryTableModel::kDateColumn;
constexpr int kPosture = HistoryTableModel::kPostureColumn;
constexpr int kLasted = HistoryTableModel::kLastedColumn;

// Equal keys keep history order whether the sort ascends or descends, as the poor entries show:
// P30 stays before P05 both ways under Posture. The running entry sorts as the shortest either
// way, first when ascending and last when descending, while the 1158 s span, capped at 105 s,
// comes last when ascending.
const std::vector<SortCase> kSortCases{
    {"HistoryOrderUntilSorted", mixedHistory, std::nullopt, {"G10", "P30", "U20", "G20", "P05"}},
    {"DateAscendingEqualTimesInHistoryOrder",
     mixedHistory,
     {{kDate, Qt::AscendingOrder}},
     {"P05", "G10", "U20", "G20", "P30"}},
    {"DateDescendingEqualTimesInHistoryOrder",
     mixedHistory,
     {{kDate, Qt::DescendingOrder}},
     {"P30", "U20", "G20", "G10", "P05"}},
    {"PostureAscendingByWordThenHistoryOrder",
     mixedHistory,
     {{kPosture, Qt::AscendingOrder}},
     {"G10", "G20", "P30", "P05", "U20"}},
    {"PostureDescendingByWordThenHistoryOrder",
     mixedHistory,
     {{kPosture, Qt::DescendingOrder}},
     {"U20", "P30", "P05", "G10", "G20"}},
    {"LastedAscendingTheRunningEntryFirst",
     spannedHistory,
     {{kLasted, Qt::AscendingOrder}},
     {"P02", "P40", "G00", "G03", "U45"}},
    {"LastedDescending", spannedHistory, {{kLasted, Qt::DescendingOrder}}, {"U45", "G03", "G00", "P40", "P02"}},
    {"TimeOrderedDateAscending", timeOrderedHistory, {{kDate, Qt::AscendingOrder}}, {"G01", "P02", "U03", "G04"}},
    {"TimeOrderedDateDescending", timeOrderedHistory, {{kDate, Qt::DescendingOrder}}, {"G04", "U03", "P02", "G01"}},
};

class HistoryTableModelTest : public ::testing::Test {
protected:
    /// A model over the history, sorted as `sort` says, checked by Qt's model tester as it changes.
    std::unique_ptr<HistoryTableModel> makeModel(const std::optional<std::pair<int, Qt::SortOrder>>& sort) {
        // The C locale fixes the date format that describe reads.
        auto model = std::make_unique<HistoryTableModel>(preferences, QLocale::c());
        if (sort) model->sort(sort->first, sort->second);
        // A fatal model tester checks every signal and structural change from here on and stops
        // the test on any breach. The fixture keeps the tester alive.
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        return model;
    }

    // The model is told after each single entry, as the program does, so each append can become
    // one row insertion.
    void append(HistoryTableModel& model, const std::vector<Posture>& entries) {
        for (const auto& posture : entries) {
            preferences.appendToHistory(posture);
            model.historyDidChange();
        }
    }

    testing::SettingsHome settings;
    Preferences& preferences = settings.preferences;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

class HistoryTableModelSortTable : public HistoryTableModelTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(HistoryTableModelSortTable, RowsInSortOrder) {
    // The history is in place before the model is built, so the model starts with these rows.
    preferences.setHistory(GetParam().history());
    const auto model = makeModel(GetParam().sort);

    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(describe(*model), GetParam().rows);
}

TEST_P(HistoryTableModelSortTable, AppendedEntriesGoWhereTheSortOrderPutsThemWithoutAReset) {
    preferences.setHistory(GetParam().history());
    const auto model = makeModel(GetParam().sort);
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy insertions(model.get(), &QAbstractItemModel::rowsInserted);

    // Newer than all, older than all, at a time already there, and newer again.
    append(*model,
           {entry(State::poor, 50), entry(State::unknown, 1), entry(State::correct, 20), entry(State::correct, 55)});

    // The appended model must match one built from the full history and sorted the same way. It
    // must get there through four separate insertions and no reset.
    EXPECT_EQ(describe(*model), describe(*makeModel(GetParam().sort)));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(insertions.count(), 4);
}

INSTANTIATE_TEST_SUITE_P(Orders, HistoryTableModelSortTable, ::testing::ValuesIn(kSortCases),
                         [](const ::testing::TestParamInfo<SortCase>& param) { return param.param.name; });

TEST_F(HistoryTableModelTest, HeadersAndVerdictWords) {
    // The stored states correct, poor and unknown read as Good, Poor and Unknown.
    preferences.setHistory({entry(State::correct, 1), entry(State::poor, 2), entry(State::unknown, 3)});
    const auto model = makeModel(std::nullopt);

    EXPECT_EQ(model->headerData(kDate, Qt::Horizontal).toString(), "Date");
    EXPECT_EQ(model->headerData(kPosture, Qt::Horizontal).toString(), "Posture");
    std::vector<QString> words;
    for (int row = 0; row < model->rowCount(); ++row) words.push_back(model->index(row, kPosture).data().toString());
    EXPECT_THAT(words, ElementsAre("Good", "Poor", "Unknown"));
}

TEST_F(HistoryTableModelTest, LastedIsTheTimeUntilTheNextEntryCappedAtOneMonitoringCycle) {
    preferences.setHistory(spannedHistory());
    const auto model = makeModel(std::nullopt);
    const auto lastedColumn = [&] {
        std::vector<QString> texts;
        for (int row = 0; row < model->rowCount(); ++row) texts.push_back(model->index(row, kLasted).data().toString());
        return texts;
    };
    EXPECT_EQ(model->headerData(kLasted, Qt::Horizontal).toString(), "Lasted");
    // The 1158 s span is cut to the 105 s cycle. The running entry has no next entry, so it shows
    // a dash.
    EXPECT_THAT(lastedColumn(), ElementsAre("40 s", "5 s", "1 min 45 s", "59 s", "\u2014"));

    QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);
    // At 1300 s the running entry ends after 1300 - 1262 = 38 s, so only that one Lasted cell
    // changes and one dataChanged signal covers it.
    append(*model, {entry(State::correct, 1300)});
    EXPECT_THAT(lastedColumn(), ElementsAre("40 s", "5 s", "1 min 45 s", "59 s", "38 s", "\u2014"))
        << "the entry that ran has ended";
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toModelIndex(), model->index(4, kLasted));

    // Lasted is worked out when it is read. With the interval changed and no notice sent, 1158 s
    // is under the 30-minute cap and shows as 19 min 18 s.
    preferences.setScheduleInterval(0);  // live: a state may last up to 30 minutes
    EXPECT_EQ(model->index(2, kLasted).data().toString(), "19 min 18 s");
}

TEST_F(HistoryTableModelTest, AReplacedHistoryResetsTheRowsInTheSameOrder) {
    preferences.setHistory(timeOrderedHistory());
    // The model is sorted by date, descending. The replacement is not the old history with entries
    // added, so the model resets once and applies the same sort.
    const auto model = makeModel({{kDate, Qt::DescendingOrder}});
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);

    // One entry more than before, but not the same entries: not an append.
    auto replaced = mixedHistory();
    preferences.setHistory(replaced);
    model->historyDidChange();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_THAT(describe(*model), ElementsAre("P30", "U20", "G20", "G10", "P05"));

    // An empty history leaves no rows.
    preferences.setHistory({});
    model->historyDidChange();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(HistoryTableModelTest, ARememberedRowFollowsItsEntryThroughSortsAndAppends) {
    preferences.setHistory(mixedHistory());
    const auto model = makeModel({{kDate, Qt::DescendingOrder}});
    // In date-descending order of the mixed history, row 3 is the correct entry at 10 s.
    const QPersistentModelIndex remembered = model->index(3, kPosture);  // "G10"
    ASSERT_EQ(describe(*model, remembered.row()), "G10");

    // The persistent index moves with its row when the sort changes, and it keeps its column.
    model->sort(kPosture, Qt::AscendingOrder);
    EXPECT_EQ(describe(*model, remembered.row()), "G10");
    EXPECT_EQ(remembered.column(), kPosture);

    append(*model, {entry(State::correct, 2), entry(State::correct, 3)});
    EXPECT_EQ(describe(*model, remembered.row()), "G10");
    // The appended correct entries sort after the existing Good rows, since equal words keep
    // history order.
    EXPECT_THAT(describe(*model), ElementsAreArray({"G10", "G20", "G02", "G03", "P30", "P05", "U20"}));
}

}  // namespace
}  // namespace spinewise
