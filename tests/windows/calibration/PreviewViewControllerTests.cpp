// The calibration tab on virtual time: a scripted camera whose frames cross
// the real frame queue, a scripted face detector (or the real one on a
// photograph), settings, presets and login item under a test home.
#include "windows/calibration/PreviewViewController.hpp"

#include "foundation/SerialQueue.hpp"
#include "support/CalibrationTestSupport.hpp"
#include "support/EngineTestSupport.hpp"
#include "support/VirtualClock.hpp"
#include "windows/calibration/CameraChooser.hpp"
#include "windows/calibration/PresetsPopover.hpp"
#include "windows/calibration/PreviewFrameAnalyzer.hpp"
#include "windows/calibration/PreviewPicture.hpp"
#include "windows/calibration/PreviewView.hpp"

#include "settings/Presets.hpp"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>

namespace spinewise::testing {
namespace {

using State = Posture::State;

/// The preview is 400x300; the scripted frames are 160x120, so they fill it
/// at 2.5 points a pixel, and with the eye level at 0.5 (150 points) eyes
/// below row 60 of a frame are poor: kUprightFace is correct, kSlumpedFace poor.
/// Each scripted frame comes one detection interval after the last on the
/// detection's clock, so the face is looked for in every one.
class CalibrationTabTest : public ::testing::Test {
protected:
    // Two devices the scripted backend offers; the chooser lists them in this order.
    inline static const VideoDevice kBuiltIn{"usb-Built-in_Camera-video-index0", "Built-in Camera"};
    inline static const VideoDevice kExternal{"usb-External_Camera-video-index0", "External Camera"};

    CalibrationTabTest() {
        // A runnable launcher script, which the login item needs before it will write its
        // autostart entry.
        std::ofstream(launcher) << "#!/bin/sh\n";
        std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
        // The scripted detector reports whatever face the test last put into faces.
        tab = makeTab(Detector(std::make_unique<ScriptedFaceDetector>(faces)));
    }

    // Fixes the preview at 400x300, which the frame scaling in the class comment relies on; the
    // detector is paced on frameClock, separately from the main queue's clock.
    std::unique_ptr<PreviewViewController> makeTab(Detector detector) {
        auto made = std::make_unique<PreviewViewController>(
            CalibrationEnvironment{main, camera, preferences, presets,
                                   LoginItem(std::string(LoginItem::kLauncherIdentifier), autostart, launcher)},
            PacedFaceDetection(std::move(detector), frameClock), work);
        made->previewView().setFixedSize(400, 300);
        made->show();
        made->loadViewIfNeeded();
        return made;
    }

    // Starts the camera session, as showing the tab does.
    void appear() { tab->viewDidAppear(); }

    /// A frame showing `face` goes through the camera and its frame queue;
    /// the main queue then shows it, at the current virtual time.
    void showFrame(std::optional<FaceFeature> face,
                   cv::Mat frame = cv::Mat(kFrameHeight, kFrameWidth, CV_8UC3, cv::Scalar::all(128))) {
        // The face is set before the capture so the detector finds it in this frame.
        faces->set(face);
        // One detection interval on the frame clock makes a search due for this frame.
        frameClock.set(frameClock.now() + PacedFaceDetection::kInterval);
        const auto pending = main.pendingTaskCount();
        // The backend hands the frame to the camera, and the analysis runs on the work queue
        // before a result is posted to the main queue.
        backend->capture(std::move(frame));
        // Polls until the main queue gains a task, which shows the frame's result has been posted.
        ASSERT_TRUE(eventually([&] { return main.pendingTaskCount() != pending; }, 20))
            << "the frame never reached the main queue";
        main.runPending();
        takeRepaintedPictures();
    }

    /// Shows the pictures made again for a new tint or size.
    void takeRepaintedPictures() {
        // An empty task on the serial queue returns only after every earlier task has finished, so
        // pictures made again are posted before the main queue runs.
        work.sync([] {});
        main.runPending();
    }

    QImage rendered() const {
        // Renders into an ARGB32 image of the view's size, so pixels compare with qRgb values.
        QImage image(tab->previewView().size(), QImage::Format_ARGB32);
        tab->previewView().render(&image);
        return image;
    }
    std::optional<State> state() const {
        const auto& posture = tab->posture().posture();
        // nullopt until the first posture arrives.
        return posture ? std::optional(posture->state) : std::nullopt;
    }
    bool textShown() const { return tab->previewView().hud().isNoFaceTextVisible(); }
    // nullopt while the picture is untinted.
    const std::optional<MonochromeFilter>& tint() const { return tab->pictureFilter(); }

