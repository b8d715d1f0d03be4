/*
 * Builds the calibration tab and wires it to the camera, the preferences and the presets. Frames
 * go from the camera to a PreviewFrameAnalyzer, whose results come back on the main queue to
 * showFrame. There the posture is classified against the eye level, the face is mapped onto the
 * view, and any tint change goes back to the analyzer as a filter. viewDidAppear starts capture
 * and a timer that refreshes the camera message and the no-face text; viewDidDisappear stops both.
 * A click, a drag or the placement countdown writes the eye level preference, whose observer moves
 * the line.
 */
#include "windows/calibration/PreviewViewController.hpp"

#include "camera/Camera.hpp"
#include "foundation/Fatal.hpp"
#include "foundation/Log.hpp"
#include "posture/EyeLevelRule.hpp"
#include "posture/Measure.hpp"
#include "settings/CalibratedFace.hpp"
#include "settings/Preferences.hpp"
#include "windows/IntervalSlider.hpp"
#include "windows/calibration/CameraChooser.hpp"
#include "windows/calibration/PresetsPopover.hpp"
#include "windows/calibration/PreviewFrameAnalyzer.hpp"
#include "windows/calibration/PreviewView.hpp"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace spinewise {
namespace {

constexpr const char* kShowPresetsTitle = "Presets...";
constexpr const char* kHidePresetsTitle = "Hide Presets";

/// The face mapped from the image onto the preview, where the picture shows aspect-fit.
DetectedFace mappedFace(const DetectedFace& face, Size imageSize, Size targetSize) {
    // The rect and both eyes go through the same aspect-fit conversion, so they line up with the
    // centred picture that previewPicture makes.
    const auto map = [&](Point eye) {
        return Measure::convert(eye, imageSize, targetSize, VideoGravity::resizeAspect);
    };
    return {Measure::convert(face.faceRect, imageSize, targetSize, VideoGravity::resizeAspect),
            map(face.leftEyePosition), map(face.rightEyePosition)};
}

}  // namespace

