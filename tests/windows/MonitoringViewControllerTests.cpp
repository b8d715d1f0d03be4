/*
 * Tests the monitoring tab against a real Preferences store: its interval slider, the three
 * posture-time spin boxes and the tray-icon check box. Controls are found by object name and
 * checked in both directions: a preference change must move the control, and a control change must
 * write the preference. The slider's seven positions, 0 to 6, are the stored interval itself.
 * Position 0 is live watching, 1 to 5 are minutes between checks, and 6 is manual. IntervalSlider
 * adds clickable tick names and a readout that spells the choice out.
 */
#include "support/WindowsTestSupport.hpp"
#include "windows/IntervalSlider.hpp"
#include "windows/MonitoringViewController.hpp"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace spinewise {
namespace {

class MonitoringViewControllerTest : public ::testing::Test {
protected:
    template <class Control>
    Control& control(const char* name) {
        // Looks a control up by object name, as the type the caller names.
        return testing::findControl<Control>(tab, name);
    }

    testing::SettingsHome settings;
    Preferences& preferences = settings.preferences;
    // Declared last, so the settings it reads its first values from already exist.
    MonitoringViewController tab{preferences};
};

TEST_F(MonitoringViewControllerTest, TheIntervalSliderRunsFromLiveThroughTheMinutesToManual) {
    QSlider& slider = control<QSlider>("intervalSlider");
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 6);
    EXPECT_EQ(slider.value(), 1) << "the default: scheduled every minute";

    // Each interval set in the preferences moves the slider to the same integer position.
    for (const double interval : {0.0, 3.0, 6.0}) {
        preferences.setScheduleInterval(interval);
        EXPECT_EQ(slider.value(), int(interval));
    }
    // In the other direction, each slider position is written back as the interval, both ends
    // included.
    for (const int position : {0, 5, 6}) {
        slider.setValue(position);
        EXPECT_EQ(preferences.scheduleInterval(), double(position));
    }
}

/// Where the slider's handle is centred at `position`, as its style draws it.
int handleCentre(const QSlider& slider, int position) {
    // Fills the style option the way the slider would for a chosen position, so the style reports
    // where the handle would sit without moving the real slider.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    // Both position and value are set, so a style that reads either one places the handle at the
    // same spot.
    option.sliderPosition = option.sliderValue = position;
    option.tickPosition = slider.tickPosition();
    option.subControls = QStyle::SC_All;
    // The handle rect is in the slider's own coordinates, so its centre x is measured from the
    // slider's left edge.
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center().x();
}

TEST_F(MonitoringViewControllerTest, EachTickIsNamedUnderItAClickOnTheNamePicksItAndTheChoiceIsSpelledOut) {
    const char* meanings[] = {"Watches all the time",
                              "Every minute",
                              "Every 2 minutes",
                              "Every 3 minutes",
                              "Every 4 minutes",
                              "Every 5 minutes",
                              "Only when you ask, from the menu or the shortcut"};
    // A fixed size, then showing the tab, gives the tick names real geometry to measure.
    tab.resize(560, 360);
    tab.show();
    auto& interval = *tab.findChild<IntervalSlider*>();
    QSlider& slider = interval.slider();

    for (int position = 6; position >= 0; --position) {
        SCOPED_TRACE(position);
        QLabel& name = interval.tickName(position);
        // Maps both points to global coordinates and subtracts them. This puts the name's centre
        // in the slider's coordinates, comparable with handleCentre, and 1 px is allowed for
        // rounding.
        const int nameCentre = name.mapToGlobal(name.rect().center()).x() - slider.mapToGlobal(QPoint(0, 0)).x();
        EXPECT_NEAR(nameCentre, handleCentre(slider, position), 1);
        EXPECT_GE(name.geometry().top(), slider.geometry().bottom()) << "under the slider";

        // Clicking the name, not the slider, must select that position and update the readout.
        QTest::mouseClick(&name, Qt::LeftButton);

        EXPECT_EQ(preferences.scheduleInterval(), double(position));
        EXPECT_EQ(interval.readout().text(), meanings[position]);
    }

    preferences.setScheduleInterval(4);  // as the tray menu does
    EXPECT_EQ(interval.readout().text(), "Every 4 minutes");
}