    // Timers, ticks and posture start times run on the main queue's virtual clock, while
    // frameClock alone paces face detection.
    VirtualMainQueue main{kStart};
    VirtualClock frameClock{kStart};
    /// Outlives the camera's frame deliveries and the tab.
    SerialQueue work{"test.preview", "spinewise-prevw"};
    TemporaryDirectory home;
    const std::filesystem::path autostart = home.path() / "xdg/autostart";
    const std::filesystem::path launcher = home.path() / "spinewise-launcher";
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
    // A 1440x900 main screen.
    FakeMainScreen screen{Rect{0, 0, 1440, 900}};
    ResourceBundle resources{SPINEWISE_RESOURCE_DIR};
    NotificationCenter notifications;
    Preferences preferences{
        preferencesEnvironmentIn(home.path(), alerts, screen, resources, main.clock(), notifications)};
    Presets presets{ApplicationDirectory(home.path() / "data", alerts), main.clock()};
    // Declared before camera: the lambda below stores the backend while camera is being built, and
    // a later default initialiser would set it back to null.
    ScriptedCaptureBackend* backend = nullptr;
    Camera camera{[this] {
                      auto scripted = std::make_unique<ScriptedCaptureBackend>(std::vector{kBuiltIn, kExternal});
                      backend = scripted.get();
                      return scripted;
                  }(),
                  CameraEnvironment{main, preferences, *alerts, main.clock(), notifications}};
    // Shared with each scripted detector; tests set the next face here and read how many frames
    // were searched.
    std::shared_ptr<FaceScript> faces = std::make_shared<FaceScript>();
    LogRecorder log;
    // Declared last, so it is destroyed before the camera, queues and settings it uses.
    std::unique_ptr<PreviewViewController> tab;
};

TEST_F(CalibrationTabTest, IsTheCalibrationTab) { EXPECT_EQ(tab->label(), "Calibration"); }

TEST_F(CalibrationTabTest, TakesTheCameraAsItAppearsAndStopsItAsItDisappears) {
    EXPECT_FALSE(camera.isSessionRunning());

    appear();
    EXPECT_TRUE(camera.isSessionRunning());
    // The camera logs the class now receiving its frames.
    EXPECT_THAT(log.lines(), ::testing::Contains("Camera delegate: PreviewViewController"));

    tab->viewDidDisappear();
    EXPECT_FALSE(camera.isSessionRunning());

    // After a disappear, appearing again restarts the camera and frames flow as before.
    appear();
    showFrame(kUprightFace);
    EXPECT_EQ(state(), State::correct);
}

TEST_F(CalibrationTabTest, ShowsTheFrameWithTheFaceMappedOntoThePreview) {
    appear();
    showFrame(kUprightFace);

    // Face (40, 60, 80, 60) and eyes at (60, 100), (100, 100), scaled by 2.5.
    EXPECT_EQ(tab->previewView().hud().detectedFace(),
              (DetectedFace{Rect{100, 150, 200, 150}, Point{150, 250}, Point{250, 250}}));
    // The frame's uniform grey 128 reaches the preview's corner, so the frame fills it without
    // bars.
    EXPECT_EQ(rendered().pixel(5, 5), qRgb(128, 128, 128));
    // The start is the main queue's time, still kStart, and not the frame clock, which showFrame
    // moved one interval ahead.
    EXPECT_EQ(tab->posture().posture()->start, kStart);
}

TEST_F(CalibrationTabTest, TintsInTheAlertColourWhilePoorKeepsItWhileTheFaceIsLostAndClearsWhenCorrect) {
    // Taken from the setting as the view loaded, not the initial filter.
    const MonochromeFilter alert = MonochromeFilter::forAlertColor(preferences.notificationColor());
    // The test would prove nothing if the setting's filter equalled the initial one.
    ASSERT_NE(alert, MonochromeFilter::initial());
    appear();

    showFrame(kUprightFace);
    EXPECT_EQ(tint(), std::nullopt);

    showFrame(kSlumpedFace);
    EXPECT_EQ(state(), State::poor);
    EXPECT_EQ(tint(), alert);

    showFrame(std::nullopt);
    EXPECT_EQ(state(), State::unknown);
    EXPECT_EQ(tint(), alert);
    EXPECT_EQ(tab->previewView().hud().detectedFace(), std::nullopt);

    showFrame(kUprightFace);
    EXPECT_EQ(tint(), std::nullopt);
}

TEST_F(CalibrationTabTest, ANewAlertColourTintsFromTheNextChangeIntoPoorOn) {
    appear();
    showFrame(kSlumpedFace);
    const auto before = tint();

    // An alert colour with alpha 0.5 while the posture is poor.
    preferences.setNotificationColor(Color{0, 0, 1, 0.5});
    // Still poor, so the tint is kept, old colour and all.
    showFrame(kSlumpedFace);
    EXPECT_EQ(tint(), before);

    // Going unknown and then poor again is a change into poor, which takes the new colour.
    showFrame(std::nullopt);
    showFrame(kSlumpedFace);
    // The alpha of 0.5 is dropped to 1 and the intensity is 0.8.
    EXPECT_EQ(tint(), (MonochromeFilter{Color{0, 0, 1, 1}, 0.8}));
}

TEST_F(CalibrationTabTest, TheNoFaceTextNeverShowsForAFaceMissingBriefly) {
    appear();  // ticks at +0.3, +0.6, ...
    showFrame(kUprightFace);
    // The face goes at +0.05 and returns at +0.25, so no tick finds it missing longer than the 0.3
    // s delay.
    main.advance(0.05);
    showFrame(std::nullopt);
    main.advance(0.2);
    showFrame(kUprightFace);

    main.advance(1);
    EXPECT_FALSE(textShown());
}

// Times count from kStart: the face goes at +0.05, so at the +0.3 tick it has been missing 0.25 s,
// within the delay, and at the +0.6 tick 0.55 s, past it. The text changes only on ticks, so it
// lingers from the face's return at +1.1 until the +1.2 tick.
TEST_F(CalibrationTabTest, TheNoFaceTextShowsAtTheFirstTickAfterTheDelayAndGoesAtTheFirstTickWithAFace) {
    appear();
    showFrame(kUprightFace);
    main.advance(0.05);
    showFrame(std::nullopt);  // lost at +0.05

    main.advance(0.5);  // the tick at +0.3 came too early
    EXPECT_FALSE(textShown());
    main.advance(0.1);  // the tick at +0.6
    EXPECT_TRUE(textShown());

    main.advance(0.45);
    showFrame(kUprightFace);  // back at +1.1
    EXPECT_TRUE(textShown());
    main.advance(0.1);  // the tick at +1.2
    EXPECT_FALSE(textShown());
}

TEST_F(CalibrationTabTest, TheNoFaceTextKeepsItsStateWhileTheTabIsAway) {
    appear();
    showFrame(std::nullopt);
    // Missing since kStart, so the +0.3 tick sees exactly the delay and the +0.6 tick shows the
    // text.
    main.advance(0.6);
    ASSERT_TRUE(textShown());

    // Leaving the tab freezes the text as it is; it is not cleared.
    tab->viewDidDisappear();
    main.advance(5);
    EXPECT_TRUE(textShown());
}

// The band is the open interval (0.1, 0.9): both bounds and anything outside them leave the level
// at 0.42, which each case resets.
TEST_F(CalibrationTabTest, SetsTheEyeLevelOnlyStrictlyInsideTheBand) {
    const struct {
        double fraction;
        bool taken;
    } cases[] = {{0.1, false}, {0.9, false}, {0.101, true}, {0.899, true}, {0.5, true}, {0.05, false}, {1.2, false}};
    for (const auto& [fraction, taken] : cases) {
        SCOPED_TRACE(fraction);
        preferences.setEyeLevelInPercent(0.42);
        tab->setEyeLevelFromPointer(fraction);
        EXPECT_EQ(preferences.eyeLevelInPercent(), taken ? fraction : 0.42);
    }
}

TEST_F(CalibrationTabTest, ADragBeyondTheTopLeavesTheLastLevelInsideTheBand) {
    auto& view = tab->previewView();
    // Levels count up from the preview's bottom: y 150 of 300 gives 1 - 150/300 = 0.5.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(preferences.eyeLevelInPercent(), 0.5);
    // y 60 gives 0.8, while y -20 would give about 1.07, outside the band, so that move and the
    // release are ignored.
    QTest::mouseMove(&view, QPoint(200, 60));
    QTest::mouseMove(&view, QPoint(200, -20));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, -20));

