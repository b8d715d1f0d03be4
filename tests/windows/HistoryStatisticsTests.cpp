// The history window's figures: today's line, the chart of 7 or 30 days, the
// best streak at a chosen share, the CSV export; and the Qt time zone's
// calendar against the C library's.
#include "statistics/HistoryCsv.hpp"
#include "statistics/StatisticsTestSupport.hpp"
#include "support/ScopedTimeZone.hpp"
#include "support/WindowsTestSupport.hpp"
#include "windows/DailyBarChart.hpp"
#include "windows/HistoryStatisticsPanel.hpp"
#include "windows/HistoryWindowController.hpp"
#include "windows/TimeZoneCalendar.hpp"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace spinewise::testing {
namespace {

// Each zone is set for the whole process, so SystemLocalCalendar follows it through the C library
// while TimeZoneCalendar reads the same zone through QTimeZone. The zones differ in whole and
// half-hour offsets and in daylight-saving rules.
TEST(TimeZoneCalendar, AgreesWithTheCLibraryOnEveryDayOfTheYear) {
    for (const char* zone : {"Europe/Berlin", "America/Santiago", "Asia/Kolkata", "America/St_Johns"}) {
        SCOPED_TRACE(zone);
        ScopedTimeZone scoped(zone);
        const SystemLocalCalendar system;
        const TimeZoneCalendar qt{QTimeZone(QByteArray(zone))};
        // ASSERT ends the test at the first day where the two disagree; the trace names the zone
        // and the date text names the day.
        for (Date date = date2026("01-01"); date <= date2026("12-31"); date = addDays(date, 1)) {
            const TimeInterval start = system.startOf(date);
            ASSERT_EQ(qt.startOf(date), start) << isoDateText(date);
            // The offset is compared twelve hours after the day's start, well inside the day and
            // away from its boundaries.
            ASSERT_EQ(qt.utcOffsetAt(start + 12 * 3600), system.utcOffsetAt(start + 12 * 3600)) << isoDateText(date);
        }
    }
}

class HistoryStatisticsTest : public ::testing::Test {
protected:
    HistoryStatisticsTest() {
        // Every minute (an entry counts 105 s at most). 03-03: 105 s good;
        // 03-04: 60 s good, 105 s poor; today: 60 s good, 30 s poor until now.
        preferences.setScheduleInterval(1);
        // Each entry is "month-day time verdict", with c for correct and p for poor. Today's last
        // entry is still running when the clock is read.
        preferences.setHistory(historyOf(
            {"03-03 10:00:00 c", "03-04 10:00:00 c", "03-04 10:01:00 p", "03-05 11:00:00 c", "03-05 11:01:00 p"}));
        // The clock is set thirty seconds after the last entry, so the running poor entry counts
        // 30 s today.
        settings.clock.set(localTime("03-05 11:01:30"));
    }

    /// The chart's good shares, oldest first, -1 for a day with nothing watched.
    std::vector<long> shownPercents() {
        std::vector<long> percents;
        for (const auto& day : panel().chart().days())
            percents.push_back(day.goodPercent() ? std::lround(*day.goodPercent()) : -1);
        return percents;
    }
    HistoryStatisticsPanel& panel() { return controller.statisticsPanel(); }

