/*
 * Builds the Notifications tab and keeps each control in step with the settings both ways. A
 * control's signal writes Preferences or the user defaults, and each bindings_.follow repaints its
 * control from Preferences once at construction and again on every change. The alert style and the
 * picked sound's bookmark go to the user defaults through writeUserDefaults, so a failed write is
 * only logged. A picked sound file is decoded before it is accepted; a refused file shows a
 * message row, and showing or hiding that row resizes the window. The shortcut recorder reports to
 * this tab as its delegate, which stores the shortcut and passes on when recording starts and
 * stops.
 */
#include "windows/NotificationsViewController.hpp"

#include "foundation/Log.hpp"
#include "foundation/XdgBaseDirectories.hpp"
#include "platform/sound/SoundFile.hpp"
#include "settings/DefaultSound.hpp"
#include "settings/Preferences.hpp"
#include "shortcut/ShortcutRecorder.hpp"
#include "windows/SoundBookmark.hpp"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace spinewise {
namespace {

// The slider runs from 0 to this, so its value is the transparency in percent: a stored 0.37 shows
// as 37, and a slider at 37 writes 0.37.
constexpr int kTransparencySteps = 100;

/// What each alert style does, in the order of kAlertStyles.
constexpr std::array<const char*, kAlertStyles.size()> kAlertStyleTips{
    "A tinted layer over every screen that lets every click through, until you have sat upright for the time "
    "\"Correct posture after:\" sets (Monitoring tab)",
    "A coloured glow along the screen edges; the rest of the screen stays clear",
    "A notification from the desktop, replaced while the posture stays poor",
    "No picture: only the sound, when \"Play a sound\" is on"};

// Only red, green and blue are carried over; fromRgbF's alpha defaults to 1, so the swatch and the
// colour dialog show the colour opaque whatever the stored alpha is.
QColor qColor(const Color& color) { return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue)); }

// Also used as the colour button's icon size, so the swatch is drawn at its own size.
constexpr QSize kSwatchSize(48, 18);

/// The colour as a filled rectangle, outlined so that a colour like the button's still shows.
QPixmap swatch(const QColor& color) {
    QPixmap pixmap(kSwatchSize);
    // The dark grey fill stays only as a one-pixel frame: the colour fills the rect inset by 1 on
    // each side, 46 by 18 minus 2, that is 46×16 inside 48×18.
    pixmap.fill(QColor(Qt::darkGray));
    QPainter painter(&pixmap);
    painter.fillRect(pixmap.rect().adjusted(1, 1, -1, -1), color);
    return pixmap;
}

// The name the default sound is stored under: the last component of its resource path.
// refreshSoundName compares the stored name against it to decide whether to show the built-in
// title.
std::string defaultSoundFilename() { return std::filesystem::path(kDefaultSoundResource).filename().string(); }

/// Runs a write of the user defaults; a failure is logged, as nothing may escape a Qt slot.
template <class Write>
void writeUserDefaults(const Write& write) {
    // Only std::system_error is caught; any other exception still leaves the call.
    try {
        write();
    } catch (const std::system_error& error) {
        logLine(error.what());
    }
}

}  // namespace

