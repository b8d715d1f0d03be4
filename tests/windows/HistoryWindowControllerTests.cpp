/*
 * Drives HistoryWindowController against a real Preferences store and checks what its table, its
 * clear action and its confirmation box show. Each test fills the history through Preferences,
 * shows the window, and reads rows back through the table view's own model, so the expected order
 * is the one on screen, sorting included. Clearing goes through a window-modal QMessageBox found
 * as a child of the window, and only its Delete button empties the history. The English (United
 * States) locale fixes the date, time and number formats the expectations rely on.
 */
#include "foundation/Clock.hpp"
#include "support/WindowsTestSupport.hpp"
#include "windows/HistoryTableModel.hpp"
#include "windows/HistoryWindowController.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace spinewise {
namespace {

// Finds a message-box button by its exact visible text. It throws instead of returning null, so a
// missing or renamed button fails the test and names the title it looked for.
QAbstractButton& buttonTitled(QMessageBox& box, const QString& title) {
    for (QAbstractButton* button : box.buttons())
        if (button->text() == title) return *button;
    throw std::runtime_error("no button " + title.toStdString());
}

using ::testing::ElementsAre;
using State = Posture::State;

class HistoryWindowControllerTest : public ::testing::Test {
protected:
    /// The posture column as the table shows it, top to bottom.
    std::vector<std::string> shownPostures() {
        // Goes through the view's model, so rows come back in the order the table shows them.
        QTableView& table = controller.tableView();
        std::vector<std::string> words;
        for (int row = 0; row < table.model()->rowCount(); ++row)
            words.push_back(
                table.model()->index(row, HistoryTableModel::kPostureColumn).data().toString().toStdString());
        return words;
    }
    QString shownDate(int row) {
        return controller.tableView().model()->index(row, HistoryTableModel::kDateColumn).data().toString();
    }