    EXPECT_DOUBLE_EQ(preferences.eyeLevelInPercent(), 0.8);
}

TEST_F(CalibrationTabTest, TheLineMovesWithTheLevelButOnlyShowsWithAFace) {
    appear();
    showFrame(std::nullopt);
    // A click at y 60 sets 0.8, which is 240 points up, row 60 from the top; with no face the line
    // is not drawn at all.
    QTest::mouseClick(&tab->previewView(), Qt::LeftButton, {}, QPoint(200, 60));
    EXPECT_DOUBLE_EQ(preferences.eyeLevelInPercent(), 0.8);
    EXPECT_EQ(yellowPixels(rendered()), 0);

    showFrame(faceWithEyesAt(110));  // eyes at 275 points: above the line at 240
    EXPECT_EQ(state(), State::correct);
    // The whole 400-point width of row 60 is the yellow line.
    EXPECT_EQ(yellowPixelsInRow(rendered(), 60), 400);

    preferences.setEyeLevelInPercent(0.3);  // as a preset does
    // 0.3 is 90 points up, row 210, and the line follows without a new frame.
    EXPECT_EQ(yellowPixelsInRow(rendered(), 210), 400);
}

TEST_F(CalibrationTabTest, SaysInThreeLinesWhatToDoWhatTheTintMeansAndWhenMonitoringStarts) {
    const struct {
        double scheduleInterval;
        bool iconShown;
        const char* start;
    } cases[] = {
        {3, true, "Monitoring starts when you close this window; Spinewise's icon is in the system tray."},
        {0, false, "Monitoring starts when you close this window; start Spinewise again to come back here."},
        {6, true, "Close this window, then check your posture from Spinewise's icon in the system tray."},
        {6, false, "Close this window, then check your posture with the shortcut (Notifications tab)."},
    };
    // The third line depends on the schedule interval and on whether the tray icon shows; the
    // cases cover intervals of 3, 0 and 6, the last both with and without the icon.
    for (const auto& [scheduleInterval, iconShown, start] : cases) {
        SCOPED_TRACE(start);
        preferences.setScheduleInterval(scheduleInterval);
        preferences.setShowStatusBarItem(iconShown);

        const QStringList lines = tab->instruction().text().split('\n');

        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], "Sit upright, then drag the yellow line to the height of your eyes.");
        EXPECT_EQ(lines[1], "The picture is tinted while your eyes are below the line.");
        EXPECT_EQ(lines[2], start);
    }
    // The instruction sits wholly above the preview.
    EXPECT_LE(tab->instruction().geometry().bottom(), tab->previewView().geometry().top());
}