PreviewViewController::PreviewViewController(CalibrationEnvironment environment, PacedFaceDetection detection,
                                             Queue& workQueue, QWidget* parent)
    : PreferencesViewController(tr("Calibration"), parent), environment_(std::move(environment)),
      instruction_(new QLabel(this)), previewView_(new PreviewView(this)), countdownLabel_(new QLabel(previewView_)),
      placementCountdown_(
          environment_.mainQueue, kPlacementCountdownSeconds,
          [this](int seconds) {
              // Called with the seconds left; the label covers the whole preview, because the
              // resized handler sizes it to the view.
              countdownLabel_->setText(QString::number(seconds));
              countdownLabel_->show();
          },
          [this] {
              countdownLabel_->hide();
              // At zero the line goes below the eyes the HUD holds at that moment, not where they
              // were when the button was pressed.
              placeLineBelowEyes();
          }),
      placeLineButton_(new QPushButton(tr("Put the Line Just Below My Eyes"), this)),
      cameraChooser_(new CameraChooser(environment_.camera, this)),
      launchAtLoginBox_(new QCheckBox(tr("Start at login"), this)),
      showOnStartUpBox_(new QCheckBox(tr("Show on start-up"), this)), loginItemMessage_(new QLabel(this)),
      presetsButton_(new QPushButton(tr(kShowPresetsTitle), this)) {
    analyzer_ = PreviewFrameAnalyzer::make(
        std::move(detection), workQueue, environment_.mainQueue,
        [this](AnalyzedFrame frame) { showFrame(std::move(frame)); },
        [this](QImage picture) { previewView_->setPicture(std::move(picture)); });

    auto* choices = new QFormLayout;
    choices->addRow(tr("Camera:"), cameraChooser_);
    choices->addRow(launchAtLoginBox_);
    choices->addRow(showOnStartUpBox_);
    choices->addRow(loginItemMessage_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(placeLineButton_);
    buttons->addStretch();
    buttons->addWidget(presetsButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(instruction_);
    layout->addWidget(previewView_, 1);
    layout->addLayout(choices);
    layout->addLayout(buttons);

    instruction_->setWordWrap(true);
    refreshInstruction();
    countdownLabel_->setObjectName(QStringLiteral("countdownLabel"));
    countdownLabel_->setAlignment(Qt::AlignCenter);
    countdownLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    countdownLabel_->setStyleSheet(QStringLiteral("color: white; background: rgba(0, 0, 0, 90);"));
    QFont countdownFont = countdownLabel_->font();
    countdownFont.setBold(true);
    countdownFont.setPointSizeF(countdownFont.pointSizeF() * 5);
    countdownLabel_->setFont(countdownFont);
    countdownLabel_->hide();
    placeLineButton_->setEnabled(false);
    loginItemMessage_->setWordWrap(true);
    refreshCheckBoxes();
    // The line starts at the stored level; later changes arrive through the observer set in
    // viewDidLoad.
    previewView_->setEyeLevel(environment_.preferences.eyeLevelInPercent());
    // Whatever size the view has now; each later resize sends the new one through the resized
    // signal.
    analyzer_->setArea(previewView_->size());

    connect(previewView_, &PreviewView::pointerLevelChanged, this, &PreviewViewController::setEyeLevelFromPointer);
    connect(previewView_, &PreviewView::resized, this, [this](QSize size) {
        analyzer_->setArea(size);
        countdownLabel_->setGeometry(QRect(QPoint(0, 0), size));
    });
    connect(launchAtLoginBox_, &QCheckBox::toggled, this, &PreviewViewController::setLaunchAtLogin);
    connect(showOnStartUpBox_, &QCheckBox::toggled, this,
            [this](bool show) { environment_.preferences.setShowPreferencesWindowOnStartUp(show); });
    connect(presetsButton_, &QPushButton::clicked, this, &PreviewViewController::togglePresets);
    connect(placeLineButton_, &QPushButton::clicked, this, [this] {
        // remaining() holds a value only while counting, so a second press cancels the count.
        if (placementCountdown_.remaining())
            cancelPlacementCountdown();
        else
            startPlacementCountdown();
    });
    // After the chooser's own handler, which selects the device.
    connect(cameraChooser_, &QComboBox::activated, this, &PreviewViewController::cameraChosen);
}

// The analyzer's consumers capture this; clearing them means no result still queued calls into the
// destroyed tab.
PreviewViewController::~PreviewViewController() { analyzer_->detach(); }

void PreviewViewController::viewDidLoad() {
    PreferencesViewController::viewDidLoad();
    auto& preferences = environment_.preferences;
    // The new colour is used the next time applyPosture tints, since monochrome_ is passed to the
    // analyzer only on TintChange::tint.
    observations_.push_back(preferences.observe(PreferenceKey::notificationColor, [this] {
        requireMainThread("notificationColor observer");
        monochrome_ = MonochromeFilter::forAlertColor(environment_.preferences.notificationColor());
    }));
    observations_.push_back(preferences.observe(PreferenceKey::eyeLevelInPercent, [this] {
        previewView_->setEyeLevel(environment_.preferences.eyeLevelInPercent());
    }));
    for (const auto key : {PreferenceKey::launchAtLogin, PreferenceKey::showPreferencesWindowOnStartUp})
        observations_.push_back(preferences.observe(key, [this] { refreshCheckBoxes(); }));
    for (const auto key : {PreferenceKey::scheduleInterval, PreferenceKey::showStatusBarItem})
        observations_.push_back(preferences.observe(key, [this] { refreshInstruction(); }));
    // Runs the notificationColor observer once now, so monochrome_ starts from the stored colour.
    preferences.announce({PreferenceKey::notificationColor});
}

void PreviewViewController::viewDidAppear() {
    PreferencesViewController::viewDidAppear();
    cameraChooser_->reload();
    environment_.camera.startCapture(analyzer_, kPreviewFramesPerSecond);
    // capturing_ lets resumeCapture restart the camera only while the tab shows.
    capturing_ = true;
    refreshCameraState();
    // A new timer each time the tab appears; assigning it releases the one stopped on the last
    // disappearance.
    timer_ = std::make_unique<DispatchTimer>(kTextRefreshInterval, true, environment_.mainQueue, [this] {
        refreshCameraState();
        refreshNoFaceText();
    });
    timer_->start();
}

void PreviewViewController::viewDidDisappear() {
    PreferencesViewController::viewDidDisappear();
    environment_.camera.stopCapture();
    capturing_ = false;
    if (timer_) timer_->stop();
    // Otherwise a countdown could end and move the line while the tab is hidden.
    cancelPlacementCountdown();
    // The popup belongs to the tab on screen; it would float alone otherwise.
    if (presetsPopover_ && presetsPopover_->isVisible()) togglePresets();
}

bool PreviewViewController::setLaunchAtLogin(bool enabled) {
    // On an error the box is reset from the unchanged preference; refreshCheckBoxes blocks its
    // signals, so this method is not called again.
    if (const auto error = environment_.loginItem.setEnabled(enabled)) {
        logLine(error->description);
        loginItemMessage_->setText(QString::fromStdString(error->description));
        loginItemMessage_->setToolTip(QString::fromStdString(error->reason));
        refreshCheckBoxes();
        return false;
    }
    loginItemMessage_->clear();
    loginItemMessage_->setToolTip({});
    environment_.preferences.setLaunchAtLogin(enabled);
    return true;
}

void PreviewViewController::setEyeLevelFromPointer(double fractionOfHeight) {
    // Written as a negated conjunction, so NaN is refused too because both comparisons fail; 0.1
    // and 0.9 themselves are refused as well.
    if (!(fractionOfHeight > kLowestEyeLevel && fractionOfHeight < kHighestEyeLevel)) return;
    environment_.preferences.setEyeLevelInPercent(fractionOfHeight);
    rememberUserFace();
}

void PreviewViewController::rememberUserFace() const {
    if (!shownFace_) return;
    // A failure to store is only logged; the new eye level still stands.
    try {
        storeCalibratedFace(environment_.preferences.userDefaults(), *shownFace_);
    } catch (const std::exception& error) {
        logLine(std::string("Cannot keep the calibrated face: ") + error.what());
    }
}

void PreviewViewController::placeLineBelowEyes() {
    const auto& face = previewView_->hud().detectedFace();
    const double height = previewView_->targetSize().height;
    if (!face || height <= 0) return;
    // The HUD's face is in view coordinates with y up, so the lower eye has the smaller y.
    const double lowerEye = std::min(face->leftEyePosition.y, face->rightEyePosition.y);
    // nextafter moves each bound one step inwards, keeping the result strictly inside the band
    // setEyeLevelFromPointer enforces. Example: with height 360, a lower eye at y 180 gives 0.5 -
    // 0.03 = 0.47; an eye at y 18 gives 0.02, which is clamped to just above 0.1.
    const double level = std::clamp(lowerEye / height - kLineMarginBelowEyes, std::nextafter(kLowestEyeLevel, 1.0),
                                    std::nextafter(kHighestEyeLevel, 0.0));
    environment_.preferences.setEyeLevelInPercent(level);
    rememberUserFace();
}

void PreviewViewController::startPlacementCountdown() { placementCountdown_.start(); }

void PreviewViewController::cancelPlacementCountdown() {
    placementCountdown_.cancel();
    countdownLabel_->hide();
}

void PreviewViewController::keyPressEvent(QKeyEvent* event) {
    // Esc is taken only while counting down; otherwise the key goes on to the base class.
    if (event->key() == Qt::Key_Escape && placementCountdown_.remaining()) {
        cancelPlacementCountdown();
        event->accept();
        return;
    }
    PreferencesViewController::keyPressEvent(event);
}

void PreviewViewController::refreshInstruction() {
    const auto& preferences = environment_.preferences;
    // The interval is rounded to a slider position first, so any position from kManualPosition up
    // selects the manual texts.
    const bool manual = std::lround(preferences.scheduleInterval()) >= IntervalSlider::kManualPosition;
    const bool iconShown = preferences.showStatusBarItem();
    const char* start = manual ? (iconShown ? kHowToCheckManually : kHowToCheckManuallyWithoutIcon)
                               : (iconShown ? kWhenMonitoringStarts : kWhenMonitoringStartsWithoutIcon);
    instruction_->setText(tr(kInstruction) + QLatin1Char('\n') + tr(kTintExplanation) + QLatin1Char('\n') + tr(start));
}

void PreviewViewController::togglePresets() {
    if (!presetsPopover_) {
        // Made once on first use and reused afterwards; it is parented to the tab, which deletes
        // it.
        presetsPopover_ = new PresetsPopover(environment_.presets, environment_.preferences, this);
        // Also when it closes by itself (Esc, a click outside).
        connect(presetsPopover_, &PresetsPopover::hidden, this,
                [this] { presetsButton_->setText(tr(kShowPresetsTitle)); });
    }
    if (presetsPopover_->isVisible()) {
        // Closing emits hidden, whose handler resets the button's title.
        presetsPopover_->close();
    } else {
        presetsPopover_->showAbove(*presetsButton_);
        presetsButton_->setText(tr(kHidePresetsTitle));
    }
}

void PreviewViewController::showFrame(AnalyzedFrame frame) {
    const Size target = previewView_->targetSize();
    // Judged in the view's size against the current eye level, on the main queue's clock, the same
    // clock refreshNoFaceText compares against.
    auto posture = classifyPosture(frame.face, frame.imageSize, target, environment_.preferences.eyeLevelInPercent(),
                                   environment_.mainQueue.clock().now());
    // The HUD needs view coordinates, while shownFace_ keeps the frame's own for rememberUserFace.
    if (frame.face) posture.detectedFace = mappedFace(*frame.face, frame.imageSize, target);
    shownFace_ = frame.face ? std::optional(placementOf(frame.face->faceRect, frame.imageSize)) : std::nullopt;
    applyPosture(posture);
    previewView_->setPicture(std::move(frame.picture));
}

void PreviewViewController::applyPosture(const Posture& posture) {
    requireMainThread("posture");
    switch (posture_.assign(posture)) {
    // setFilter also repaints the analyzer's kept frame, so the tint shows without waiting for the
    // next frame.
    case PreviewPosture::TintChange::tint: analyzer_->setFilter(monochrome_); break;
    case PreviewPosture::TintChange::clear: analyzer_->setFilter(std::nullopt); break;
    case PreviewPosture::TintChange::keep: break;
    }
    previewView_->setDetectedFace(posture.detectedFace);
    placeLineButton_->setEnabled(posture.detectedFace.has_value());
}

const std::optional<MonochromeFilter>& PreviewViewController::pictureFilter() const { return analyzer_->filter(); }

void PreviewViewController::refreshNoFaceText() {
    if (const auto visible = posture_.noFaceTextVisibility(environment_.mainQueue.clock().now()))
        previewView_->setNoFaceTextVisible(*visible);
}

void PreviewViewController::refreshCameraState() {
    const Camera& camera = environment_.camera;
    // Cameras plugged in or out since the list was read (an empty list disables the chooser).
    if (cameraChooser_->count() != static_cast<int>(camera.videoDevices().size())) camerasChanged();

    const auto unavailable = camera.unavailability();
    previewView_->setCameraMessage(unavailable ? cameraMessage(*unavailable) : QString());
    // Under a camera message the old picture, face and button state are cleared, so nothing stale
    // shows once the message goes.
    if (!unavailable) return;
    previewView_->setPicture({});
    previewView_->setDetectedFace(std::nullopt);
    placeLineButton_->setEnabled(false);
}

QString PreviewViewController::cameraMessage(const std::string& unavailability) {
    if (unavailability == Camera::kNoCameraFound) return tr(kNoCameraMessage);
    if (unavailability == Camera::kNoCameraChosen) return tr(kNoCameraChosenMessage);
    if (unavailability == Camera::kCameraInUse) return tr(kCameraInUseMessage);
    // Any other text is the camera's own error, followed by the advice.
    return QString::fromStdString(unavailability) + QLatin1Char(' ') + tr(kCameraFaultAdvice);
}

void PreviewViewController::cameraChosen() {
    // The chooser has already selected the device, so only a stopped session needs starting again.
    resumeCapture();
    refreshCameraState();
}

void PreviewViewController::camerasChanged() {
    Camera& camera = environment_.camera;
    // Only when no device is open, so a camera already in use is not switched.
    if (!camera.videoInputDevice() && !camera.videoDevices().empty()) {
        camera.selectVideoDevice(camera.videoDevices().front());
        resumeCapture();
    }
    cameraChooser_->reload();
}

void PreviewViewController::resumeCapture() {
    // Not while the tab is hidden, and not over a session that is already running.
    if (capturing_ && !environment_.camera.isSessionRunning())
        environment_.camera.startCapture(analyzer_, kPreviewFramesPerSecond);
}

void PreviewViewController::refreshCheckBoxes() {
    // The blockers keep setChecked from calling setLaunchAtLogin or writing the preference back.
    const QSignalBlocker launchBlocker(launchAtLoginBox_);
    const QSignalBlocker startUpBlocker(showOnStartUpBox_);
    launchAtLoginBox_->setChecked(environment_.preferences.launchAtLogin());
    showOnStartUpBox_->setChecked(environment_.preferences.showPreferencesWindowOnStartUp());
}

void PreviewViewController::requireMainThread(const char* operation) const {
    // The observers and the frame results touch widgets, which Qt allows only on the main thread.
    if (!environment_.mainQueue.isCurrent()) fatalError(std::string(operation) + " used off the main thread");
}

}  // namespace spinewise