// transparencySlider_ and transparencyValue_ start without a parent; they are reparented when the
// form takes transparencyRow.
NotificationsViewController::NotificationsViewController(Preferences& preferences, UserDefaults userDefaults,
                                                         std::function<void()> playSound, QWidget* parent)
    : PreferencesViewController(QStringLiteral("Notifications"), parent), preferences_(preferences),
      userDefaults_(std::move(userDefaults)), playSound_(std::move(playSound)), alertStyleBox_(new QComboBox(this)),
      colorButton_(new QPushButton(this)), transparencySlider_(new QSlider(Qt::Horizontal)),
      transparencyValue_(new QLabel), playSoundCheckBox_(new QCheckBox(QStringLiteral("Play a sound"), this)),
      soundRow_(new QWidget(this)), soundFileLabel_(new QLabel(soundRow_)), soundProblemLabel_(new QLabel(this)),
      shortcutRecorder_(new ShortcutRecorder(this)), form_(new QFormLayout(this)), bindings_(preferences) {
    alertStyleBox_->setObjectName(QStringLiteral("alertStyleBox"));
    for (const char* title : kAlertStyleTitles) alertStyleBox_->addItem(QString::fromUtf8(title));
    // The combo box gets its index before its signal is connected, so this first selection writes
    // nothing back. For the same reason enableOverlaySettings is called directly here.
    const AlertStyle style = storedAlertStyle(userDefaults_);
    alertStyleBox_->setCurrentIndex(int(std::ranges::find(kAlertStyles, style) - kAlertStyles.begin()));
    enableOverlaySettings(style);
    colorButton_->setObjectName(QStringLiteral("colorButton"));
    colorButton_->setIconSize(kSwatchSize);
    transparencySlider_->setObjectName(QStringLiteral("transparencySlider"));
    transparencySlider_->setRange(0, kTransparencySteps);
    transparencyValue_->setObjectName(QStringLiteral("transparencyValue"));
    // Wide enough for "100 %", so that the slider keeps its length.
    transparencyValue_->setMinimumWidth(transparencyValue_->fontMetrics().horizontalAdvance(QStringLiteral("100 %")));
    transparencyValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* transparencyRow = new QHBoxLayout;
    transparencyRow->addWidget(transparencySlider_, 1);
    transparencyRow->addWidget(transparencyValue_);
    playSoundCheckBox_->setObjectName(QStringLiteral("playSoundCheckBox"));
    soundRow_->setObjectName(QStringLiteral("soundRow"));
    soundFileLabel_->setObjectName(QStringLiteral("soundFileLabel"));
    soundProblemLabel_->setObjectName(QStringLiteral("soundProblemLabel"));
    soundProblemLabel_->setWordWrap(true);
    auto* browseButton = new QPushButton(QStringLiteral("Browse\u2026"), soundRow_);
    browseButton->setObjectName(QStringLiteral("browseSoundButton"));
    auto* playButton = new QPushButton(QStringLiteral("Play"), soundRow_);
    playButton->setObjectName(QStringLiteral("playSoundButton"));
    auto* resetButton = new QPushButton(QStringLiteral("Reset"), soundRow_);
    // Installing the layout on soundRow_ with zero margins lines its buttons up with the other
    // fields of the form.
    auto* soundRow = new QHBoxLayout(soundRow_);
    soundRow->setContentsMargins(0, 0, 0, 0);
    soundRow->addWidget(soundFileLabel_, 1);
    soundRow->addWidget(browseButton);
    soundRow->addWidget(playButton);
    soundRow->addWidget(resetButton);

    form_->addRow(QStringLiteral("Alert:"), alertStyleBox_);
    form_->addRow(QStringLiteral("Overlay colour:"), colorButton_);
    form_->addRow(QStringLiteral("Transparency:"), transparencyRow);
    form_->addRow(QString(), playSoundCheckBox_);
    form_->addRow(QStringLiteral("Sound:"), soundRow_);
    // The problem row is added but hidden; showSoundProblem shows it only while it has text.
    form_->addRow(QString(), soundProblemLabel_);
    form_->setRowVisible(soundProblemLabel_, false);
    form_->addRow(QStringLiteral("Check posture shortcut:"), shortcutRecorder_);
    addTooltips();

    // Connected only after every control has its first value, so building the tab writes no
    // setting.
    connect(alertStyleBox_, &QComboBox::currentIndexChanged, this, [this](int index) { alertStyleChosen(index); });
    connect(colorButton_, &QPushButton::clicked, this, [this] { chooseNotificationColor(); });
    // A slider moved to 37 shows "37 %" and stores 0.37.
    connect(transparencySlider_, &QSlider::valueChanged, this, [this](int value) {
        showTransparency(value);
        preferences_.setNotificationTransparency(double(value) / kTransparencySteps);
    });
    connect(playSoundCheckBox_, &QCheckBox::toggled, this,
            [this](bool on) { preferences_.setPlayNotificationSound(on); });
    connect(browseButton, &QPushButton::clicked, this, [this] { browseNotificationSound(); });
    connect(playButton, &QPushButton::clicked, this, [this] { playSound_(); });
    connect(resetButton, &QPushButton::clicked, this, [this] { resetNotificationSound(); });
    // The recorder's callbacks come to the private ShortcutRecorderDelegate overrides at the end
    // of this file.
    shortcutRecorder_->setDelegate(this);

    // Each follow runs its refresh at once and then on every change of its key. The colour button
    // needs no signal blocker, because setIcon writes nothing back.
    bindings_.follow(PreferenceKey::notificationColor,
                     [this] { colorButton_->setIcon(swatch(qColor(preferences_.notificationColor()))); });
    bindings_.follow(PreferenceKey::notificationTransparency, [this] {
        // Without the blocker, valueChanged would write the rounded value back: a stored 0.374
        // would become 0.37.
        const QSignalBlocker quiet(transparencySlider_);
        // lround to whole percent: 0.374 → 37.4 → 37, and 0.375 → 37.5 → 38.
        transparencySlider_->setValue(int(std::lround(preferences_.notificationTransparency() * kTransparencySteps)));
        // The label is set here from the slider's own value because the blocked signal no longer
        // updates it.
        showTransparency(transparencySlider_->value());
    });
    bindings_.follow(PreferenceKey::playNotificationSound, [this] {
        const QSignalBlocker quiet(playSoundCheckBox_);
        playSoundCheckBox_->setChecked(preferences_.playNotificationSound());
        // The sound row is enabled from the setting on the first refresh too, so it starts
        // disabled when the sound is off.
        soundRow_->setEnabled(preferences_.playNotificationSound());
    });
    bindings_.follow(PreferenceKey::notificationSoundFilename, [this] { refreshSoundName(); });
}