TEST_F(CalibrationTabTest, ThePlacementButtonPutsTheLineJustBelowTheLowerEyeWithinTheBand) {
    constexpr double margin = PreviewViewController::kLineMarginBelowEyes;
    // The closest doubles strictly inside the band (0.1, 0.9), which is where out-of-band
    // placements are clamped.
    const double lowest = std::nextafter(0.1, 1.0);
    const double highest = std::nextafter(0.9, 0.0);
    // Eye heights in frame pixels; the preview shows them 2.5 times larger, 300 points high.
    const struct {
        double leftEye;
        double rightEye;
        double level;
    } cases[] = {
        {60, 60, 150.0 / 300 - margin},
        {100, 80, 200.0 / 300 - margin},  // the lower eye counts
        {80, 100, 200.0 / 300 - margin},
        {10, 10, lowest},     // below the band: just inside it
        {119, 119, highest},  // above it
    };
    // The frame is 120 high and shown 2.5 times larger, so an eye at 60 sits 150 points up,
    // 150/300; the lower eye decides, so eyes at 100 and 80 give 200/300. Eyes at 10 give 25/300,
    // below the band, and eyes at 119 give 297.5/300, above it.
    appear();
    for (const auto& [leftEye, rightEye, level] : cases) {
        SCOPED_TRACE(::testing::PrintToString(leftEye) + ", " + ::testing::PrintToString(rightEye));
        preferences.setEyeLevelInPercent(0.5);
        const FaceFeature face{Rect{40, 40, 80, 60}, Point{60, leftEye}, Point{100, rightEye}};
        showFrame(face);
        ASSERT_TRUE(tab->placeLineButton().isEnabled());

        tab->placeLineButton().click();
        // Waits out the whole countdown before reading the level.
        main.advance(PreviewViewController::kPlacementCountdownSeconds);

        EXPECT_DOUBLE_EQ(preferences.eyeLevelInPercent(), level);
        showFrame(face);
        // At the lowest level the line sits at about 30 points, above eyes at 25, so an upright
        // state is not expected there.
        if (level > lowest) {
            EXPECT_EQ(state(), State::correct) << "an upright user sits above the line";
        }
    }
}

TEST_F(CalibrationTabTest, ThePlacementButtonCountsThreeSecondsDownOnThePreviewThenTakesTheEyesSeenThen) {
    appear();
    preferences.setEyeLevelInPercent(0.5);
    showFrame(kSlumpedFace);

    tab->placeLineButton().click();
    // The label reads 3 at the press; each second moves it one down, and the level must not change
    // until the last second ends.
    std::vector<QString> shown{tab->countdownLabel().text()};
    for (int second = 1; second < PreviewViewController::kPlacementCountdownSeconds; ++second) {
        main.advance(1);
        EXPECT_EQ(preferences.eyeLevelInPercent(), 0.5) << "taken early, after " << second << " s";
        shown.push_back(tab->countdownLabel().text());
    }
    EXPECT_THAT(shown, ::testing::ElementsAre("3", "2", "1"));
    EXPECT_TRUE(tab->countdownLabel().isVisible());
    EXPECT_EQ(tab->countdownLabel().parentWidget(), &tab->previewView()) << "counted on the preview";
    // The face changes during the countdown, and the eyes of this later frame are the ones taken.
    showFrame(kUprightFace);  // the user sits up meanwhile

    main.advance(1);

    // Eyes at row 100 of the frame: 250 points up the 300-point preview.
    EXPECT_DOUBLE_EQ(preferences.eyeLevelInPercent(), 250.0 / 300 - PreviewViewController::kLineMarginBelowEyes)
        << "the eyes of the last frame, not of the press";
    EXPECT_FALSE(tab->countdownLabel().isVisible());
    EXPECT_EQ(tab->placementCountdown(), std::nullopt);
}

