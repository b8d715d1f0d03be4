#pragma once

#include "foundation/Clock.hpp"
#include "statistics/DayFigures.hpp"

#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QSpinBox;

namespace spinewise {

class DailyBarChart;
class Preferences;

/// The figures above the history table: today's good share and watched
/// time, a bar chart of the last 7 or 30 days (a choice beside it), and the
/// best streak of days at or above a share the user picks (70 % at first).
/// refresh() reads the history once, for every day it covers; the choices
/// redraw from what it read.
class HistoryStatisticsPanel final : public QWidget {
public:
    static constexpr int kDefaultMinimumPercent = 70;

    /// `preferences`, `clock` and `calendar` outlive the panel.
    HistoryStatisticsPanel(const Preferences& preferences, const Clock& clock, const LocalCalendar& calendar,
                           QWidget* parent = nullptr);

    /// Reads the history and the settings again.
    void refresh();

    QLabel& todayLabel() { return *today_; }
    /// 7 or 30 days.
    QComboBox& rangeChoice() { return *range_; }
    DailyBarChart& chart() { return *chart_; }
    QSpinBox& minimumPercentChoice() { return *minimumPercent_; }
    QLabel& streakLabel() { return *streak_; }

private:
    void showRange();
    void showStreak();

    const Preferences& preferences_;
    const Clock& clock_;
    const LocalCalendar& calendar_;
    /// Every day from the first entry to today, oldest first.
    std::vector<DayFigures> everyDay_;
    Date todayDate_{};
    QLabel* today_ = nullptr;
    QComboBox* range_ = nullptr;
    DailyBarChart* chart_ = nullptr;
    QSpinBox* minimumPercent_ = nullptr;
    QLabel* streak_ = nullptr;
};

}  // namespace spinewise