    testing::SettingsHome settings;
    Preferences& preferences = settings.preferences;
    QLocale locale{QLocale::English, QLocale::UnitedStates};
    // Members are initialised in declaration order, so the settings, the preferences reference and
    // the locale all exist before the controller is built from them.
    HistoryWindowController controller{preferences, settings.notifications, locale};
};

TEST_F(HistoryWindowControllerTest, AnEmptyHistoryShowsNoRowsAndCannotBeCleared) {
    controller.showWindow();

    EXPECT_TRUE(shownPostures().empty());
    // With nothing to delete, the clear action is disabled.
    EXPECT_FALSE(controller.clearHistoryAction().isEnabled());
}

TEST_F(HistoryWindowControllerTest, EveryRecordIsARowNewestFirst) {
    // Records are given oldest first, at times 100 to 400. The expectation is the reverse, and
    // State::correct is named "Good".
    preferences.setHistory({{State::correct, 100}, {State::poor, 200}, {State::unknown, 300}, {State::unknown, 400}});

    controller.showWindow();

    EXPECT_THAT(shownPostures(), ElementsAre("Unknown", "Unknown", "Poor", "Good"));
    EXPECT_TRUE(controller.clearHistoryAction().isEnabled());
}

TEST_F(HistoryWindowControllerTest, DatesAreShownInTheUsersLocaleWithSeconds) {
    // 2026-03-04 05:06:07 UTC, shown in the local time zone.
    const TimeInterval start = 1'772'600'767.0 - kUnixToReferenceDate;
    preferences.setHistory({{State::poor, start}});
    const QDateTime local = QDateTime::fromSecsSinceEpoch(1'772'600'767);

    EXPECT_EQ(shownDate(0),
              locale.toString(local.date(), QLocale::ShortFormat) + " " + local.time().toString("h:mm:ss AP"));
}

TEST_F(HistoryWindowControllerTest, ARecordAppendedWhileOpenAppearsAtTheTop) {
    preferences.setHistory({{State::correct, 100}});
    controller.showWindow();

    // Appending while the window is open must reach the table without reopening it.
    preferences.appendToHistory({State::poor, 200});

    EXPECT_THAT(shownPostures(), ElementsAre("Poor", "Good"));
}

TEST_F(HistoryWindowControllerTest, TheUsersSortOrderSurvivesNewRecords) {
    preferences.setHistory({{State::poor, 100}, {State::correct, 200}});
    controller.showWindow();
    // Ascending date is the opposite of the default newest-first order, so the new record landing
    // at the bottom shows the user's sort was kept.
    controller.tableView().sortByColumn(HistoryTableModel::kDateColumn, Qt::AscendingOrder);

    preferences.appendToHistory({State::unknown, 300});

    EXPECT_THAT(shownPostures(), ElementsAre("Poor", "Good", "Unknown"));
}

TEST_F(HistoryWindowControllerTest, TheSpansSortedByLengthFollowTheMonitoringSettings) {
    // 150 s, then 1000 s: both more than a cycle of the default interval (1 min 45 s), less than a live span.
    preferences.setHistory({{State::poor, 0}, {State::correct, 150}, {State::unknown, 1150}});
    controller.showWindow();
    // Sorted longest first. The running span comes after the finished ones in every ordering
    // checked below.
    controller.tableView().sortByColumn(HistoryTableModel::kLastedColumn, Qt::DescendingOrder);
    EXPECT_THAT(shownPostures(), ElementsAre("Poor", "Good", "Unknown")) << "105 s twice, in history order; running";

    // Live monitoring keeps the real lengths, so the 1000 s span comes before the 150 s one.
    preferences.setScheduleInterval(0);  // live
    EXPECT_THAT(shownPostures(), ElementsAre("Good", "Poor", "Unknown")) << "1000 s, 150 s, running";
    // The lengths shown depend on the interval and the posture times, so a change to either
    // re-sorts and re-renders the open table. After this one, both finished spans read the same.
    preferences.setScheduleInterval(6);  // manual: one burst of 5 + 10 + 30 s
    preferences.setUnknownPostureTime(2);
    EXPECT_EQ(controller.tableView().model()->index(0, HistoryTableModel::kLastedColumn).data().toString(), "37 s");
    EXPECT_EQ(controller.tableView().model()->index(1, HistoryTableModel::kLastedColumn).data().toString(), "37 s");
}

TEST_F(HistoryWindowControllerTest, ClearHistoryAsksFirstWithCancelAsTheDefault) {
    preferences.setHistory({{State::correct, 100}, {State::poor, 200}, {State::unknown, 300}});
    controller.showWindow();

    // Triggering the action only opens the question. The box is looked up as a child of the
    // history window.
    controller.clearHistoryAction().trigger();

    auto* question = controller.window().findChild<QMessageBox*>();
    ASSERT_NE(question, nullptr) << "the history went without a question";
    EXPECT_EQ(question->text(), "Delete all 3 entries of your posture history?");
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    ASSERT_NE(question->defaultButton(), nullptr);
    EXPECT_EQ(question->defaultButton()->text(), "Cancel");
    // Escape and Enter both land on Cancel, which is both the escape button and the default
    // button.
    EXPECT_EQ(question->escapeButton(), static_cast<QAbstractButton*>(question->defaultButton()));
    EXPECT_EQ(preferences.history().size(), 3U) << "nothing is deleted while the question is open";
}

TEST_F(HistoryWindowControllerTest, OnlyDeleteClearsTheHistory) {
    const struct {
        const char* answer;
        std::function<void(QMessageBox&)> give;
        bool cleared;
    } answers[] = {
        {"Esc", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        {"Cancel", [](QMessageBox& box) { buttonTitled(box, "Cancel").click(); }, false},
        {"Delete", [](QMessageBox& box) { buttonTitled(box, "Delete").click(); }, true},
    };
    // Each answer starts over with two records and a freshly shown window, since an earlier round
    // may have cleared them.
    for (const auto& [answer, give, cleared] : answers) {
        SCOPED_TRACE(answer);
        preferences.setHistory({{State::correct, 100}, {State::poor, 200}});
        controller.showWindow();
        // QPointer turns null once the box is deleted, which is how the wait below sees it gone.
        QPointer<QMessageBox> question = &controller.askToClearHistory();
        // Waits until the box is the active window, so the simulated keys reach it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(question));

        give(*question);

        EXPECT_TRUE(QTest::qWaitFor([&] { return question.isNull(); })) << "the answered question stays";
        // Only the Delete answer expects an empty history, an empty table and a disabled clear
        // action. Every other answer keeps all three.
        EXPECT_EQ(preferences.history().empty(), cleared);
        EXPECT_EQ(shownPostures().empty(), cleared);
        EXPECT_EQ(controller.clearHistoryAction().isEnabled(), !cleared);
        EXPECT_TRUE(controller.window().isVisible()) << "answering the question closes no window";
    }
}

TEST_F(HistoryWindowControllerTest, TheQuestionCountsInTheUsersLocaleAndHasASingular) {
    std::vector<Posture> history;
    // 1234 records one second apart, to check the locale's digit grouping in the count.
    for (int entry = 0; entry < 1234; ++entry) history.push_back({State::correct, TimeInterval(entry)});
    preferences.setHistory(history);
    EXPECT_EQ(controller.askToClearHistory().text(), "Delete all 1,234 entries of your posture history?");

    preferences.setHistory({{State::poor, 100}});
    // A single record switches to the singular wording, not just to a different number.
    EXPECT_EQ(controller.askToClearHistory().text(), "Delete the 1 entry of your posture history?");
}

TEST_F(HistoryWindowControllerTest, TheTableFollowsTheHistoryOnlyOnceBuiltAndThenAlsoWhileClosed) {
    preferences.setHistory({{State::correct, 100}});
    EXPECT_FALSE(controller.isWindowLoaded()) << "a change before the first showing builds nothing";

    controller.showWindow();
    // Closing hides the window, but the built table still follows the record appended afterwards.
    controller.window().close();
    preferences.appendToHistory({State::poor, 200});

    EXPECT_THAT(shownPostures(), ElementsAre("Poor", "Good"));
}

}  // namespace
}  // namespace spinewise