void NotificationsViewController::addTooltips() {
    alertStyleBox_->setToolTip(QStringLiteral("How Spinewise shows that your posture has been poor for too long"));
    // Item tooltips are matched by index: kAlertStyleTips and kAlertStyleTitles are both sized and
    // ordered by kAlertStyles.
    for (std::size_t style = 0; style < kAlertStyleTips.size(); ++style)
        alertStyleBox_->setItemData(int(style), QString::fromUtf8(kAlertStyleTips[style]), Qt::ToolTipRole);
    const QString transparency = QStringLiteral("How much of the screen shows through the overlay");
    transparencySlider_->setToolTip(transparency);
    transparencyValue_->setToolTip(transparency);
    shortcutRecorder_->setToolTip(
        QStringLiteral("A key combination that checks your posture at once, from any program. Click to record one."));
}

void NotificationsViewController::showTransparency(int percent) {
    transparencyValue_->setText(QStringLiteral("%1 %").arg(percent));
}

// The base call sizes the window first. The recorder then reloads keyCombo on every appearance, so
// a shortcut changed while the tab was hidden shows.
void NotificationsViewController::viewDidAppear() {
    PreferencesViewController::viewDidAppear();
    shortcutRecorder_->setShortcut(preferences_.keyCombo());
}

void NotificationsViewController::alertStyleChosen(int index) {
    // The combo box reports -1 when it has no selection; that and any index past kAlertStyles are
    // ignored.
    if (index < 0 || index >= int(kAlertStyles.size())) return;
    const AlertStyle style = kAlertStyles[std::size_t(index)];
    // A failed write is only logged; the overlay controls still switch to match the chosen style.
    writeUserDefaults([&] { storeAlertStyle(userDefaults_, style); });
    enableOverlaySettings(style);
}

void NotificationsViewController::enableOverlaySettings(AlertStyle style) {
    // Only these two styles draw an overlay, so only they use the colour and the transparency.
    const bool overlay = style == AlertStyle::coverScreen || style == AlertStyle::edgeGlow;
    colorButton_->setEnabled(overlay);
    transparencySlider_->setEnabled(overlay);
    transparencyValue_->setEnabled(overlay);
}

QFileDialog& NotificationsViewController::browseNotificationSound() {
    // WA_DeleteOnClose deletes the dialog once closed and the QPointer becomes null, so the next
    // call builds a new one. While the dialog is open, the same one is shown and raised instead.
    if (!soundDialog_) {
        // A dialog of the tab's window, so that it opens above the floating preferences window.
        soundDialog_ = new QFileDialog(this, QStringLiteral("Choose an Alert Sound"));
        soundDialog_->setAttribute(Qt::WA_DeleteOnClose);
        soundDialog_->setFileMode(QFileDialog::ExistingFile);
        soundDialog_->setNameFilter(QString::fromLatin1(kSoundFileFilter));
        const auto theme = XdgBaseDirectories::ofProcess().dataFolder(kSoundThemeFolder);
        // Without the theme folder under any XDG data folder, the dialog opens in the home folder.
        soundDialog_->setDirectory(theme ? QFile::decodeName(theme->c_str()) : QDir::homePath());
        connect(soundDialog_, &QFileDialog::accepted, this,
                [this] { soundFileChosen(soundDialog_->selectedUrls().value(0)); });
    }
    soundDialog_->show();
    soundDialog_->raise();
    return *soundDialog_;
}