TEST_F(CalibrationTabTest, EscASecondPressOrLeavingTheTabStopsTheCountdown) {
    const struct {
        const char* name;
        std::function<void()> stop;
    } stops[] = {
        {"Esc",
         [&] {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&tab->placeLineButton(), &escape);
             // An accepted Esc stops the countdown here and goes no further, so the window does
             // not close.
             EXPECT_TRUE(escape.isAccepted()) << "Esc went on to the window";
         }},
        {"second press", [&] { tab->placeLineButton().click(); }},
        {"tab left", [&] { tab->viewDidDisappear(); }},
    };
    for (const auto& [name, stop] : stops) {
        SCOPED_TRACE(name);
        // Appearing again each time restarts the camera for the case after "tab left".
        appear();
        preferences.setEyeLevelInPercent(0.42);
        showFrame(kUprightFace);
        tab->placeLineButton().click();
        // Stops one second into the three-second countdown.
        main.advance(1);

        stop();
        // Waits longer than a whole countdown, so a countdown left running would have set the
        // level.
        main.advance(PreviewViewController::kPlacementCountdownSeconds);

        EXPECT_EQ(preferences.eyeLevelInPercent(), 0.42);
        EXPECT_FALSE(tab->countdownLabel().isVisible());
        EXPECT_EQ(tab->placementCountdown(), std::nullopt);
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&tab->placeLineButton(), &escape);
    // With no countdown the button leaves Esc unaccepted, so it passes on to the window.
    EXPECT_FALSE(escape.isAccepted()) << "without a countdown Esc is the window's";
}

TEST_F(CalibrationTabTest, ThePlacementButtonIsOffWhileNoEyesAreSeen) {
    EXPECT_FALSE(tab->placeLineButton().isEnabled()) << "before the first frame";
    appear();
    showFrame(kUprightFace);
    EXPECT_TRUE(tab->placeLineButton().isEnabled());

    showFrame(std::nullopt);
    EXPECT_FALSE(tab->placeLineButton().isEnabled());
    preferences.setEyeLevelInPercent(0.42);
    // Called directly while no eyes are seen, placement changes nothing.
    tab->placeLineBelowEyes();
    EXPECT_EQ(preferences.eyeLevelInPercent(), 0.42);
}

/// The preview shows a camera message: white text on black, where the frames were grey.
bool showsAMessageInsteadOfThePicture(const QImage& preview) {
    // Counts the bright pixels, gray above 200, which the grey frames never have.
    int white = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x) white += qGray(preview.pixel(x, y)) > 200 ? 1 : 0;
    // A black corner shows the frame is gone, and over 100 bright pixels show text.
    return preview.pixel(5, 5) == qRgb(0, 0, 0) && white > 100;
}

TEST_F(CalibrationTabTest, WithoutACameraThePreviewSaysSoAndTakesOnePluggedInThen) {
    appear();
    showFrame(kUprightFace);
    backend->unplug(kBuiltIn.uniqueID);
    backend->unplug(kExternal.uniqueID);
    // Delivers the unplug notifications; the message itself waits for the next text refresh.
    main.runPending();
    main.advance(PreviewViewController::kTextRefreshInterval);

    EXPECT_EQ(tab->previewView().cameraMessage(), "No camera found. Connect a camera or choose another.");
    EXPECT_TRUE(showsAMessageInsteadOfThePicture(rendered()));
    EXPECT_FALSE(tab->cameraChooser().isEnabled());
    EXPECT_FALSE(tab->placeLineButton().isEnabled());

    // The external camera is taken up once plugged in, without being chosen.
    backend->plugIn(kExternal);
    main.runPending();
    main.advance(PreviewViewController::kTextRefreshInterval);

    EXPECT_EQ(tab->previewView().cameraMessage(), "");
    EXPECT_EQ(camera.videoInputDevice(), kExternal);
    EXPECT_TRUE(tab->cameraChooser().isEnabled());
    showFrame(kUprightFace);
    // The yellow line at row 150 is the level 0.5, drawn again now that a face is seen.
    EXPECT_EQ(yellowPixelsInRow(rendered(), 150), 400) << "the picture and the line are back";
}

