/*
 * Lays out a slider, seven tick names and a readout line by hand: placeChildren() sets every
 * child's geometry on each resize, asking the style where the handle would sit at each position so
 * that each name centres under its tick. The size hint is worked out so that no two names overlap:
 * leastSliderWidth() takes the widest pair of neighbouring names and adds the width that the
 * slider's ends cost, measured on a probe width. A left click on a name passes through
 * eventFilter() and sets the slider, and valueChanged keeps the readout current.
 */
#include "windows/IntervalSlider.hpp"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace spinewise {
namespace {

// The gap between the slider, the row of names and the readout.
constexpr int kSpacing = 2;
/// The least room between two neighbouring tick names.
constexpr int kNameGap = 6;
/// A slider width on which the handle's travel is measured.
constexpr int kProbeWidth = 1000;

QString tickNameText(int position) {
    // Only the two ends get words; 1 to 5 show their number of minutes.
    if (position == IntervalSlider::kLivePosition) return QStringLiteral("Live");
    if (position == IntervalSlider::kManualPosition) return QStringLiteral("Manual");
    return QString::number(position);
}

}  // namespace

IntervalSlider::IntervalSlider(QWidget* parent)
    : QWidget(parent), slider_(new QSlider(Qt::Horizontal, this)), readout_(new QLabel(this)) {
    slider_->setObjectName(QStringLiteral("intervalSlider"));
    // With a range of 0 to 6 in steps of 1, the slider value is also the index into tickNames_.
    slider_->setRange(kLivePosition, kManualPosition);
    slider_->setPageStep(1);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(1);
    for (int position = kLivePosition; position <= kManualPosition; ++position) {
        auto* name = new QLabel(tickNameText(position), this);
        name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        name->setCursor(Qt::PointingHandCursor);
        // Presses on a name go to this widget's eventFilter().
        name->installEventFilter(this);
        tickNames_.at(static_cast<std::size_t>(position)) = name;
    }
    readout_->setObjectName(QStringLiteral("intervalReadout"));
    // The readout is the connection's context, so the lambda goes with the label.
    connect(slider_, &QSlider::valueChanged, readout_, [this](int position) { readout_->setText(meaning(position)); });
    readout_->setText(meaning(slider_->value()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString IntervalSlider::meaning(int position) {
    if (position == kLivePosition) return QStringLiteral("Watches all the time");
    if (position == kManualPosition) return QStringLiteral("Only when you ask, from the menu or the shortcut");
    // The singular is needed for 1; 3 gives "Every 3 minutes".
    if (position == 1) return QStringLiteral("Every minute");
    return QStringLiteral("Every %1 minutes").arg(position);
}

QSize IntervalSlider::sizeHint() const {
    int widestMeaning = 0;
    for (int position = kLivePosition; position <= kManualPosition; ++position)
        widestMeaning = std::max(widestMeaning, readout_->fontMetrics().horizontalAdvance(meaning(position)));
    // The widest of the seven meanings plus the margin and frame on both sides, so no meaning is
    // clipped.
    const int readoutWidth = widestMeaning + 2 * (readout_->margin() + readout_->frameWidth());
    // The slider row, the name row (measured on the first name) and the readout row, with a gap
    // after each of the first two.
    const int height = slider_->sizeHint().height() + kSpacing + tickNames_[0]->sizeHint().height() + kSpacing +
                       readout_->sizeHint().height();
    return {std::max(2 * sideMargin() + leastSliderWidth(), readoutWidth), height};
}

int IntervalSlider::leastSliderWidth() const {
    // Neighbouring names centre under ticks at least this far apart...
    int tickDistance = 0;
    for (int position = kLivePosition; position < kManualPosition; ++position) {
        const int left = tickName(position).sizeHint().width();
        const int right = tickName(position + 1).sizeHint().width();
        // Halves are rounded up: names 31 and 40 wide need centres 16 + 20 + 6 = 42 apart.
        tickDistance = std::max(tickDistance, (left + 1) / 2 + (right + 1) / 2 + kNameGap);
    }
    // ...and the slider's ends take what the handle's travel leaves.
    const int travel = handleCentre(kManualPosition, kProbeWidth) - handleCentre(kLivePosition, kProbeWidth);
    // Example: a tick distance of 42 gives 42 × 6 + 20 + 1 = 273.
    return tickDistance * (kManualPosition - kLivePosition) + (kProbeWidth - travel) + 1;
}

// The minimum equals the hint, so layouts never squeeze the names together.
QSize IntervalSlider::minimumSizeHint() const { return sizeHint(); }

void IntervalSlider::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

bool IntervalSlider::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The watched object is compared with the name labels; its index is its position.
        const auto found = std::ranges::find(tickNames_, watched);
        if (found != tickNames_.end()) {
            slider_->setValue(static_cast<int>(found - tickNames_.begin()));
            // The press is consumed so it goes no further.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int IntervalSlider::handleCentre(int position, int sliderWidth) const {
    // A style option built like the slider's own, but with any width, so positions can be measured
    // at widths the slider does not have.
    QStyleOptionSlider option;
    option.initFrom(slider_);
    option.rect.setWidth(sliderWidth);
    option.orientation = slider_->orientation();
    option.minimum = slider_->minimum();
    option.maximum = slider_->maximum();
    option.sliderPosition = position;
    option.sliderValue = position;
    option.tickPosition = slider_->tickPosition();
    option.tickInterval = slider_->tickInterval();
    option.pageStep = slider_->pageStep();
    option.singleStep = slider_->singleStep();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle | QStyle::SC_SliderTickmarks;
    return slider_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider_).center().x();
}

int IntervalSlider::sideMargin() const {
    const int widestEnd = std::max(tickNames_.front()->sizeHint().width(), tickNames_.back()->sizeHint().width());
    // The end names centre under the end ticks, so half of the wider one must fit beside the
    // slider.
    return widestEnd / 2;
}

void IntervalSlider::placeChildren() {
    const int margin = sideMargin();
    const int sliderHeight = slider_->sizeHint().height();
    // Clamped at 0 so a very narrow widget gives no negative width.
    slider_->setGeometry(margin, 0, std::max(0, width() - 2 * margin), sliderHeight);
    const int namesTop = sliderHeight + kSpacing;
    int namesHeight = 0;
    for (int position = kLivePosition; position <= kManualPosition; ++position) {
        QLabel& name = tickName(position);
        const QSize size = name.sizeHint();
        // Adding slider_->x() turns the slider's coordinates into this widget's.
        const int centre = slider_->x() + handleCentre(position, slider_->width());
        name.setGeometry(centre - size.width() / 2, namesTop, size.width(), size.height());
        namesHeight = std::max(namesHeight, size.height());
    }
    // The readout spans the full width under the tallest name.
    readout_->setGeometry(0, namesTop + namesHeight + kSpacing, width(), readout_->sizeHint().height());
}

}  // namespace spinewise
