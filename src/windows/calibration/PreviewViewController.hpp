#pragma once

#include "detection/PacedFaceDetection.hpp"
#include "foundation/DispatchTimer.hpp"
#include "foundation/ObserverRegistry.hpp"
#include "foundation/Queue.hpp"
#include "platform/LoginItem.hpp"
#include "posture/FaceChoice.hpp"
#include "windows/PreferencesViewController.hpp"
#include "windows/calibration/Countdown.hpp"
#include "windows/calibration/MonochromeFilter.hpp"
#include "windows/calibration/PreviewPosture.hpp"

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace spinewise {

class Camera;
class CameraChooser;
class Preferences;
class Presets;
class PresetsPopover;
class PreviewFrameAnalyzer;
class PreviewView;
struct AnalyzedFrame;

/// What the calibration tab works with. All must outlive the tab.
struct CalibrationEnvironment {
    /// The queue of the tab's thread: frame results and the text timer run there.
    Queue& mainQueue;
    Camera& camera;
    Preferences& preferences;
    Presets& presets;
    LoginItem loginItem;
};

/// The "Calibration" tab: three lines on what to do, what the tint means and
/// when monitoring starts, from where; the live preview, in which a click or
/// drag sets the eye level, tinted while the posture in the picture is poor,
/// or a line saying why there is no picture; a button that, after a countdown
/// on the preview (Esc stops it), puts the line just below the eyes in the
/// picture; the camera chooser;
/// "Start at login" and "Show on start-up"; and the presets button. The tab
/// takes the camera as it appears and stops it as it disappears. Main thread
/// only.
class PreviewViewController final : public PreferencesViewController {
public:
    /// How often the "Cannot detect face" text is shown or hidden.
    static constexpr TimeInterval kTextRefreshInterval = 0.3;
    /// The eye level a click sets lies strictly between these.
    static constexpr double kLowestEyeLevel = 0.1;
    static constexpr double kHighestEyeLevel = 0.9;
    /// How far below the lower eye the placement button puts the line, as a
    /// fraction of the preview's height: an upright user is judged correct.
    static constexpr double kLineMarginBelowEyes = 0.03;

    /// The seconds the placement button counts down before it takes the eyes.
    static constexpr int kPlacementCountdownSeconds = 3;

    static constexpr const char* kInstruction = "Sit upright, then drag the yellow line to the height of your eyes.";
    static constexpr const char* kTintExplanation = "The picture is tinted while your eyes are below the line.";
    static constexpr const char* kWhenMonitoringStarts =
        "Monitoring starts when you close this window; Spinewise's icon is in the system tray.";
    static constexpr const char* kWhenMonitoringStartsWithoutIcon =
        "Monitoring starts when you close this window; start Spinewise again to come back here.";
    static constexpr const char* kHowToCheckManually =
        "Close this window, then check your posture from Spinewise's icon in the system tray.";
    static constexpr const char* kHowToCheckManuallyWithoutIcon =
        "Close this window, then check your posture with the shortcut (Notifications tab).";
    static constexpr const char* kNoCameraMessage = "No camera found. Connect a camera or choose another.";
    static constexpr const char* kNoCameraChosenMessage = "No camera is chosen. Choose one below.";
    static constexpr const char* kCameraInUseMessage =
        "Camera in use by another program. Close that program, or choose another camera.";
    /// Follows the camera's own words when the chosen camera cannot be opened or stopped working.
    static constexpr const char* kCameraFaultAdvice = "Choose another camera, or close the program that uses it.";

    /// `detection` finds the faces in the tab's frames on `workQueue`, where
    /// their pictures are made too; the queue outlives the tab.
    PreviewViewController(CalibrationEnvironment environment, PacedFaceDetection detection, Queue& workQueue,
                          QWidget* parent = nullptr);
    ~PreviewViewController() override;

    /// Takes the alert colour and follows the settings from now on.
    void viewDidLoad() override;
    /// Starts the camera with the tab as receiver and the text timer.
    void viewDidAppear() override;
    /// Stops the camera and the text timer and closes the presets popup; the
    /// picture keeps its last state.
    void viewDidDisappear() override;

    /// Switches the login item; on success the setting follows, on failure
    /// the error shows on the tab (and as a diagnostic line) and the setting
    /// stays. Returns whether it succeeded.
    bool setLaunchAtLogin(bool enabled);
    /// Sets the eye level to a fraction of the preview's height, when it lies
    /// strictly inside (kLowestEyeLevel, kHighestEyeLevel); else nothing.
    void setEyeLevelFromPointer(double fractionOfHeight);
    /// Puts the eye level kLineMarginBelowEyes below the lower of the eyes
    /// the preview shows now, kept strictly inside the band; nothing while no
    /// eyes are seen (the button is disabled then).
    void placeLineBelowEyes();
    /// The placement button's action: counts kPlacementCountdownSeconds down
    /// on the preview, then places the line below the eyes seen then. Esc, a
    /// second press or the tab's disappearance stops the count.
    void startPlacementCountdown();
    void cancelPlacementCountdown();
    /// The seconds the preview shows, while counting down.
    std::optional<int> placementCountdown() const { return placementCountdown_.remaining(); }
    QLabel& countdownLabel() const { return *countdownLabel_; }
    /// Opens or closes the presets popup above the presets button.
    void togglePresets();

    PreviewView& previewView() const { return *previewView_; }
    CameraChooser& cameraChooser() const { return *cameraChooser_; }
    QCheckBox& launchAtLoginBox() const { return *launchAtLoginBox_; }
    QCheckBox& showOnStartUpBox() const { return *showOnStartUpBox_; }
    QLabel& loginItemMessage() const { return *loginItemMessage_; }
    QPushButton& presetsButton() const { return *presetsButton_; }
    QPushButton& placeLineButton() const { return *placeLineButton_; }
    QLabel& instruction() const { return *instruction_; }
    /// None until the presets button was first pressed.
    PresetsPopover* presetsPopover() const { return presetsPopover_; }
    const PreviewPosture& posture() const { return posture_; }
    /// The tint of the pictures, while the posture is poor.
    const std::optional<MonochromeFilter>& pictureFilter() const;

protected:
    /// Esc stops a countdown; otherwise it goes on to the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// The three lines above the preview, for the monitoring mode and the icon's visibility.
    void refreshInstruction();
    void showFrame(AnalyzedFrame frame);
    void applyPosture(const Posture& posture);
    void refreshNoFaceText();
    /// Keeps where the face shown now lies in the frame, for the monitor to
    /// pick the user's face among several; called when the eye level is set.
    void rememberUserFace() const;
    /// Shows in the preview why the camera gives no picture, if it does not;
    /// keeps the camera chooser's list in step with the connected cameras.
    void refreshCameraState();
    /// What the preview says for the camera's unavailability().
    static QString cameraMessage(const std::string& unavailability);
    void cameraChosen();
    /// A camera plugged in while none is open is taken at once, as at start-up.
    void camerasChanged();
    /// Starts the camera again after it stopped by itself, while the tab shows.
    void resumeCapture();
    void refreshCheckBoxes();
    void requireMainThread(const char* operation) const;

    CalibrationEnvironment environment_;
    std::shared_ptr<PreviewFrameAnalyzer> analyzer_;
    MonochromeFilter monochrome_ = MonochromeFilter::initial();
    PreviewPosture posture_;
    /// The face of the frame shown last, placed in that frame.
    std::optional<FacePlacement> shownFace_;
    std::unique_ptr<DispatchTimer> timer_;
    std::vector<ObservationToken> observations_;
    /// Whether the tab started the camera and has not stopped it.
    bool capturing_ = false;

    QLabel* instruction_;
    PreviewView* previewView_;
    /// Over the preview, while the placement counts down.
    QLabel* countdownLabel_;
    Countdown placementCountdown_;
    QPushButton* placeLineButton_;
    CameraChooser* cameraChooser_;
    QCheckBox* launchAtLoginBox_;
    QCheckBox* showOnStartUpBox_;
    QLabel* loginItemMessage_;
    QPushButton* presetsButton_;
    PresetsPopover* presetsPopover_ = nullptr;
};

}  // namespace spinewise
