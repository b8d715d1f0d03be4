#include "windows/NotificationsViewController.hpp"

#include "foundation/Log.hpp"
#include "foundation/WaveFileCheck.hpp"
#include "settings/DefaultSound.hpp"
#include "settings/Preferences.hpp"
#include "shortcut/ShortcutRecorder.hpp"
#include "windows/SoundBookmark.hpp"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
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
#include <cmath>
#include <filesystem>
#include <system_error>

namespace spinewise {
namespace {

constexpr int kTransparencySteps = 100;

QColor qColor(const Color& color) { return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue)); }

constexpr QSize kSwatchSize(48, 18);

/// The colour as a filled rectangle, outlined so that a colour like the button's still shows.
QPixmap swatch(const QColor& color) {
    QPixmap pixmap(kSwatchSize);
    pixmap.fill(QColor(Qt::darkGray));
    QPainter painter(&pixmap);
    painter.fillRect(pixmap.rect().adjusted(1, 1, -1, -1), color);
    return pixmap;
}

std::string defaultSoundFilename() { return std::filesystem::path(kDefaultSoundResource).filename().string(); }

/// Runs a write of the user defaults; a failure is logged, as nothing may escape a Qt slot.
template <class Write>
void writeUserDefaults(const Write& write) {
    try {
        write();
    } catch (const std::system_error& error) {
        logLine(error.what());
    }
}

}  // namespace

NotificationsViewController::NotificationsViewController(Preferences& preferences, UserDefaults userDefaults,
                                                         std::function<void()> playSound, QWidget* parent)
    : PreferencesViewController(QStringLiteral("Notifications"), parent), preferences_(preferences),
      userDefaults_(std::move(userDefaults)), playSound_(std::move(playSound)), alertStyleBox_(new QComboBox(this)),
      colorButton_(new QPushButton(this)), transparencySlider_(new QSlider(Qt::Horizontal, this)),
      playSoundCheckBox_(new QCheckBox(QStringLiteral("Play a sound"), this)), soundRow_(new QWidget(this)),
      soundFileLabel_(new QLabel(soundRow_)), soundProblemLabel_(new QLabel(this)),
      shortcutRecorder_(new ShortcutRecorder(this)), bindings_(preferences) {
    alertStyleBox_->setObjectName(QStringLiteral("alertStyleBox"));
    for (const char* title : kAlertStyleTitles) alertStyleBox_->addItem(QString::fromUtf8(title));
    const AlertStyle style = storedAlertStyle(userDefaults_);
    alertStyleBox_->setCurrentIndex(int(std::ranges::find(kAlertStyles, style) - kAlertStyles.begin()));
    enableOverlaySettings(style);
    colorButton_->setObjectName(QStringLiteral("colorButton"));
    colorButton_->setIconSize(kSwatchSize);
    transparencySlider_->setObjectName(QStringLiteral("transparencySlider"));
    transparencySlider_->setRange(0, kTransparencySteps);
    playSoundCheckBox_->setObjectName(QStringLiteral("playSoundCheckBox"));
    soundRow_->setObjectName(QStringLiteral("soundRow"));
    soundFileLabel_->setObjectName(QStringLiteral("soundFileLabel"));
    soundProblemLabel_->setObjectName(QStringLiteral("soundProblemLabel"));
    soundProblemLabel_->setWordWrap(true);
    soundProblemLabel_->hide();
    auto* browseButton = new QPushButton(QStringLiteral("Browse\u2026"), soundRow_);
    browseButton->setObjectName(QStringLiteral("browseSoundButton"));
    auto* playButton = new QPushButton(QStringLiteral("Play"), soundRow_);
    playButton->setObjectName(QStringLiteral("playSoundButton"));
    auto* resetButton = new QPushButton(QStringLiteral("Reset"), soundRow_);
    auto* soundRow = new QHBoxLayout(soundRow_);
    soundRow->setContentsMargins(0, 0, 0, 0);
    soundRow->addWidget(soundFileLabel_, 1);
    soundRow->addWidget(browseButton);
    soundRow->addWidget(playButton);
    soundRow->addWidget(resetButton);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Alert:"), alertStyleBox_);
    form->addRow(QStringLiteral("Overlay colour:"), colorButton_);
    form->addRow(QStringLiteral("Transparency:"), transparencySlider_);
    form->addRow(QString(), playSoundCheckBox_);
    form->addRow(QStringLiteral("Sound:"), soundRow_);
    form->addRow(QString(), soundProblemLabel_);
    form->addRow(QStringLiteral("Check posture shortcut:"), shortcutRecorder_);

    connect(alertStyleBox_, &QComboBox::currentIndexChanged, this, [this](int index) { alertStyleChosen(index); });
    connect(colorButton_, &QPushButton::clicked, this, [this] { chooseNotificationColor(); });
    connect(transparencySlider_, &QSlider::valueChanged, this,
            [this](int value) { preferences_.setNotificationTransparency(double(value) / kTransparencySteps); });
    connect(playSoundCheckBox_, &QCheckBox::toggled, this,
            [this](bool on) { preferences_.setPlayNotificationSound(on); });
    connect(browseButton, &QPushButton::clicked, this, [this] { browseNotificationSound(); });
    connect(playButton, &QPushButton::clicked, this, [this] { playSound_(); });
    connect(resetButton, &QPushButton::clicked, this, [this] { resetNotificationSound(); });
    shortcutRecorder_->setDelegate(this);

    bindings_.follow(PreferenceKey::notificationColor,
                     [this] { colorButton_->setIcon(swatch(qColor(preferences_.notificationColor()))); });
    bindings_.follow(PreferenceKey::notificationTransparency, [this] {
        const QSignalBlocker quiet(transparencySlider_);
        transparencySlider_->setValue(int(std::lround(preferences_.notificationTransparency() * kTransparencySteps)));
    });
    bindings_.follow(PreferenceKey::playNotificationSound, [this] {
        const QSignalBlocker quiet(playSoundCheckBox_);
        playSoundCheckBox_->setChecked(preferences_.playNotificationSound());
        soundRow_->setEnabled(preferences_.playNotificationSound());
    });
    bindings_.follow(PreferenceKey::notificationSoundFilename, [this] { refreshSoundName(); });
}

