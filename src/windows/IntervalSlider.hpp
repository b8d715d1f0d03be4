#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QSlider;

namespace spinewise {

/// The choice of "scheduleInterval": a slider from Live (0) through 1 to 5
/// minutes to Manual (6), each tick named right under it (a click on a name
/// picks its position), and a line under them that says what the chosen
/// position means. It asks for the width at which no two names meet and
/// every meaning shows whole.
class IntervalSlider final : public QWidget {
public:
    static constexpr int kLivePosition = 0;
    static constexpr int kManualPosition = 6;

    explicit IntervalSlider(QWidget* parent = nullptr);

    QSlider& slider() const { return *slider_; }
    QLabel& tickName(int position) const { return *tickNames_.at(static_cast<std::size_t>(position)); }
    QLabel& readout() const { return *readout_; }

    /// What a position means: "Every 3 minutes" and the like.
    static QString meaning(int position);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Where the slider's handle is centred at `position`, in the slider's
    /// coordinates, were the slider `sliderWidth` wide.
    int handleCentre(int position, int sliderWidth) const;
    /// The narrowest slider under whose ticks the names keep apart.
    int leastSliderWidth() const;
    /// Room on each side of the slider, so that the end names centre under their ticks.
    int sideMargin() const;
    void placeChildren();

    QSlider* slider_;
    std::array<QLabel*, kManualPosition + 1> tickNames_{};
    QLabel* readout_;
};

}  // namespace spinewise
