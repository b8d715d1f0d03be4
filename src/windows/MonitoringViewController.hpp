#pragma once

#include "windows/PreferenceBindings.hpp"
#include "windows/PreferencesViewController.hpp"

class QCheckBox;
class QLabel;
class QDoubleSpinBox;

namespace spinewise {

class IntervalSlider;
class Preferences;

/// The "Monitoring" tab: the mode and interval (a slider from Live through 1
/// to 5 minutes to Manual, with what the choice means), how long each posture must last before it counts,
/// and whether the tray icon shows, with how to reach this window without
/// it. Its controls follow the settings and write them.
class MonitoringViewController final : public PreferencesViewController {
public:
    explicit MonitoringViewController(Preferences& preferences, QWidget* parent = nullptr);

private:
    QDoubleSpinBox* addSecondsRow(const QString& label, double (Preferences::*read)() const,
                                  void (Preferences::*write)(double), std::string_view keyPath);

    Preferences& preferences_;
    IntervalSlider* intervalSlider_;
    QCheckBox* showStatusItemCheckBox_;
    /// Shown while the tray icon is off.
    QLabel* withoutStatusItemHint_;
    PreferenceBindings bindings_;
};

}  // namespace spinewise