TEST_F(CalibrationTabTest, ACameraThatCannotBeOpenedIsSaidSoInItsOwnWordsUntilAnotherIsChosen) {
    const auto busy = CaptureError::make(CaptureErrorCode::cannotOpen, "The camera is busy.");
    const struct {
        const char* name;
        std::function<void()> fail;
        // Row 0 is the built-in camera and row 1 the external one.
        int other;  ///< the chooser's row of the camera chosen then
    } cases[] = {
        {"refused when chosen",
         [&] {
             // Choosing the external camera fails with the busy error; the errors are cleared
             // afterwards so a later choice of it succeeds.
             backend->attachErrors[kExternal.uniqueID] = busy;
             emit tab->cameraChooser().activated(1);
             backend->attachErrors.clear();
         },
         0},
        {"failing once running", [&] { backend->fail(busy); }, 1},
    };
    appear();
    // The cases share one appearance, so the second one runs on the built-in camera the first ends
    // with.
    for (const auto& [name, fail, other] : cases) {
        SCOPED_TRACE(name);
        showFrame(kUprightFace);
        fail();
        main.advance(PreviewViewController::kTextRefreshInterval);

        EXPECT_EQ(tab->previewView().cameraMessage(),
                  "The camera is busy. Choose another camera, or close the program that uses it.");
        EXPECT_TRUE(showsAMessageInsteadOfThePicture(rendered()));

        // Choosing another camera clears the message and starts a session on it.
        emit tab->cameraChooser().activated(other);

        EXPECT_EQ(tab->previewView().cameraMessage(), "");
        EXPECT_TRUE(camera.isSessionRunning());
        showFrame(kUprightFace);
        EXPECT_EQ(state(), State::correct);
    }
}

TEST_F(CalibrationTabTest, StartAtLoginSwitchesTheLoginItemAndTheSettingFollowsEachSuccess) {
    const auto entry = autostart / "com.brightfold.spinewise-launcher.desktop";

    // Each click turns the login item on or off, and the setting changes only after the switch
    // succeeds.
    tab->launchAtLoginBox().click();
    EXPECT_TRUE(preferences.launchAtLogin());
    EXPECT_TRUE(std::filesystem::exists(entry));

    tab->launchAtLoginBox().click();
    EXPECT_FALSE(preferences.launchAtLogin());
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_TRUE(tab->loginItemMessage().text().isEmpty());
}

TEST_F(CalibrationTabTest, AFailedLoginItemChangeShowsTheErrorAndKeepsTheSetting) {
    // A file stands where the autostart entry's parent folder must go, so writing the entry fails.
    std::ofstream(home.path() / "xdg") << "a file where the folder should be";

    tab->launchAtLoginBox().click();

    // The setting and the box both stay off after the failure.
    EXPECT_FALSE(preferences.launchAtLogin());
    EXPECT_FALSE(tab->launchAtLoginBox().isChecked());
    EXPECT_EQ(tab->loginItemMessage().text(), "Failed to enable login item.");
    EXPECT_THAT(log.lines(), ::testing::ElementsAre("Failed to enable login item."));
}

TEST_F(CalibrationTabTest, EnablingWithoutARunnableLauncherShowsTheFailureAndWritesNoEntry) {
    // With no launcher left to run, enabling fails before any entry is written.
    std::filesystem::remove(launcher);

    tab->launchAtLoginBox().click();

    EXPECT_FALSE(preferences.launchAtLogin());
    EXPECT_FALSE(tab->launchAtLoginBox().isChecked());
    EXPECT_EQ(tab->loginItemMessage().text(), "Failed to enable login item.");
    EXPECT_FALSE(std::filesystem::exists(autostart / "com.brightfold.spinewise-launcher.desktop"));
}

TEST_F(CalibrationTabTest, ShowOnStartUpIsBoundToItsSetting) {
    const bool initial = preferences.showPreferencesWindowOnStartUp();
    EXPECT_EQ(tab->showOnStartUpBox().isChecked(), initial);

    // The box writes the setting, and the setting drives the box back.
    tab->showOnStartUpBox().click();
    EXPECT_EQ(preferences.showPreferencesWindowOnStartUp(), !initial);

    preferences.setShowPreferencesWindowOnStartUp(initial);
    EXPECT_EQ(tab->showOnStartUpBox().isChecked(), initial);
}

TEST_F(CalibrationTabTest, TheCameraChooserShowsTheInputAndSelectsThePickedDevice) {
    auto& chooser = tab->cameraChooser();
    ASSERT_EQ(chooser.count(), 2);
    EXPECT_EQ(chooser.itemText(0), "Built-in Camera");
    EXPECT_EQ(chooser.itemText(1), "External Camera");
    EXPECT_EQ(chooser.currentIndex(), 0);

    // Emitted as the user's pick; the choice switches the camera and is saved as the selected
    // device.
    emit chooser.activated(1);

    EXPECT_EQ(camera.videoInputDevice(), kExternal);
    EXPECT_EQ(preferences.selectedVideoDeviceUID(), kExternal.uniqueID);
    EXPECT_EQ(chooser.currentIndex(), 1);
}

