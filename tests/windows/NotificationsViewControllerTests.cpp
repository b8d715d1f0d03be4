/*
 * Tests the notifications tab: alert style, colour, transparency, the notification sound and the
 * global-shortcut recorder. Each runs against a real Preferences store and UserDefaults in a
 * temporary home. Controls are found by object name, and files are picked by driving the tab's own
 * QFileDialog synchronously. A picked file is checked before anything is stored, so a refusal
 * leaves the filename and bookmark as they were and shows its reason in a label. The alert style
 * lives in UserDefaults rather than Preferences, and every call of the play callback adds one to a
 * counter.
 */
#include "settings/KeyShortcut.hpp"
#include "shortcut/ShortcutRecorder.hpp"
#include "support/WaveFixtures.hpp"
#include "support/WindowsTestSupport.hpp"
#include "windows/NotificationsViewController.hpp"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace spinewise {
namespace {

using ::testing::ElementsAre;

// The stored bookmark is expected to hold the path's bytes. This turns a string into that form:
// for example, "ab" becomes the two bytes 0x61 0x62.
std::vector<std::byte> bytesOf(std::string_view text) {
    const auto* begin = reinterpret_cast<const std::byte*>(text.data());
    return {begin, begin + text.size()};
}

class NotificationsViewControllerTest : public ::testing::Test {
protected:
    template <class Control>
    Control& control(const char* name) {
        return testing::findControl<Control>(tab, name);
    }

    /// A file holding `contents`, by default a sound that can be played.
    std::filesystem::path soundFile(const char* name, const QByteArray& contents = testing::waveFile(100)) const {
        const auto path = settings.home.path() / name;
        testing::writeBytes(path, contents);
        return path;
    }

    void pickInTheDialog(const std::filesystem::path& path) {
        // browseNotificationSound returns the dialog without running it, so the test can select a
        // file and accept at once.
        QFileDialog& dialog = tab.browseNotificationSound();
        dialog.selectFile(QString::fromStdString(path.string()));
        // The cast calls accept through QDialog. Because accept is virtual, QFileDialog's own
        // accept still runs, with its check of the selection.
        static_cast<QDialog&>(dialog).accept();
    }