void NotificationsViewController::viewDidAppear() {
    PreferencesViewController::viewDidAppear();
    shortcutRecorder_->setShortcut(preferences_.keyCombo());
}

void NotificationsViewController::alertStyleChosen(int index) {
    if (index < 0 || index >= int(kAlertStyles.size())) return;
    const AlertStyle style = kAlertStyles[std::size_t(index)];
    writeUserDefaults([&] { storeAlertStyle(userDefaults_, style); });
    enableOverlaySettings(style);
}

void NotificationsViewController::enableOverlaySettings(AlertStyle style) {
    const bool overlay = style == AlertStyle::coverScreen || style == AlertStyle::edgeGlow;
    colorButton_->setEnabled(overlay);
    transparencySlider_->setEnabled(overlay);
}

QFileDialog& NotificationsViewController::browseNotificationSound() {
    if (!soundDialog_) {
        // A dialog of the tab's window, so that it opens above the floating preferences window.
        soundDialog_ = new QFileDialog(this, QStringLiteral("Choose an Alert Sound"));
        soundDialog_->setAttribute(Qt::WA_DeleteOnClose);
        soundDialog_->setFileMode(QFileDialog::ExistingFile);
        soundDialog_->setNameFilter(QString::fromLatin1(kSoundFileFilter));
        connect(soundDialog_, &QFileDialog::accepted, this,
                [this] { soundFileChosen(soundDialog_->selectedUrls().value(0)); });
    }
    soundDialog_->show();
    soundDialog_->raise();
    return *soundDialog_;
}

void NotificationsViewController::soundFileChosen(const QUrl& location) {
    if (location.isEmpty()) return;
    const auto read = readWaveFile(QFile::encodeName(location.toLocalFile()).toStdString());
    if (read.problem) {
        showSoundProblem(QStringLiteral("\u201C%1\u201D cannot be used: %2.")
                             .arg(location.fileName(), QString::fromStdString(*read.problem)));
        return;
    }
    showSoundProblem({});
    if (const auto bookmark = makeSoundBookmark(location))
        writeUserDefaults([&] { userDefaults_.setData(kNotificationSoundBookmarkKey, *bookmark); });
    else
        logLine("Could not create bookmark data");
    preferences_.setNotificationSoundFilename(location.fileName().toStdString());
    // Also when the name stays: the bookmark alone may have changed.
    refreshSoundName();
}

void NotificationsViewController::resetNotificationSound() {
    preferences_.setNotificationSoundFilename(defaultSoundFilename());
    writeUserDefaults([&] { userDefaults_.removeValue(kNotificationSoundBookmarkKey); });
    showSoundProblem({});
    refreshSoundName();
}

void NotificationsViewController::refreshSoundName() {
    const std::string& name = preferences_.notificationSoundFilename();
    const bool builtIn = name == defaultSoundFilename() && !preferences_.notificationSoundBookmark();
    soundFileLabel_->setText(builtIn ? QString::fromLatin1(kDefaultSoundTitle) : QString::fromStdString(name));
}

void NotificationsViewController::showSoundProblem(const QString& problem) {
    soundProblemLabel_->setText(problem);
    soundProblemLabel_->setHidden(problem.isEmpty());
}

QColorDialog& NotificationsViewController::chooseNotificationColor() {
    auto* dialog = new QColorDialog(qColor(preferences_.notificationColor()), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& chosen) {
        const double alpha = preferences_.notificationColor().alpha;
        preferences_.setNotificationColor(Color{chosen.redF(), chosen.greenF(), chosen.blueF(), alpha});
    });
    dialog->show();
    return *dialog;
}

bool NotificationsViewController::shortcutRecorderShouldBeginRecording(ShortcutRecorder&) { return true; }

bool NotificationsViewController::shortcutRecorderCanRecordShortcut(ShortcutRecorder&, const KeyShortcut&) {
    return true;
}

void NotificationsViewController::shortcutRecorderDidClearShortcut(ShortcutRecorder&) {
    preferences_.setKeyCombo(std::nullopt);
}

void NotificationsViewController::shortcutRecorderDidChangeShortcut(ShortcutRecorder&, const KeyShortcut& shortcut) {
    preferences_.setKeyCombo(shortcut);
}

void NotificationsViewController::shortcutRecorderDidEndRecording(ShortcutRecorder&) {}

}  // namespace spinewise
