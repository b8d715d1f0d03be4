#pragma once

#include "statistics/DayFigures.hpp"

#include <QWidget>

#include <vector>

namespace spinewise {

/// A bar per day: its good share from 0 to 100 %, in the palette's
/// highlight colour when it reaches the chosen share and in a muted one
/// below it, with a dashed line at that share; a day with nothing watched
/// shows only a short mark on the base line. Each bar's tooltip gives the
/// day's date, share and watched time. Painted by itself.
class DailyBarChart final : public QWidget {
public:
    explicit DailyBarChart(QWidget* parent = nullptr);

    /// The days, oldest first.
    void setDays(std::vector<DayFigures> days);
    const std::vector<DayFigures>& days() const { return days_; }
    void setMinimumPercent(double percent);

    /// The bar of the day at `index`, in widget coordinates.
    QRectF barRect(std::size_t index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF plotArea() const;
    QString dayLabel(std::size_t index) const;

    std::vector<DayFigures> days_;
    double minimumPercent_ = 70;
};

}  // namespace spinewise