    testing::SettingsHome settings;
    Preferences& preferences = settings.preferences;
    int plays = 0;
    // Declared after plays, so the captured counter is initialised before the tab can call it.
    NotificationsViewController tab{preferences, settings.userDefaults, [this] { ++plays; }};
};

TEST_F(NotificationsViewControllerTest, ControlsFollowTheSettings) {
    preferences.setNotificationTransparency(0.25);
    preferences.setPlayNotificationSound(false);
    preferences.setNotificationSoundFilename("Chime.wav");

    // Transparency 0.25 shows as slider position 25, because the slider counts in percent.
    EXPECT_EQ(control<QSlider>("transparencySlider").value(), 25);
    EXPECT_FALSE(control<QCheckBox>("playSoundCheckBox").isChecked());
    EXPECT_EQ(control<QLabel>("soundFileLabel").text(), "Chime.wav");
}

TEST_F(NotificationsViewControllerTest, ControlsWriteTheSettings) {
    control<QSlider>("transparencySlider").setValue(80);
    control<QCheckBox>("playSoundCheckBox").setChecked(false);

    // In the other direction, position 80 is stored as 0.8.
    EXPECT_DOUBLE_EQ(preferences.notificationTransparency(), 0.8);
    EXPECT_FALSE(preferences.playNotificationSound());
}

TEST_F(NotificationsViewControllerTest, TheAlertStyleIsChosenFromFourKeptInTheUserDefaultsAndLeavesTheSoundAlone) {
    auto& box = control<QComboBox>("alertStyleBox");
    QStringList titles;
    for (int index = 0; index < box.count(); ++index) titles << box.itemText(index);
    EXPECT_EQ(titles,
              (QStringList{"Cover the screen", "Glow at the screen edges", "Desktop notification", "Sound only"}));
    EXPECT_EQ(box.currentIndex(), 0) << "covering the screen, when nothing is stored";

    const struct {
        int index;
        AlertStyle style;
        bool overlaySettings;
    } choices[] = {{1, AlertStyle::edgeGlow, true},
                   {2, AlertStyle::desktopNotification, false},
                   {3, AlertStyle::soundOnly, false},
                   {0, AlertStyle::coverScreen, true}};
    // The choices end on index 0, so the last round also checks going back to the default. Colour
    // and transparency are enabled only for the two overlay styles.
    for (const auto& [index, style, overlaySettings] : choices) {
        box.setCurrentIndex(index);
        EXPECT_EQ(storedAlertStyle(settings.userDefaults), style) << index;
        EXPECT_EQ(control<QPushButton>("colorButton").isEnabled(), overlaySettings) << index;
        EXPECT_EQ(control<QSlider>("transparencySlider").isEnabled(), overlaySettings) << index;
        EXPECT_EQ(control<QLabel>("transparencyValue").isEnabled(), overlaySettings) << index;
        EXPECT_TRUE(control<QCheckBox>("playSoundCheckBox").isEnabled()) << "the sound is its own switch";
    }
    // No style change touches the sound preference.
    EXPECT_TRUE(preferences.playNotificationSound());

    storeAlertStyle(settings.userDefaults, AlertStyle::desktopNotification);
    // A new tab over the same UserDefaults must start from the stored style and disable the
    // overlay controls to match.
    NotificationsViewController reopened{preferences, settings.userDefaults, [] {}};
    EXPECT_EQ(testing::findControl<QComboBox>(reopened, "alertStyleBox").currentIndex(), 2) << "the stored style";
    EXPECT_FALSE(testing::findControl<QPushButton>(reopened, "colorButton").isEnabled());
}

TEST_F(NotificationsViewControllerTest, TheColourDialogSetsTheColourAndKeepsItsAlpha) {
    // The alpha of 0.75 stays in the preferences, while the dialog shows the colour opaque.
    preferences.setNotificationColor(Color{1, 0, 0, 0.75});

    QColorDialog& dialog = tab.chooseNotificationColor();
    EXPECT_EQ(dialog.currentColor(), QColor(Qt::red));
    dialog.setCurrentColor(QColor(0, 0, 255));
    dialog.accept();

    // Blue replaces red, and the earlier alpha of 0.75 is kept.
    EXPECT_EQ(preferences.notificationColor(), (Color{0, 0, 1, 0.75}));
}

TEST_F(NotificationsViewControllerTest, PickingASoundFileStoresItsBookmarkAndShowsItsName) {
    const auto path = soundFile("Chime.wav");
    testing::ObserverCount filenameSets(preferences, PreferenceKey::notificationSoundFilename);

    QFileDialog& dialog = tab.browseNotificationSound();
    // Not modal, so the rest of the program stays usable while the dialog is open.
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Sounds (*.oga *.ogg *.opus *.flac *.mp3 *.wav *.wave)"})
        << "only what the program can play";
    dialog.selectFile(QString::fromStdString(path.string()));
    static_cast<QDialog&>(dialog).accept();

    EXPECT_EQ(preferences.notificationSoundFilename(), "Chime.wav");
    EXPECT_EQ(preferences.notificationSoundBookmark(), bytesOf(path.string()));
    // One pick writes the filename exactly once.
    EXPECT_EQ(filenameSets.count(), 1);
    EXPECT_EQ(control<QLabel>("soundFileLabel").text(), "Chime.wav");
    EXPECT_TRUE(control<QLabel>("soundProblemLabel").isHidden());
}

TEST_F(NotificationsViewControllerTest, AFileThatCannotBePlayedIsRefusedWithItsReasonAndTheEarlierSoundStays) {
    const auto earlier = soundFile("Earlier.wav");
    // A good sound is picked first, so every refusal below can be checked against it staying in
    // place.
    pickInTheDialog(earlier);
    QByteArray manyChannels = testing::waveFile(100);
    // In the canonical WAV header, bytes 22 and 23 are the little-endian channel count: 0x01 +
    // 0x60 × 256 = 24577.
    manyChannels[22] = '\x01';  // 24577 channels: gigabytes for the decoder
    manyChannels[23] = '\x60';
    const auto huge = soundFile("Huge.wav");
    // 9 × 1024 × 1024 bytes is over the 8 MB that the message names.
    std::filesystem::resize_file(huge, 9 * 1024 * 1024);  // sparse: refused by its size, unread

    const auto tooLong = settings.home.path() / "Eleven.ogg";
    // An 11-second fixture, which is over the 10-second limit.
    std::filesystem::copy_file(std::filesystem::path(SPINEWISE_SOUND_FIXTURES_DIR) / "eleven-seconds.ogg", tooLong);

    const struct {
        std::filesystem::path file;
        bool removedBeforeAccepting;
        const char* message;
    } cases[] = {
        {soundFile("Song.ogg", "OggS, a vorbis stream"), false,
         "\u201CSong.ogg\u201D cannot be used. Not a sound file."},
        {tooLong, false, "\u201CEleven.ogg\u201D cannot be used. Longer than 10 seconds."},
        {soundFile("Many.wav", manyChannels), false,
         "\u201CMany.wav\u201D cannot be used. 24577 channels, not 1 to 8."},
        {huge, false, "\u201CHuge.wav\u201D cannot be used. Larger than 8 MB."},
        {soundFile("Vanishing.wav"), true, "\u201CVanishing.wav\u201D cannot be used. It cannot be read."},
    };
    // Each case counts only its own writes. It must leave the earlier sound in the filename, the
    // bookmark and the label.
    for (const auto& [file, removedBeforeAccepting, message] : cases) {
        SCOPED_TRACE(file.filename().string());
        testing::ObserverCount filenameSets(preferences, PreferenceKey::notificationSoundFilename);
        QFileDialog& dialog = tab.browseNotificationSound();
        dialog.selectFile(QString::fromStdString(file.string()));
        if (removedBeforeAccepting) {
            // Gone between the dialog's own check and ours: the dialog is bypassed as a race would.
            std::filesystem::remove(file);
            // done(Accepted) skips the dialog's accept, which would turn down a missing file, so
            // only the tab's own read finds the file gone.
            static_cast<QDialog&>(dialog).done(QDialog::Accepted);
        } else {
            static_cast<QDialog&>(dialog).accept();
        }

        EXPECT_EQ(control<QLabel>("soundProblemLabel").text(), QString::fromUtf8(message));
        EXPECT_FALSE(control<QLabel>("soundProblemLabel").isHidden());
        EXPECT_EQ(filenameSets.count(), 0);
        EXPECT_EQ(preferences.notificationSoundFilename(), "Earlier.wav");
        EXPECT_EQ(preferences.notificationSoundBookmark(), bytesOf(earlier.string()));
        EXPECT_EQ(control<QLabel>("soundFileLabel").text(), "Earlier.wav");
    }

    // A playable pick after the refusals hides the label again.
    pickInTheDialog(soundFile("Chime.wav"));
    EXPECT_TRUE(control<QLabel>("soundProblemLabel").isHidden()) << "a good pick takes the refusal away";
    EXPECT_EQ(preferences.notificationSoundFilename(), "Chime.wav");
}

TEST_F(NotificationsViewControllerTest, TheDesktopsSoundsInEachFormatCanBePicked) {
    // One fixture per accepted format. Each pick replaces the last one and stores its own
    // bookmark.
    for (const char* name : {"tone.oga", "tone.opus", "tone.flac", "tone.mp3", "tone.wav"}) {
        SCOPED_TRACE(name);
        const auto path = settings.home.path() / name;
        std::filesystem::copy_file(std::filesystem::path(SPINEWISE_SOUND_FIXTURES_DIR) / name, path);
        pickInTheDialog(path);
        EXPECT_EQ(preferences.notificationSoundFilename(), name);
        EXPECT_EQ(preferences.notificationSoundBookmark(), bytesOf(path.string()));
        EXPECT_TRUE(control<QLabel>("soundProblemLabel").isHidden());
    }
}

/// Sets an environment variable for the life of the object.
class EnvironmentVariable {
public:
    // Keeps the earlier value, if there was one, so the destructor can put it back. Only the name
    // pointer is kept, so the name must outlive the object.
    EnvironmentVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        ::setenv(name, value.c_str(), 1);
    }
    // Restores the earlier value, or removes the variable if it had none.
    ~EnvironmentVariable() {
        if (before_)
            ::setenv(name_, before_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Not copyable, so the restore runs only once.
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

TEST(NotificationsViewControllerDialogTest, TheDialogOpensInTheDesktopsSoundThemeElseAtHome) {
    testing::SettingsHome settings;
    const auto dataHome = settings.home.path() / "share";
    const auto dataDir = settings.home.path() / "system-share";
    const EnvironmentVariable home("XDG_DATA_HOME", dataHome.string());
    // The relative entry in XDG_DATA_DIRS is expected to be skipped.
    const EnvironmentVariable dirs("XDG_DATA_DIRS", "relative/ignored:" + dataDir.string());
    // Builds a new tab each time, because a tab reuses the dialog it opened first, along with that
    // dialog's folder.
    const auto folderOfANewDialog = [&] {
        NotificationsViewController tab(settings.preferences, settings.userDefaults, [] {});
        return tab.browseNotificationSound().directory().absolutePath().toStdString();
    };

    EXPECT_EQ(folderOfANewDialog(), QDir::homePath().toStdString()) << "no theme anywhere";
    // Once the system theme folder exists it becomes the start folder. Then the user's own folder,
    // created next, wins over it.
    std::filesystem::create_directories(dataDir / "sounds/freedesktop/stereo");
    EXPECT_EQ(folderOfANewDialog(), (dataDir / "sounds/freedesktop/stereo").string());
    std::filesystem::create_directories(dataHome / "sounds/freedesktop/stereo");
    EXPECT_EQ(folderOfANewDialog(), (dataHome / "sounds/freedesktop/stereo").string()) << "the user's own first";
}

TEST_F(NotificationsViewControllerTest, ARefusalLeavesNoSpaceBehindWhenItGoes) {
    tab.show();
    const QSize before = tab.sizeHint();
    // Bytes that are not a sound show the refusal.
    pickInTheDialog(soundFile("Song.ogg", "not a sound at all"));
    EXPECT_GT(tab.sizeHint().height(), before.height()) << "the refusal takes room";

    pickInTheDialog(soundFile("Chime.wav"));
    EXPECT_EQ(tab.sizeHint(), before);
    // Refused again, then reset instead of fixed by a good pick.
    pickInTheDialog(soundFile("Song.ogg", "not a sound at all"));
    tab.resetNotificationSound();
    EXPECT_EQ(tab.sizeHint(), before) << "a reset takes the refusal away as well";
}

TEST_F(NotificationsViewControllerTest, TheTransparencyShowsItsValue) {
    auto& value = control<QLabel>("transparencyValue");
    preferences.setNotificationTransparency(0.25);
    // The label shows the percentage with a space before the sign.
    EXPECT_EQ(value.text(), "25 %");
    control<QSlider>("transparencySlider").setValue(80);
    EXPECT_EQ(value.text(), "80 %");
}

TEST_F(NotificationsViewControllerTest, ControlsWhoseMeaningIsNotObviousHaveTooltips) {
    auto& styles = control<QComboBox>("alertStyleBox");
    EXPECT_FALSE(styles.toolTip().isEmpty());
    QStringList tips;
    for (int index = 0; index < styles.count(); ++index) tips << styles.itemData(index, Qt::ToolTipRole).toString();
    // removeDuplicates returns how many entries it removed, so 0 means every style has a different
    // tip.
    EXPECT_EQ(tips.removeDuplicates(), 0) << "a tip of its own for each style";
    // An empty string in the list would mean a style without a tip. On failure, the join prints
    // every tip.
    EXPECT_FALSE(tips.contains(QString())) << tips.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(control<QSlider>("transparencySlider").toolTip().isEmpty());
    EXPECT_FALSE(tab.shortcutRecordView().toolTip().isEmpty());
}

TEST_F(NotificationsViewControllerTest, TheDefaultSoundIsNamedAsBuiltInUnlessAFileOfThatNameWasPicked) {
    QLabel& name = control<QLabel>("soundFileLabel");
    // With nothing picked, the default is named as the built-in sound.
    EXPECT_EQ(name.text(), "Basso (built in)");

    pickInTheDialog(soundFile("Basso.wav"));
    // This pick stores the same filename as the default, so the label tells the two apart by more
    // than the stored name.
    EXPECT_EQ(name.text(), "Basso.wav") << "the user's own file of that name";

    tab.resetNotificationSound();
    EXPECT_EQ(name.text(), "Basso (built in)");
}

TEST_F(NotificationsViewControllerTest, TheSoundRowPlaysTheSoundAndIsOffWhileTheSoundIsOff) {
    QWidget& row = control<QWidget>("soundRow");
    auto& play = control<QPushButton>("playSoundButton");
    EXPECT_TRUE(row.isEnabled());

    // The play button calls the callback once per click.
    play.click();
    EXPECT_EQ(plays, 1);

    // Switching the sound off disables the whole row and, with it, every control inside.
    control<QCheckBox>("playSoundCheckBox").setChecked(false);
    EXPECT_FALSE(row.isEnabled());
    EXPECT_FALSE(play.isEnabled());
    EXPECT_FALSE(control<QPushButton>("browseSoundButton").isEnabled());
    EXPECT_FALSE(control<QLabel>("soundFileLabel").isEnabled());

    preferences.setPlayNotificationSound(true);  // as the tray menu does
    EXPECT_TRUE(play.isEnabled());
}

TEST_F(NotificationsViewControllerTest, TheColourShowsAsAFilledRectangle) {
    preferences.setNotificationColor(Color{0, 0.4, 1, 1});
    auto& button = control<QPushButton>("colorButton");
    tab.show();
    // Renders the button into an image, to count the pixels that have exactly the expected colour.
    QImage shown(button.size(), QImage::Format_RGB32);
    button.render(&shown);

    // 0.4 × 255 = 102 and 1 × 255 = 255, so the colour is drawn as (0, 102, 255).
    const QRgb colour = qRgb(0, 102, 255);
    int filled = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) filled += shown.pixel(x, y) == colour ? 1 : 0;
    // Needs at least 40 × 14 = 560 matching pixels.
    EXPECT_GE(filled, 40 * 14) << "a swatch, not a dash";
}

TEST(NotificationsViewControllerDefaultsTest, UserDefaultsThatCannotBeWrittenAreLoggedAndTheNameStillChanges) {
    testing::SettingsHome settings;
    // A plain file sits where a folder should be, so the defaults below it cannot be saved.
    std::ofstream(settings.home.path() / "plain-file") << "not a folder";
    const UserDefaults unwritable(settings.home.path() / "plain-file" / "user-defaults.json");
    NotificationsViewController tab(settings.preferences, unwritable, [] {});
    const auto sound = settings.home.path() / "Chime.wav";
    testing::writeBytes(sound, testing::waveFile(100));
    // Records log output from here on, so only the failed save is counted.
    testing::LogRecorder log;

    QFileDialog& dialog = tab.browseNotificationSound();
    dialog.selectFile(QString::fromStdString(sound.string()));
    static_cast<QDialog&>(dialog).accept();

    // The preferences still get the new filename even though the defaults could not be saved.
    EXPECT_EQ(settings.preferences.notificationSoundFilename(), "Chime.wav");
    // Exactly one logged line, naming the path that could not be written.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0], ::testing::HasSubstr("plain-file"));
}

TEST_F(NotificationsViewControllerTest, CancellingTheFileDialogChangesNothing) {
    const std::string before = preferences.notificationSoundFilename();
    testing::ObserverCount filenameSets(preferences, PreferenceKey::notificationSoundFilename);

    // Rejecting the dialog must leave the filename and bookmark untouched and write nothing.
    static_cast<QDialog&>(tab.browseNotificationSound()).reject();

    EXPECT_EQ(preferences.notificationSoundFilename(), before);
    // An empty bookmark reads as false.
    EXPECT_FALSE(preferences.notificationSoundBookmark());
    EXPECT_EQ(filenameSets.count(), 0);
}

TEST_F(NotificationsViewControllerTest, BrowsingTwiceRaisesTheOpenDialog) {
    QFileDialog& first = tab.browseNotificationSound();
    // A second browse returns the dialog that is already open instead of opening another.
    EXPECT_EQ(&tab.browseNotificationSound(), &first);
}

TEST_F(NotificationsViewControllerTest, ResetGoesBackToTheDefaultSoundAndForgetsOnlyTheBookmark) {
    // A bookmark and an unrelated entry, to show that reset removes only the bookmark.
    settings.userDefaults.setData(kNotificationSoundBookmarkKey, bytesOf("/home/someone/Chime.wav"));
    settings.userDefaults.setData("anotherEntry", bytesOf("kept"));
    preferences.setNotificationSoundFilename("Chime.wav");

    tab.resetNotificationSound();

    EXPECT_EQ(preferences.notificationSoundFilename(), "Basso.wav");
    EXPECT_FALSE(preferences.notificationSoundBookmark());
    EXPECT_EQ(settings.userDefaults.data("anotherEntry"), bytesOf("kept"));
}

TEST_F(NotificationsViewControllerTest, ResetWithoutAPickedSoundStillWritesTheDefaultName) {
    testing::ObserverCount filenameSets(preferences, PreferenceKey::notificationSoundFilename);

    tab.resetNotificationSound();

    // Exactly one write, even though nothing was picked.
    EXPECT_EQ(filenameSets.count(), 1);
    EXPECT_EQ(preferences.notificationSoundFilename(), "Basso.wav");
    EXPECT_FALSE(preferences.notificationSoundBookmark());
}

TEST_F(NotificationsViewControllerTest, TheRecorderShowsTheShortcutWhenTheTabAppears) {
    const auto shortcut = KeyShortcut::combination(0x23, KeyShortcut::command);
    preferences.setKeyCombo(shortcut);
    // The recorder is empty until the tab appears; building the tab does not fill it.
    EXPECT_FALSE(tab.shortcutRecordView().shortcut());

    // viewDidAppear fills the recorder from the preferences.
    tab.viewDidAppear();

    EXPECT_EQ(tab.shortcutRecordView().shortcut(), shortcut);
}

TEST_F(NotificationsViewControllerTest, RecordingAndClearingAreAssignmentsOfTheShortcutSetting) {
    const auto shortcut = KeyShortcut::combination(0x23, KeyShortcut::command);
    preferences.setKeyCombo(shortcut);
    tab.viewDidAppear();
    testing::ObserverCount keyComboSets(preferences, PreferenceKey::keyCombo);
    ShortcutRecorder& recorder = tab.shortcutRecordView();

    recorder.beginRecording();
    // Ctrl+P records the same combination that is already stored, with Ctrl kept as the command
    // modifier. It is written again anyway.
    QTest::keyClick(&recorder, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(keyComboSets.count(), 1) << "the same shortcut again is set again";
    EXPECT_EQ(preferences.keyCombo(), shortcut);

    // The recorder's clear button writes an empty shortcut.
    QTest::mouseClick(recorder.findChild<QToolButton*>("clearButton"), Qt::LeftButton);
    EXPECT_EQ(keyComboSets.count(), 2);
    EXPECT_FALSE(preferences.keyCombo());

    recorder.beginRecording();
    QTest::keyClick(&recorder, Qt::Key_F5, Qt::AltModifier);
    EXPECT_EQ(keyComboSets.count(), 3);
    // Alt is stored as the option modifier.
    EXPECT_EQ(preferences.keyCombo(), KeyShortcut::combination(96, KeyShortcut::option));
}

TEST_F(NotificationsViewControllerTest, TheGlobalShortcutIsLetGoFromTheRecordingsBeginningToItsEnd) {
    std::vector<bool> told;
    // Collects each report: true when recording starts, false when it ends.
    tab.setShortcutRecordingChanged([&told](bool recording) { told.push_back(recording); });
    ShortcutRecorder& recorder = tab.shortcutRecordView();
    const struct {
        const char* name;
        std::function<void()> end;
    } endings[] = {
        {"a combination typed", [&] { QTest::keyClick(&recorder, Qt::Key_P, Qt::ControlModifier); }},
        {"Escape", [&] { QTest::keyClick(&recorder, Qt::Key_Escape); }},
        {"cleared", [&] { QTest::mouseClick(recorder.findChild<QToolButton*>("clearButton"), Qt::LeftButton); }},
    };
    // Every way of ending must report false after the true from beginRecording, and leave the
    // recorder idle.
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        told.clear();
        recorder.beginRecording();
        EXPECT_EQ(told, std::vector<bool>{true});
        ending.end();
        EXPECT_EQ(told, (std::vector<bool>{true, false}));
        EXPECT_FALSE(recorder.isRecording());
    }

    told.clear();
    {
        // This tab is destroyed at the end of the block while still recording.
        NotificationsViewController closing(preferences, settings.userDefaults, [] {});
        closing.setShortcutRecordingChanged([&told](bool recording) { told.push_back(recording); });
        closing.shortcutRecordView().beginRecording();
    }
    EXPECT_EQ(told, (std::vector<bool>{true, false})) << "a tab that goes while recording gives the shortcut back";
}

}  // namespace
}  // namespace spinewise