void NotificationsViewController::soundFileChosen(const QUrl& location) {
    if (location.isEmpty()) return;
    // Decoded as the alert will decode it, so that what is refused here is what would not play.
    const auto decoded = readSoundFile(QFile::encodeName(location.toLocalFile()).toStdString(), SampleFormat{});
    // A refused file leaves the preferences and the bookmark untouched. The message reads, for
    // example, “x.wav” cannot be used, then the decoder's reason, then a full stop.
    if (!decoded.sound) {
        showSoundProblem(QStringLiteral("\u201C%1\u201D cannot be used. %2.")
                             .arg(location.fileName(), QString::fromStdString(decoded.problem)));
        return;
    }
    // Accepting a file clears the message left by an earlier refusal.
    showSoundProblem({});
    // When no bookmark can be made, the failure is logged and the file name is still stored below.
    if (const auto bookmark = makeSoundBookmark(location))
        writeUserDefaults([&] { userDefaults_.setData(kNotificationSoundBookmarkKey, *bookmark); });
    else
        logLine("Could not create bookmark data");
    // Only the file name goes into Preferences; the full location goes only into the bookmark.
    preferences_.setNotificationSoundFilename(location.fileName().toStdString());
    // Also when the name stays: the bookmark alone may have changed.
    refreshSoundName();
}

void NotificationsViewController::resetNotificationSound() {
    // Refreshing shows the built-in title only when both steps have happened: the name is the
    // default one and no bookmark remains.
    preferences_.setNotificationSoundFilename(defaultSoundFilename());
    writeUserDefaults([&] { userDefaults_.removeValue(kNotificationSoundBookmarkKey); });
    showSoundProblem({});
    refreshSoundName();
}

void NotificationsViewController::refreshSoundName() {
    const std::string& name = preferences_.notificationSoundFilename();
    // A picked file that shares the default's name still shows that name, because its bookmark
    // exists.
    const bool builtIn = name == defaultSoundFilename() && !preferences_.notificationSoundBookmark();
    soundFileLabel_->setText(builtIn ? QString::fromLatin1(kDefaultSoundTitle) : QString::fromStdString(name));
}

void NotificationsViewController::showSoundProblem(const QString& problem) {
    soundProblemLabel_->setText(problem);
    // The row goes with its message, spacing and all; the window fits the tab again.
    form_->setRowVisible(soundProblemLabel_, !problem.isEmpty());
    fitWindowToContent();
}

QColorDialog& NotificationsViewController::chooseNotificationColor() {
    // Each call opens a new dialog, unlike the sound dialog; WA_DeleteOnClose frees each one when
    // it closes.
    auto* dialog = new QColorDialog(qColor(preferences_.notificationColor()), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& chosen) {
        // The dialog's colour has no alpha that counts here, so the stored alpha is kept
        // unchanged.
        const double alpha = preferences_.notificationColor().alpha;
        preferences_.setNotificationColor(Color{chosen.redF(), chosen.greenF(), chosen.blueF(), alpha});
    });
    dialog->show();
    return *dialog;
}

NotificationsViewController::~NotificationsViewController() {
    // A tab destroyed while recording never gets shortcutRecorderDidEndRecording, so the listener
    // is told false here instead.
    if (shortcutRecorder_->isRecording() && shortcutRecordingChanged_) shortcutRecordingChanged_(false);
}

bool NotificationsViewController::shortcutRecorderShouldBeginRecording(ShortcutRecorder&) {
    // Recording may always begin; the listener hears first.
    if (shortcutRecordingChanged_) shortcutRecordingChanged_(true);
    return true;
}

bool NotificationsViewController::shortcutRecorderCanRecordShortcut(ShortcutRecorder&, const KeyShortcut&) {
    // Every recorded shortcut is accepted as it is.
    return true;
}

void NotificationsViewController::shortcutRecorderDidClearShortcut(ShortcutRecorder&) {
    // Clearing stores no combo at all.
    preferences_.setKeyCombo(std::nullopt);
}

void NotificationsViewController::shortcutRecorderDidChangeShortcut(ShortcutRecorder&, const KeyShortcut& shortcut) {
    preferences_.setKeyCombo(shortcut);
}

void NotificationsViewController::shortcutRecorderDidEndRecording(ShortcutRecorder&) {
    if (shortcutRecordingChanged_) shortcutRecordingChanged_(false);
}

}  // namespace spinewise
