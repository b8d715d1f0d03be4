// Renders the Notifications tab and the history window as the program builds
// them, on Qt's offscreen platform, for the README:
//
//   QT_QPA_PLATFORM=offscreen spinewise-window-shots <output folder>
//
// writes notifications-refused-sound.png (the tab after a refused pick) and
// history-lasted.png (the window over a morning of checks every two minutes,
// the newest one still running).
#include "foundation/NotificationCenter.hpp"
#include "foundation/ResourceBundle.hpp"
#include "platform/QtMainScreen.hpp"
#include "settings/InMemorySettingsStore.hpp"
#include "settings/Preferences.hpp"
#include "windows/HistoryWindowController.hpp"
#include "windows/NotificationsViewController.hpp"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using namespace spinewise;

/// A check about every 130 s for two hours up to now, with a pause of half an
/// hour after the 45th; poor every fourth and unknown every eleventh time.
std::vector<Posture> morningOfChecks() {
    const auto now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
                     kUnixToReferenceDate;
    std::vector<Posture> history;
    for (int check = 0; check < 55; ++check) {
        const auto state = check % 11 == 5  ? Posture::State::unknown
                           : check % 4 == 3 ? Posture::State::poor
                                            : Posture::State::correct;
        const double pause = check > 45 ? 1800 : 0;
        history.push_back({state, now - 9000 + 130.0 * check + (check % 3) * 7 + pause});
    }
    return history;
}

bool save(QWidget& widget, const std::filesystem::path& file) {
    if (widget.grab().save(QString::fromStdString(file.string()))) return true;
    std::fprintf(stderr, "spinewise-window-shots: cannot write %s\n", file.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: spinewise-window-shots <output folder>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    QTemporaryDir home;
    const QtMainScreen screen;
    NotificationCenter notifications;
    Preferences preferences(PreferencesEnvironment{
        .store = std::make_unique<InMemorySettingsStore>(std::nullopt),
        .userDefaults = UserDefaults(home.filePath(QStringLiteral("user-defaults.json")).toStdString()),
        .mainScreen = screen,
        .resources = ResourceBundle::main(),
        .notifications = notifications,
    });
    preferences.setNotificationTransparency(0.4);
    preferences.setScheduleInterval(2);
    preferences.setHistory(morningOfChecks());

    NotificationsViewController tab(preferences,
                                    UserDefaults(home.filePath(QStringLiteral("defaults.json")).toStdString()), [] {});
    tab.resize(560, tab.sizeHint().height());
    tab.show();
    // A picked file that is no sound: the refusal the tab shows.
    const auto notSound = std::filesystem::path(home.path().toStdString()) / "Notes.ogg";
    std::ofstream(notSound) << "Ogg, in name only";
    QFileDialog& dialog = tab.browseNotificationSound();
    dialog.selectFile(QString::fromStdString(notSound.string()));
    static_cast<QDialog&>(dialog).accept();
    tab.resize(560, tab.sizeHint().height());
    QApplication::processEvents();

    HistoryWindowController history(preferences, notifications);
    history.showWindow();
    QApplication::processEvents();
    const bool saved =
        save(tab, out / "notifications-refused-sound.png") && save(history.window(), out / "history-lasted.png");
    return saved ? 0 : 1;
}