TEST_F(CalibrationTabTest, ThePresetsButtonOpensThePopupAboveItAndClosesIt) {
    auto& button = tab->presetsButton();
    EXPECT_EQ(button.text(), "Presets...");

    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_NE(tab->presetsPopover(), nullptr);
    EXPECT_TRUE(tab->presetsPopover()->isVisible());
    EXPECT_EQ(button.text(), "Hide Presets");
    // The popup's frame ends exactly one row above the button's top, so it sits right above it.
    EXPECT_EQ(tab->presetsPopover()->frameGeometry().bottom() + 1, button.mapToGlobal(QPoint(0, 0)).y());

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(tab->presetsPopover()->isVisible());
    EXPECT_EQ(button.text(), "Presets...");
}

TEST_F(CalibrationTabTest, ThePresetsPopupClosesWhenTheTabDisappears) {
    appear();
    QTest::mouseClick(&tab->presetsButton(), Qt::LeftButton);

    // Leaving the tab closes the popup and puts the button's text back.
    tab->viewDidDisappear();

    EXPECT_FALSE(tab->presetsPopover()->isVisible());
    EXPECT_EQ(tab->presetsButton().text(), "Presets...");
}

TEST_F(CalibrationTabTest, TheAnalyzerWantsAndTakesNoFrameWhileItsLastResultWaitsForTheMainThread) {
    const auto script = std::make_shared<FaceScript>();
    int shown = 0;
    // An analyzer built alone, with callbacks for the analysed frame and for pictures made again.
    const auto analyzer = PreviewFrameAnalyzer::make(
        PacedFaceDetection(Detector(std::make_unique<ScriptedFaceDetector>(script)), frameClock), work, main,
        [&](AnalyzedFrame frame) {
            ++shown;
            EXPECT_EQ(frame.imageSize, (Size{160, 120}));
            EXPECT_EQ(frame.picture.size(), QSize(160, 120));
        },
        [](QImage) {});
    analyzer->setArea(QSize(160, 120));
    const cv::Mat frame(120, 160, CV_8UC3, cv::Scalar::all(90));

    EXPECT_TRUE(analyzer->wantsFrame());
    // While a frame is in analysis or its result waits for the main queue, no frame is wanted, and
    // the second frame passed here is dropped unsearched.
    analyzer->camera(camera, frame, Rect{0, 0, 160, 120});
    EXPECT_FALSE(analyzer->wantsFrame());
    analyzer->camera(camera, frame, Rect{0, 0, 160, 120});
    work.sync([] {});
    EXPECT_EQ(script->frameCount(), 1);
    main.runPending();
    EXPECT_EQ(shown, 1);

    // Makes a search due again, so the next frame is searched.
    frameClock.set(frameClock.now() + PacedFaceDetection::kInterval);
    analyzer->camera(camera, frame, Rect{0, 0, 160, 120});
    work.sync([] {});
    // Detaching before the main queue runs drops the result that is already posted.
    analyzer->detach();
    main.runPending();
    EXPECT_EQ(script->frameCount(), 2);
    EXPECT_EQ(shown, 1) << "a result that arrives after detach is dropped";
}

TEST_F(CalibrationTabTest, TheAnalyzerWantsAtMostAboutFifteenFramesASecondAndLooksForFacesInTen) {
    const auto analyzer = PreviewFrameAnalyzer::make(
        PacedFaceDetection(Detector(std::make_unique<ScriptedFaceDetector>(faces)), frameClock), work, main,
        [](AnalyzedFrame) {}, [](QImage) {});
    const cv::Mat frame(120, 160, CV_8UC3, cv::Scalar::all(90));
    // A 30 fps camera's frames for one second; those the analyzer wants are taken at once.
    int taken = 0;
    for (int index = 0; index < 30; ++index) {
        // One second of frames at 1/30 s steps on the frame clock, each taken at once when wanted.
        frameClock.set(kStart + index / 30.0);
        if (!analyzer->wantsFrame()) continue;
        ++taken;
        analyzer->camera(camera, frame, Rect{0, 0, 160, 120});
        work.sync([] {});
        main.runPending();
    }
    EXPECT_EQ(taken, 15);
    // Searches are due every 0.1 s: in 10 of the 15 frames taken (0, 0.13, 0.2, 0.33, 0.4, ...).
    EXPECT_EQ(faces->frameCount(), 10);
}

TEST_F(CalibrationTabTest, FramesComingFasterThanTheDetectionPaceShowTheFaceFoundLast) {
    appear();
    showFrame(kUprightFace);
    const auto face = tab->previewView().hud().detectedFace();
    ASSERT_TRUE(face);

    // The next frame 0.05 s later: the picture is new, the face is not looked for.
    faces->set(kSlumpedFace);
    // Half a detection interval: too soon for a search, though the frame itself is still shown.
    frameClock.set(frameClock.now() + PacedFaceDetection::kInterval / 2);
    const auto pending = main.pendingTaskCount();
    const int searches = faces->frameCount();
    // A darker grey, so the new picture can be told from the old.
    backend->capture(cv::Mat(kFrameHeight, kFrameWidth, CV_8UC3, cv::Scalar::all(60)));
    ASSERT_TRUE(eventually([&] { return main.pendingTaskCount() != pending; }, 20));
    main.runPending();

    EXPECT_EQ(faces->frameCount(), searches);
    // The face and posture from the last search stay while no search runs.
    EXPECT_EQ(tab->previewView().hud().detectedFace(), face);
    EXPECT_EQ(state(), State::correct);
    EXPECT_EQ(rendered().pixel(5, 5), qRgb(60, 60, 60));
}

