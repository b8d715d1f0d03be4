/*
 * Builds the panel's controls once and fills them from refresh(). refresh() works out every day's
 * figures from the history with the current watched-time rule and keeps them with today's date.
 * The range choice and the share spinner only reuse that stored list. showRange() pads the last 7
 * or 30 dates with empty days where the history does not reach them. showStreak() works out the
 * best streak again and sets the chart's threshold.
 */
#include "windows/HistoryStatisticsPanel.hpp"

#include "settings/Preferences.hpp"
#include "statistics/FiguresText.hpp"
#include "statistics/Streak.hpp"
#include "windows/DailyBarChart.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace spinewise {
namespace {

// One day shows its date alone, and a longer streak shows its first and last date. Both dates are
// set whenever days > 0.
QString streakText(const Streak& streak) {
    if (streak.days == 0) return QStringLiteral(": none yet");
    const QString days = streak.days == 1 ? QStringLiteral(": 1 day") : QStringLiteral(": %1 days").arg(streak.days);
    if (streak.days == 1) return days + QStringLiteral(" (%1)").arg(QString::fromStdString(isoDateText(*streak.last)));
    return days + QStringLiteral(" (%1 to %2)")
                      .arg(QString::fromStdString(isoDateText(*streak.first)),
                           QString::fromStdString(isoDateText(*streak.last)));
}

}  // namespace

HistoryStatisticsPanel::HistoryStatisticsPanel(const Preferences& preferences, const Clock& clock,
                                               const LocalCalendar& calendar, QWidget* parent)
    : QWidget(parent), preferences_(preferences), clock_(clock), calendar_(calendar) {
    today_ = new QLabel(this);
    QFont bold = today_->font();
    bold.setBold(true);
    today_->setFont(bold);

    range_ = new QComboBox(this);
    // The item data carries the day count that showRange() reads.
    range_->addItem(QStringLiteral("Last 7 days"), 7);
    range_->addItem(QStringLiteral("Last 30 days"), 30);
    chart_ = new DailyBarChart(this);

    minimumPercent_ = new QSpinBox(this);
    minimumPercent_->setRange(50, 100);
    minimumPercent_->setSingleStep(5);
    minimumPercent_->setSuffix(QStringLiteral(" %"));
    minimumPercent_->setValue(kDefaultMinimumPercent);
    streak_ = new QLabel(this);

    auto* top = new QHBoxLayout;
    top->addWidget(today_, 1);
    top->addWidget(range_);
    auto* streakRow = new QHBoxLayout;
    streakRow->addWidget(new QLabel(QStringLiteral("Best streak at or above"), this));
    streakRow->addWidget(minimumPercent_);
    streakRow->addWidget(streak_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(chart_, 1);
    layout->addLayout(streakRow);

    // Both choices redraw from everyDay_ without reading the history again.
    connect(range_, &QComboBox::currentIndexChanged, this, [this] { showRange(); });
    connect(minimumPercent_, &QSpinBox::valueChanged, this, [this] { showStreak(); });
    // Fills the labels, chart and streak before the panel is first shown.
    refresh();
}

void HistoryStatisticsPanel::refresh() {
    const TimeInterval now = clock_.now();
    // The rule is built again on each refresh, so changed monitoring settings take effect.
    const DailyFigures figures(calendar_, WatchedTimeRule::forSettings(preferences_));
    everyDay_ = figures.everyDay(preferences_.history(), now);
    todayDate_ = calendar_.dateAt(now);
    // With no history, the today line uses an empty day for today's date. Otherwise it uses the
    // last day, which is today.
    const DayFigures today = everyDay_.empty() ? DayFigures{.date = todayDate_} : everyDay_.back();
    today_->setText(QString::fromStdString(todayLine(today)));
    showRange();
    showStreak();
}

void HistoryStatisticsPanel::showRange() {
    const int count = range_->currentData().toInt();
    std::vector<DayFigures> days;
    // Dates from count-1 days back to today, oldest first, each with empty figures: 7 gives
    // today-6 through today.
    for (int back = count - 1; back >= 0; --back) days.push_back({.date = addDays(todayDate_, -back)});
    // everyDay_ ends today: its tail lines up with the range's.
    const auto shared = std::min(days.size(), everyDay_.size());
    // Copies the last min(range, history) days over the range's tail. With 3 days of history and a
    // 7-day range, the first 4 days stay empty.
    std::copy(everyDay_.end() - static_cast<std::ptrdiff_t>(shared), everyDay_.end(),
              days.end() - static_cast<std::ptrdiff_t>(shared));
    chart_->setDays(std::move(days));
}

void HistoryStatisticsPanel::showStreak() {
    chart_->setMinimumPercent(minimumPercent_->value());
    // The streak covers every day read, not only the range shown.
    streak_->setText(streakText(bestStreak(everyDay_, minimumPercent_->value())));
}

}  // namespace spinewise
