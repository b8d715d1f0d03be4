#pragma once

#include "settings/UserDefaults.hpp"
#include "windows/PreferenceBindings.hpp"
#include "windows/PreferencesViewController.hpp"
#include "windows/ShortcutRecorder.hpp"

#include <QPointer>

#include <functional>

class QCheckBox;
class QColorDialog;
class QFileDialog;
class QLabel;
class QPushButton;
class QSlider;
class QUrl;

namespace spinewise {

class Preferences;
class ShortcutRecorder;

/// The "Notifications" tab: the overlay's colour and transparency, the alert
/// sound (on or off, the file the user picked or the default, a button that
/// plays it now) and the global shortcut of "Check Posture". Its controls
/// follow the settings and write them; the sound's controls are disabled
/// while the sound is off.
class NotificationsViewController final : public PreferencesViewController, private ShortcutRecorderDelegate {
public:
    /// What the name filter of the sound dialog offers: the files the program can play.
    static constexpr const char* kSoundFileFilter = "WAVE sounds (*.wav *.wave)";
    /// How the default sound is named on the tab.
    static constexpr const char* kDefaultSoundTitle = "Basso (built in)";

    /// The picked sound's bookmark goes to `userDefaults`; `playSound` plays
    /// the alert sound now (the "Play" button).
    NotificationsViewController(Preferences& preferences, UserDefaults userDefaults, std::function<void()> playSound,
                                QWidget* parent = nullptr);

    ShortcutRecorder& shortcutRecordView() const { return *shortcutRecorder_; }

    /// Shows the shortcut setting in the recorder.
    void viewDidAppear() override;

    /// Opens a file dialog that picks one WAVE file (or raises the open one).
    /// Accepting a file that can be played stores its bookmark and shows its
    /// name; a file that cannot is refused with the reason shown on the tab,
    /// and the sound stays as it was.
    QFileDialog& browseNotificationSound();
    /// Goes back to the default sound and forgets the picked file's bookmark.
    void resetNotificationSound();
    /// Opens a colour dialog for the overlay colour.
    QColorDialog& chooseNotificationColor();

private:
    void soundFileChosen(const QUrl& location);
    void refreshSoundName();
    void showSoundProblem(const QString& problem);

    bool shortcutRecorderShouldBeginRecording(ShortcutRecorder& recorder) override;
    bool shortcutRecorderCanRecordShortcut(ShortcutRecorder& recorder, const KeyShortcut& shortcut) override;
    void shortcutRecorderDidClearShortcut(ShortcutRecorder& recorder) override;
    void shortcutRecorderDidChangeShortcut(ShortcutRecorder& recorder, const KeyShortcut& shortcut) override;
    void shortcutRecorderDidEndRecording(ShortcutRecorder& recorder) override;

    Preferences& preferences_;
    UserDefaults userDefaults_;
    std::function<void()> playSound_;
    QPushButton* colorButton_;
    QSlider* transparencySlider_;
    QCheckBox* playSoundCheckBox_;
    /// The sound's name, the buttons that pick, play and reset it: off while the sound is off.
    QWidget* soundRow_;
    QLabel* soundFileLabel_;
    /// Why the last picked file was refused; hidden otherwise.
    QLabel* soundProblemLabel_;
    ShortcutRecorder* shortcutRecorder_;
    QPointer<QFileDialog> soundDialog_;
    PreferenceBindings bindings_;
};

}  // namespace spinewise
