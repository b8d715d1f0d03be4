/*
 * Paints a bar chart of days_ in a plot area inside fixed margins. The left margin holds the 0, 50
 * and 100 % labels and the bottom margin the day labels. Each day gets an equal slot across the
 * plot's width. barRect() gives the bar geometry for painting, and event() finds the day under the
 * pointer from the same slot width. The setters store their value and schedule a repaint.
 */
#include "windows/DailyBarChart.hpp"

#include "statistics/FiguresText.hpp"
#include "windows/TimeZoneCalendar.hpp"

#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>

namespace spinewise {
namespace {

// The left margin fits the percent labels, drawn right-aligned within its width less 4 px; the
// bottom margin fits one line of day labels.
constexpr double kLeftMargin = 36;
constexpr double kTopMargin = 6;
constexpr double kBottomMargin = 18;
constexpr double kRightMargin = 6;

}  // namespace

DailyBarChart::DailyBarChart(QWidget* parent) : QWidget(parent) { setMinimumHeight(110); }

void DailyBarChart::setDays(std::vector<DayFigures> days) {
    days_ = std::move(days);
    update();
}

void DailyBarChart::setMinimumPercent(double percent) {
    minimumPercent_ = percent;
    update();
}

QSize DailyBarChart::sizeHint() const { return {380, 140}; }

QRectF DailyBarChart::plotArea() const {
    return QRectF(rect()).adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

QRectF DailyBarChart::barRect(std::size_t index) const {
    const QRectF plot = plotArea();
    // One slot per day, with at least one so that an empty chart does not divide by zero. The bar
    // takes the middle 70 % of its slot, with 15 % on each side: 7 days over 350 px give 50 px
    // slots and 35 px bars starting 7.5 px in.
    const double slot = plot.width() / static_cast<double>(std::max<std::size_t>(days_.size(), 1));
    // A day with nothing watched gets height 0. at() throws for an index outside days_.
    const double height = plot.height() * days_.at(index).goodPercent().value_or(0) / 100;
    return {plot.left() + slot * static_cast<double>(index) + slot * 0.15, plot.bottom() - height, slot * 0.7, height};
}

QString DailyBarChart::dayLabel(std::size_t index) const {
    const QDate date = toQDate(days_[index].date);
    // A week names its days; a month numbers every fifth day and the last.
    if (days_.size() <= 7) return QLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat);
    // Counting from the last day means the newest day always gets a number: with 30 days, indices
    // 29, 24, 19, 14, 9 and 4 are labelled.
    const bool labelled = (days_.size() - 1 - index) % 5 == 0;
    return labelled ? QString::number(date.day()) : QString();
}

void DailyBarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotArea();
    const QColor text = palette().color(QPalette::WindowText);
    QColor grid = text;
    // Grid lines use the text colour at 20 % opacity, so they follow the palette.
    grid.setAlphaF(0.2f);

    painter.setFont(font());
    // Each label sits in a 16 px box centred vertically on its grid line.
    for (int percent : {0, 50, 100}) {
        const double y = plot.bottom() - plot.height() * percent / 100.0;
        painter.setPen(grid);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(text);
        painter.drawText(QRectF(0, y - 8, kLeftMargin - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("%1 %").arg(percent));
    }

    const QColor reached = palette().color(QPalette::Highlight);
    const QColor below = palette().color(QPalette::Mid);
    for (std::size_t index = 0; index < days_.size(); ++index) {
        const QRectF bar = barRect(index);
        const auto percent = days_[index].goodPercent();
        if (percent) {
            // A bar reaching exactly the threshold counts as reached.
            painter.fillRect(bar, *percent >= minimumPercent_ ? reached : below);
        } else {
            painter.setPen(grid);
            painter.drawLine(QPointF(bar.left(), plot.bottom() - 1), QPointF(bar.right(), plot.bottom() - 1));
        }
        painter.setPen(text);
        // Each label is centred under its bar in a 40 px box. The empty labels of unnumbered days
        // draw nothing.
        painter.drawText(QRectF(bar.center().x() - 20, plot.bottom() + 2, 40, kBottomMargin - 2),
                         Qt::AlignHCenter | Qt::AlignTop, dayLabel(index));
    }

    // The threshold line is drawn last, so it lies over the bars.
    const double y = plot.bottom() - plot.height() * minimumPercent_ / 100;
    painter.setPen(QPen(text, 1, Qt::DashLine));
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
}

bool DailyBarChart::event(QEvent* event) {
    // Only tooltip events are handled here; every other event goes to QWidget.
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QRectF plot = plotArea();
    const double slot = plot.width() / static_cast<double>(std::max<std::size_t>(days_.size(), 1));
    const double offset = help->pos().x() - plot.left();
    // Outside the plot's width, or with no days, any tooltip is hidden and the event still counts
    // as handled.
    if (days_.empty() || offset < 0 || offset >= plot.width()) {
        QToolTip::hideText();
        return true;
    }
    // The day comes from the pointer's x offset divided by the slot width; offset < width keeps
    // the index below days_.size(). Seven 50 px slots and an offset of 120 give day 2.
    const DayFigures& day = days_[static_cast<std::size_t>(offset / slot)];
    const auto percent = day.goodPercent();
    const QString figures = percent ? QString::fromStdString(goodPercentText(*percent) + " good, " +
                                                             watchedTimeText(day.watchedSeconds()) + " watched")
                                    : QStringLiteral("not watched");
    QToolTip::showText(help->globalPos(),
                       QLocale().toString(toQDate(day.date), QLocale::ShortFormat) + QStringLiteral(": ") + figures,
                       this);
    return true;
}

}  // namespace spinewise