    // Declared before the controller, so the process zone is set before the controller is built
    // and restored only after it is destroyed.
    ScopedTimeZone zone{"Europe/Berlin"};
    SettingsHome settings;
    Preferences& preferences = settings.preferences;
    // A fixed English locale and a fixed zone make the label texts and day boundaries the same on
    // every machine.
    HistoryWindowController controller{preferences, settings.notifications, QLocale(QLocale::English), settings.clock,
                                       QTimeZone("Europe/Berlin")};
};

TEST_F(HistoryStatisticsTest, ShowsTodayTheLastDaysAndTheBestStreak) {
    controller.showWindow();

    // Today counts 60 s good and 30 s poor: 60 of 90 s is 67 %, and 90 s reads as 1 min.
    EXPECT_EQ(panel().todayLabel().text(), "Today: 67 % good (1 min watched)");
    ASSERT_EQ(panel().chart().days().size(), 7u);
    EXPECT_EQ(panel().chart().days().front().date, date2026("02-27"));
    // Only the last three days have entries. The first has 105 of 105 s good, which is 100 %; the
    // second has 60 of 165 s, which is 36 %; today is 67 %.
    EXPECT_EQ(shownPercents(), (std::vector<long>{-1, -1, -1, -1, 100, 36, 67}));
    // At the default 70 % only the oldest day qualifies, so the best streak is that single day.
    EXPECT_EQ(panel().minimumPercentChoice().value(), 70);
    EXPECT_EQ(panel().streakLabel().text(), ": 1 day (2026-03-03)");

    // Index 1 picks 30 days, which still end today and so start 29 days earlier.
    panel().rangeChoice().setCurrentIndex(1);
    EXPECT_EQ(panel().chart().days().size(), 30u);
    EXPECT_EQ(panel().chart().days().front().date, date2026("02-04"));
    EXPECT_EQ(panel().chart().days().back().date, date2026("03-05"));

    // At 50 % both the oldest day and today qualify but are not adjacent, so there are two streaks
    // of one day each, and the label names the later one. At 100 % only the oldest day is left.
    panel().minimumPercentChoice().setValue(50);
    EXPECT_EQ(panel().streakLabel().text(), ": 1 day (2026-03-05)");
    panel().minimumPercentChoice().setValue(100);
    EXPECT_EQ(panel().streakLabel().text(), ": 1 day (2026-03-03)");
}

TEST_F(HistoryStatisticsTest, FollowsTheHistoryWhileOpen) {
    controller.showWindow();

    // The poor entry starts at the current clock time, 30 s after the last one. The clock then
    // moves 30 s more before a correct entry begins.
    preferences.appendToHistory({.state = Posture::State::poor, .start = settings.clock.now()});
    settings.clock.set(localTime("03-05 11:02:00"));
    preferences.appendToHistory({.state = Posture::State::correct, .start = settings.clock.now()});
    // Today now has 60 s good and 60 s poor, from two poor entries of 30 s each, and the new
    // correct entry has lasted nothing yet: 50 % of 2 min.
    EXPECT_EQ(panel().todayLabel().text(), "Today: 50 % good (2 min watched)");

    // The open window follows the cleared history without being reopened.
    controller.clearHistory();
    EXPECT_EQ(panel().todayLabel().text(), "Today: nothing watched yet");
    EXPECT_EQ(panel().streakLabel().text(), ": none yet");
    EXPECT_EQ(shownPercents(), std::vector<long>(7, -1));
}

TEST_F(HistoryStatisticsTest, BarsReachingTheShareAreHighlighted) {
    controller.showWindow();
    DailyBarChart& chart = panel().chart();
    // A fixed size gives the bars measurable heights. Each colour is sampled at the centre of a
    // bar's rectangle in the rendered image.
    chart.resize(380, 140);

    const QImage image = chart.grab().toImage();
    const auto colourAt = [&](std::size_t day) { return image.pixel(chart.barRect(day).center().toPoint()); };

    // The oldest history day reaches the 70 % share and takes the palette's highlight colour; the
    // next day falls short and takes Mid.
    EXPECT_EQ(colourAt(4), chart.palette().color(QPalette::Highlight).rgb());  // 100 %
    EXPECT_EQ(colourAt(5), chart.palette().color(QPalette::Mid).rgb());        // 36 %
    // Heights follow the shares: 100 against 36 is about 2.8 times.
    EXPECT_GT(chart.barRect(4).height(), 2.5 * chart.barRect(5).height());
    // Day 0 has nothing watched and draws no bar.
    EXPECT_EQ(chart.barRect(0).height(), 0);
}

std::string contentsOf(const std::filesystem::path& path) {
    std::ostringstream contents;
    contents << std::ifstream(path).rdbuf();
    return contents.str();
}

TEST_F(HistoryStatisticsTest, ExportsTheHistoryAsCsv) {
    const auto file = settings.home.path() / "history.csv";

    // An empty optional means the file was written; otherwise the optional holds the message.
    EXPECT_EQ(controller.exportHistory(QString::fromStdString(file.string())), std::nullopt);

    // Each entry becomes one row: its start in ISO 8601 with the zone's offset, then the state
    // word as stored rather than the window's Good or Poor.
    EXPECT_EQ(contentsOf(file),
              "date,state\n"
              "2026-03-03T10:00:00+01:00,correct\n"
              "2026-03-04T10:00:00+01:00,correct\n"
              "2026-03-04T10:01:00+01:00,poor\n"
              "2026-03-05T11:00:00+01:00,correct\n"
              "2026-03-05T11:01:00+01:00,poor\n");
}

TEST_F(HistoryStatisticsTest, AnUnwritablePathIsRefusedWithTheReason) {
    // One path lies in a folder that does not exist, and the other is the home directory itself.
    // Both must fail.
    const auto missingFolder = settings.home.path() / "no such folder" / "history.csv";
    const auto aFolder = settings.home.path();
    // The chooser hands the failing path to the export action, so the action's alert must carry
    // the same message as the direct call.
    controller.setExportPathChooser([&] { return QString::fromStdString(missingFolder.string()); });

    const auto intoMissingFolder = controller.exportHistory(QString::fromStdString(missingFolder.string()));
    const auto overAFolder = controller.exportHistory(QString::fromStdString(aFolder.string()));

    ASSERT_TRUE(intoMissingFolder);
    EXPECT_TRUE(intoMissingFolder->startsWith("The history could not be exported: "))
        << intoMissingFolder->toStdString();
    // The system's reason follows the fixed prefix.
    EXPECT_TRUE(intoMissingFolder->contains("No such file or directory")) << intoMissingFolder->toStdString();
    ASSERT_TRUE(overAFolder);
    // The failed exports leave the directory as it was and create no missing folder.
    EXPECT_TRUE(std::filesystem::is_directory(aFolder));
    EXPECT_FALSE(std::filesystem::exists(missingFolder.parent_path()));

    controller.showWindow();
    // Triggering the action asks the chooser and exports. On failure it shows a message box as a
    // child of the window, without blocking the test.
    controller.exportAction().trigger();
    auto* alert = controller.window().findChild<QMessageBox*>();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(), *intoMissingFolder);
    alert->close();
}

TEST_F(HistoryStatisticsTest, ACancelledChoiceWritesNothing) {
    bool asked = false;
    // An empty path from the chooser ends the export: the chooser is still asked, but no alert is
    // shown.
    controller.setExportPathChooser([&] {
        asked = true;
        return QString();
    });
    controller.exportAction().trigger();

    EXPECT_TRUE(asked);
    EXPECT_EQ(controller.window().findChild<QMessageBox*>(), nullptr);
}

}  // namespace
}  // namespace spinewise::testing