TEST_F(CalibrationTabTest, ThePictureArrivesFittedAndTintedWhilePoorSoThePaintOnlyDrawsIt) {
    const MonochromeTint alert(MonochromeFilter::forAlertColor(preferences.notificationColor()));
    appear();
    const QImage photo = testPhoto("grace_hopper.jpg");  // 512x600: 256x300 in the 400x300 preview
    // The photo fitted to 256x300 with no tint, as the preview should show it while upright.
    const QImage plain = previewPicture(bgrFrame(photo), QSize(400, 300), nullptr);
    // Eyes in the photo's pixels, above and below the line at half its height.
    const FaceFeature upright = faceWithEyesAt(500);
    const FaceFeature slumped = faceWithEyesAt(100);

    showFrame(upright, bgrFrame(photo));
    EXPECT_EQ(tab->previewView().picture(), plain);

    showFrame(slumped, bgrFrame(photo));
    ASSERT_EQ(state(), State::poor);
    // The frame that turned poor is made again with the tint, so it is tinted too.
    EXPECT_EQ(tab->previewView().picture(), alert.tinted(plain)) << "the frame that turned poor, made again tinted";
    // (400 - 256) / 2 = 72 points of bar on each side; the picture's top 10 rows appear tinted
    // from x 72.
    EXPECT_EQ(rendered().copy(72, 0, 256, 10),
              alert.tinted(plain).copy(0, 0, 256, 10).convertToFormat(QImage::Format_ARGB32));

    showFrame(slumped, bgrFrame(photo));
    EXPECT_EQ(tab->previewView().picture(), alert.tinted(plain)) << "later frames come tinted";

    showFrame(upright, bgrFrame(photo));
    EXPECT_EQ(tab->previewView().picture(), plain);
}

TEST_F(CalibrationTabTest, AResizeMakesTheLastFramesPictureAgainForTheNewSize) {
    appear();
    const QImage photo = testPhoto("grace_hopper.jpg");
    showFrame(faceWithEyesAt(500), bgrFrame(photo));  // upright: untinted
    ASSERT_EQ(tab->previewView().picture().size(), QSize(256, 300));

    // A new size makes the last frame's picture again at that size, with no new frame needed.
    tab->previewView().setFixedSize(500, 360);
    takeRepaintedPictures();

    EXPECT_EQ(tab->previewView().picture(), previewPicture(bgrFrame(photo), QSize(500, 360), nullptr));
    EXPECT_EQ(faces->frameCount(), 1) << "no face is looked for in a picture made again";
}

TEST_F(CalibrationTabTest, WithTheRealDetectorAPortraitIsJudgedAgainstTheLineAndTintedWhenPoor) {
    cv::setNumThreads(1);  // as the program runs the detector
    // The old tab is destroyed before the new one is made, so two tabs never exist together over
    // the one camera.
    tab.reset();
    tab = makeTab(Detector());
    appear();
    const QImage photo = testPhoto("grace_hopper.jpg");  // 512x600: shown 256x300 between bars 72 wide

    // At 0.85 the line is 255 points up, row 45 from the top, above the portrait's eyes, so the
    // posture is poor.
    preferences.setEyeLevelInPercent(0.85);
    showFrame(std::nullopt, bgrFrame(photo));
    ASSERT_EQ(state(), State::poor);
    ASSERT_TRUE(tint());
    const auto face = *tab->previewView().hud().detectedFace();
    // The eyes lie inside the picture between the bars, x 72 to 328, and between the two levels
    // tried, 0.15 and 0.85 of 300 points.
    for (const auto& eye : {face.leftEyePosition, face.rightEyePosition}) {
        EXPECT_GT(eye.x, 72);
        EXPECT_LT(eye.x, 328);
        EXPECT_LT(eye.y, 0.85 * 300);
        EXPECT_GT(eye.y, 0.15 * 300);
    }
    const QImage tinted = rendered();
    EXPECT_EQ(yellowPixelsInRow(tinted, 300 - 255), 400);

    // At 0.15 the line lies below the eyes, so the same photo is correct and untinted.
    preferences.setEyeLevelInPercent(0.15);
    showFrame(std::nullopt, bgrFrame(photo));
    EXPECT_EQ(state(), State::correct);
    EXPECT_EQ(tint(), std::nullopt);
}

}  // namespace
}  // namespace spinewise::testing
