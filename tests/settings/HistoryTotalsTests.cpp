// The history's running totals, kept by the preferences as entries are
// appended and the history is replaced, against a count of the whole history.
#include "support/SettingsTestSupport.hpp"

#include "settings/HistoryTotals.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace spinewise::testing {
namespace {

using State = Posture::State;

/// "=cpu" assigns a history of correct, poor and unknown entries; "+c" appends a correct one.
struct TotalsCase {
    // Printed in failures and used as the instance name.
    std::string name;
    // Applied in order; a step of only "=" assigns an empty history.
    std::vector<std::string> steps;
    // Expected final goodPosturePercentage; nullopt when no entry is correct or poor.
    std::optional<double> percentage;
};

// Prints only the name, so gtest shows the case name in its messages instead of the struct's raw
// bytes.
void PrintTo(const TotalsCase& totalsCase, std::ostream* out) { *out << totalsCase.name; }

State stateOf(char letter) {
    switch (letter) {
    case 'c': return State::correct;
    case 'p': return State::poor;
    // Any letter other than 'c' or 'p', not only 'u', becomes unknown.
    default: return State::unknown;
    }
}

class HistoryTotalsTable : public PreferencesTest, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(HistoryTotalsTable, RunningTotalsMatchACountOfTheWholeHistory) {
    auto preferences = makePreferences();
    // Starts from whatever fresh preferences report; the test expects one more per setHistory and
    // none for appends.
    std::uint64_t assignments = preferences->historyGeneration();
    double start = 0;
    for (const auto& step : GetParam().steps) {
        if (step.front() == '=') {
            std::vector<Posture> history;
            // ++start gives every entry, across all steps, a distinct and rising start.
            for (const char letter : step.substr(1)) history.push_back({stateOf(letter), ++start});
            preferences->setHistory(std::move(history));
            ++assignments;
        } else {
            for (const char letter : step.substr(1)) preferences->appendToHistory({stateOf(letter), ++start});
        }
        // The running totals must equal a fresh count of the whole history after every step, not
        // only at the end.
        EXPECT_EQ(preferences->historyTotals(), HistoryTotals(preferences->history())) << "after " << step;
        EXPECT_EQ(preferences->historyGeneration(), assignments) << "after " << step;
    }
    const auto percentage = preferences->historyTotals().goodPosturePercentage();
    ASSERT_EQ(percentage.has_value(), GetParam().percentage.has_value());
    if (percentage) {
        EXPECT_NEAR(*percentage, *GetParam().percentage, 1e-9);
    }
}

// AssignedThenAppended holds c, u, p, c and then p: two correct and two poor give 2 / 4 = 50.
// AppendsAreCountedAsTheyCome has two correct of three, 200 / 3. ClearingStartsAfresh keeps only
// the last poor entry after "=", so 0.
INSTANTIATE_TEST_SUITE_P(Histories, HistoryTotalsTable,
                         ::testing::Values(TotalsCase{"EmptyHistory", {"="}, std::nullopt},
                                           TotalsCase{"UnknownEntriesOnly", {"=uu", "+u"}, std::nullopt},
                                           TotalsCase{"AppendsAreCountedAsTheyCome", {"+c", "+p", "+c"}, 200.0 / 3},
                                           TotalsCase{"AssignedThenAppended", {"=cupc", "+p"}, 50},
                                           TotalsCase{"PoorOnly", {"=p"}, 0},
                                           TotalsCase{"AnUnknownEntryChangesNothing", {"=c", "+u"}, 100},
                                           TotalsCase{"ClearingStartsAfresh", {"=cccp", "+c", "=", "+p"}, 0},
                                           TotalsCase{"ReplacingRecounts", {"=pp", "+p", "=cu", "+c"}, 100}),
                         [](const ::testing::TestParamInfo<TotalsCase>& param) { return param.param.name; });

// The totals are counted when the file loads, not only from later changes: one correct of two
// gives 50.
TEST_F(PreferencesTest, TheTotalsOfALoadedHistoryAreCountedAtLoading) {
    installFixture("complete.plist");  // one poor, then one correct entry
    const auto preferences = makePreferences();

    EXPECT_EQ(preferences->historyTotals(), HistoryTotals(preferences->history()));
    EXPECT_EQ(preferences->historyTotals().goodPosturePercentage(), 50.0);
}

// Correct / (correct + poor) * 100, unknown entries left out; nullopt instead of a division by
// zero when neither kind occurs.
TEST(HistoryTotalsTest, ThePercentageIsTheShareOfCorrectAmongCorrectAndPoorEntries) {
    const auto totals = [](std::vector<State> states) {
        std::vector<Posture> postures;
        // The start plays no part in the totals.
        for (const auto state : states) postures.push_back(Posture{.state = state, .start = 0});
        return HistoryTotals(postures);
    };
    EXPECT_EQ(totals({}).goodPosturePercentage(), std::nullopt);
    EXPECT_EQ(totals({State::unknown, State::unknown}).goodPosturePercentage(), std::nullopt);
    EXPECT_DOUBLE_EQ(*totals({State::correct, State::unknown, State::poor, State::correct}).goodPosturePercentage(),
                     200.0 / 3);
    EXPECT_EQ(totals({State::poor}).goodPosturePercentage(), 0.0);
    EXPECT_EQ(totals({State::correct}).goodPosturePercentage(), 100.0);
}

}  // namespace
}  // namespace spinewise::testing