TEST_F(MonitoringViewControllerTest, MovingTheSliderSetsTheIntervalOnce) {
    testing::ObserverCount intervalSets(preferences, PreferenceKey::scheduleInterval);

    // A feedback loop, with the slider writing and the preference echoing back into the slider,
    // would count more than one write.
    control<QSlider>("intervalSlider").setValue(4);

    EXPECT_EQ(intervalSets.count(), 1) << "following the setting must not write it back";
}

TEST_F(MonitoringViewControllerTest, ThePostureTimesFollowAndWriteTheirSettings) {
    struct Case {
        const char* control;
        // Member-function pointers let one loop check each spin box with its own getter and
        // setter.
        double (Preferences::*read)() const;
        void (Preferences::*write)(double);
    };
    const Case cases[] = {
        {"correctPostureTime", &Preferences::correctPostureTime, &Preferences::setCorrectPostureTime},
        {"poorPostureTime", &Preferences::poorPostureTime, &Preferences::setPoorPostureTime},
        {"unknownPostureTime", &Preferences::unknownPostureTime, &Preferences::setUnknownPostureTime},
    };
    for (const Case& c : cases) {
        auto& seconds = control<QDoubleSpinBox>(c.control);
        EXPECT_EQ(seconds.value(), (preferences.*c.read)()) << c.control;

        (preferences.*c.write)(7.5);
        EXPECT_EQ(seconds.value(), 7.5) << c.control;

        // In the other direction, the spin box writes 12.5 back.
        seconds.setValue(12.5);
        EXPECT_EQ((preferences.*c.read)(), 12.5) << c.control;
    }
}

TEST_F(MonitoringViewControllerTest, TheTrayIconBoxFollowsAndWritesItsSetting) {
    auto& box = control<QCheckBox>("showStatusItemCheckBox");
    EXPECT_EQ(box.text(), "Show icon in the system tray");
    // The tray icon is shown by default.
    EXPECT_TRUE(box.isChecked());

    preferences.setShowStatusBarItem(false);
    EXPECT_FALSE(box.isChecked());

    box.setChecked(true);
    EXPECT_TRUE(preferences.showStatusBarItem());
}

TEST_F(MonitoringViewControllerTest, TurningTheTrayIconOffSaysHowToComeBackHere) {
    auto& box = control<QCheckBox>("showStatusItemCheckBox");
    const auto& hint = control<QLabel>("withoutStatusItemHint");
    EXPECT_TRUE(hint.isHidden());
    const QSize withoutHint = tab.sizeHint();

    // The first click unchecks the box, which is checked by default.
    box.click();
    EXPECT_FALSE(preferences.showStatusBarItem());
    EXPECT_FALSE(hint.isHidden());
    EXPECT_EQ(hint.text(), "Start Spinewise again to open this window.");
    // Showing the hint makes the tab ask for more height.
    EXPECT_GT(tab.sizeHint().height(), withoutHint.height());

    // The second click turns the icon back on, which hides the hint again.
    box.click();
    EXPECT_TRUE(hint.isHidden());
    EXPECT_EQ(tab.sizeHint(), withoutHint) << "no blank row where the hint was";
}

TEST_F(MonitoringViewControllerTest, TheIntervalAndThePostureTimesSayWhatTheyMean) {
    for (const char* name : {"correctPostureTime", "poorPostureTime", "unknownPostureTime"}) {
        // Every posture time's tooltip begins by saying how long.
        EXPECT_THAT(control<QDoubleSpinBox>(name).toolTip().toStdString(), ::testing::StartsWith("How long")) << name;
    }
    EXPECT_THAT(control<QDoubleSpinBox>("poorPostureTime").toolTip().toStdString(),
                ::testing::HasSubstr("before the alert comes"));
    EXPECT_THAT(control<QDoubleSpinBox>("correctPostureTime").toolTip().toStdString(),
                ::testing::HasSubstr("before the alert goes away"));
    // The slider's tooltip mentions the manual position.
    EXPECT_THAT(tab.findChild<IntervalSlider*>()->toolTip().toStdString(), ::testing::HasSubstr("Manual"));
}

}  // namespace
}  // namespace spinewise
