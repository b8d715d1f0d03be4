#pragma once

#include "settings/AlertStyle.hpp"
#include "settings/UserDefaults.hpp"
#include "shortcut/ShortcutRecorder.hpp"
#include "windows/PreferenceBindings.hpp"
#include "windows/PreferencesViewController.hpp"

#include <QPointer>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QColorDialog;
class QFileDialog;
class QFormLayout;
class QLabel;
class QPushButton;
class QSlider;
class QUrl;

namespace spinewise {

class Preferences;
class ShortcutRecorder;

/// The "Notifications" tab: the alert's style (kept in the user defaults), the
/// overlay's colour and transparency (off for the styles that show no
/// overlay), the alert
/// sound (on or off, the file the user picked or the default, a button that
/// plays it now) and the global shortcut of "Check Posture". Its controls
/// follow the settings and write them; the sound's controls are disabled
/// while the sound is off.
class NotificationsViewController final : public PreferencesViewController, private ShortcutRecorderDelegate {
public:
    /// What the name filter of the sound dialog offers: the files the program can play.
    static constexpr const char* kSoundFileFilter = "Sounds (*.oga *.ogg *.opus *.flac *.mp3 *.wav *.wave)";
    /// The desktop's sound theme, under an XDG data folder: where the sound dialog opens when it exists.
    static constexpr const char* kSoundThemeFolder = "sounds/freedesktop/stereo";
    /// How the default sound is named on the tab.
    static constexpr const char* kDefaultSoundTitle = "Basso (built in)";
    /// The alert styles' titles, in the order of kAlertStyles.
    static constexpr std::array<const char*, kAlertStyles.size()> kAlertStyleTitles{
        "Cover the screen", "Glow at the screen edges", "Desktop notification", "Sound only"};

    /// The picked sound's bookmark and the alert style go to `userDefaults`; `playSound` plays
    /// the alert sound now (the "Play" button).
    NotificationsViewController(Preferences& preferences, UserDefaults userDefaults, std::function<void()> playSound,
                                QWidget* parent = nullptr);

    ~NotificationsViewController() override;

    ShortcutRecorder& shortcutRecordView() const { return *shortcutRecorder_; }
    /// Told true as the shortcut recorder begins recording and false as it
    /// ends (or goes while recording): the global shortcut is let go meanwhile.
    void setShortcutRecordingChanged(std::function<void(bool recording)> changed) {
        shortcutRecordingChanged_ = std::move(changed);
    }

    /// Shows the shortcut setting in the recorder.
    void viewDidAppear() override;

    /// Opens a file dialog that picks one sound file (or raises the open one),
    /// in the desktop's sound theme folder when there is one, else in the home
    /// folder. Accepting a file that can be played (decoded as the alert
    /// decodes it) stores its bookmark and shows its name; a file that cannot
    /// is refused with the reason shown on the tab, and the sound stays as it was.
    QFileDialog& browseNotificationSound();
    /// Goes back to the default sound and forgets the picked file's bookmark.
    void resetNotificationSound();
    /// Opens a colour dialog for the overlay colour.
    QColorDialog& chooseNotificationColor();

private:
    void alertStyleChosen(int index);
    /// The overlay's colour and transparency matter only to the styles that show an overlay.
    void enableOverlaySettings(AlertStyle style);
    void soundFileChosen(const QUrl& location);
    void refreshSoundName();
    void showSoundProblem(const QString& problem);
    void showTransparency(int percent);
    void addTooltips();

    bool shortcutRecorderShouldBeginRecording(ShortcutRecorder& recorder) override;
    bool shortcutRecorderCanRecordShortcut(ShortcutRecorder& recorder, const KeyShortcut& shortcut) override;
    void shortcutRecorderDidClearShortcut(ShortcutRecorder& recorder) override;
    void shortcutRecorderDidChangeShortcut(ShortcutRecorder& recorder, const KeyShortcut& shortcut) override;
    void shortcutRecorderDidEndRecording(ShortcutRecorder& recorder) override;

    Preferences& preferences_;
    UserDefaults userDefaults_;
    std::function<void()> playSound_;
    std::function<void(bool recording)> shortcutRecordingChanged_;
    QComboBox* alertStyleBox_;
    QPushButton* colorButton_;
    QSlider* transparencySlider_;
    /// The transparency in percent, beside its slider.
    QLabel* transparencyValue_;
    QCheckBox* playSoundCheckBox_;
    /// The sound's name, the buttons that pick, play and reset it: off while the sound is off.
    QWidget* soundRow_;
    QLabel* soundFileLabel_;
    /// Why the last picked file was refused; hidden otherwise.
    QLabel* soundProblemLabel_;
    ShortcutRecorder* shortcutRecorder_;
    QFormLayout* form_;
    QPointer<QFileDialog> soundDialog_;
    PreferenceBindings bindings_;
};

}  // namespace spinewise
