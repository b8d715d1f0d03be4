/*
 * Builds the Monitoring pane: the interval slider, three seconds fields and the tray-icon
 * checkbox. Each widget writes its preference through a plain signal connection and is refreshed
 * from it through a bindings_ callback. Every callback blocks its widget's signals, so showing a
 * stored value never writes it back. The hint under the checkbox shows only while the tray icon is
 * off.
 */
#include "windows/MonitoringViewController.hpp"

#include "settings/Preferences.hpp"
#include "settings/SettingRanges.hpp"
#include "windows/IntervalSlider.hpp"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace spinewise {
MonitoringViewController::MonitoringViewController(Preferences& preferences, QWidget* parent)
    : PreferencesViewController(QStringLiteral("Monitoring"), parent), preferences_(preferences),
      intervalSlider_(new IntervalSlider(this)),
      showStatusItemCheckBox_(new QCheckBox(QStringLiteral("Show icon in the system tray"), this)),
      withoutStatusItemHint_(new QLabel(QStringLiteral("Start Spinewise again to open this window."), this)),
      bindings_(preferences) {
    // Object names let findChild() locate these widgets.
    showStatusItemCheckBox_->setObjectName(QStringLiteral("showStatusItemCheckBox"));
    withoutStatusItemHint_->setObjectName(QStringLiteral("withoutStatusItemHint"));

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Check posture:"), intervalSlider_);
    intervalSlider_->setToolTip(
        QStringLiteral("Live: the camera watches all the time. 1 to 5 min: a short check each time, the camera off "
                       "in between. Manual: only when you choose \u201CCheck Posture\u201D or press the shortcut."));
    // Each row pairs a getter and a setter member pointer with the key whose changes refresh its
    // field.
    const struct {
        const char* label;
        const char* name;
        const char* tip;
        double (Preferences::*read)() const;
        void (Preferences::*write)(double);
        std::string_view key;
    } secondsRows[] = {
        {"Correct posture after:", "correctPostureTime",
         "How long your eyes must stay above the line before the alert goes away", &Preferences::correctPostureTime,
         &Preferences::setCorrectPostureTime, PreferenceKey::correctPostureTime},
        {"Poor posture after:", "poorPostureTime", "How long your eyes may stay below the line before the alert comes",
         &Preferences::poorPostureTime, &Preferences::setPoorPostureTime, PreferenceKey::poorPostureTime},
        {"No face after:", "unknownPostureTime",
         "How long the camera may see no face (you left, or the light is poor) before the alert goes away and the "
         "check ends",
         &Preferences::unknownPostureTime, &Preferences::setUnknownPostureTime, PreferenceKey::unknownPostureTime},
    };
    for (const auto& row : secondsRows) {
        // Rows join the form in array order, after the slider row and before the two checkbox
        // rows.
        QDoubleSpinBox* seconds = addSecondsRow(QString::fromUtf8(row.label), row.read, row.write, row.key);
        seconds->setObjectName(QString::fromUtf8(row.name));
        seconds->setToolTip(QString::fromUtf8(row.tip));
    }
    form->addRow(QString(), showStatusItemCheckBox_);
    form->addRow(QString(), withoutStatusItemHint_);

    // The slider position, 0 to 6, is stored as the interval.
    connect(&intervalSlider_->slider(), &QSlider::valueChanged, this,
            [this](int position) { preferences_.setScheduleInterval(position); });
    connect(showStatusItemCheckBox_, &QCheckBox::toggled, this,
            [this](bool on) { preferences_.setShowStatusBarItem(on); });
    // The blocked signals also stop the readout's own connection in IntervalSlider, which is why
    // the readout text is set by hand here.
    bindings_.follow(PreferenceKey::scheduleInterval, [this] {
        QSlider& slider = intervalSlider_->slider();
        const QSignalBlocker quiet(slider);
        // The stored interval is rounded to the nearest position: 2.6 gives 3.
        slider.setValue(int(std::lround(preferences_.scheduleInterval())));
        intervalSlider_->readout().setText(IntervalSlider::meaning(slider.value()));
    });
    bindings_.follow(PreferenceKey::showStatusBarItem, [this] {
        const QSignalBlocker quiet(showStatusItemCheckBox_);
        showStatusItemCheckBox_->setChecked(preferences_.showStatusBarItem());
        // The row goes with its hint, spacing and all.
        static_cast<QFormLayout*>(layout())->setRowVisible(withoutStatusItemHint_, !preferences_.showStatusBarItem());
        // Showing or hiding the hint row changes the pane's height, so the window is fitted again.
        fitWindowToContent();
    });
}

QDoubleSpinBox* MonitoringViewController::addSecondsRow(const QString& label, double (Preferences::*read)() const,
                                                        void (Preferences::*write)(double), std::string_view keyPath) {
    auto* seconds = new QDoubleSpinBox(this);
    // Whole and half seconds up to kLongestPostureTime, shown to one decimal.
    seconds->setRange(0, kLongestPostureTime);
    seconds->setDecimals(1);
    seconds->setSingleStep(0.5);
    seconds->setSuffix(QStringLiteral(" s"));
    // Without keyboard tracking, valueChanged fires only on Enter or on losing focus, so typing
    // "12" does not store 1 first.
    seconds->setKeyboardTracking(false);
    static_cast<QFormLayout*>(layout())->addRow(label, seconds);
    // The setter member pointer is called on preferences_ with the new value.
    connect(seconds, &QDoubleSpinBox::valueChanged, this,
            [this, write](double value) { (preferences_.*write)(value); });
    bindings_.follow(keyPath, [this, seconds, read] {
        // Blocked so that showing the stored value does not call the setter again.
        const QSignalBlocker quiet(seconds);
        seconds->setValue((preferences_.*read)());
    });
    return seconds;
}

}  // namespace spinewise
