// spinewise-scale-bench: the program with a large history and many presets,
// all made in memory: the history window from its opening to its first paint,
// the status menu from a click on the tray entry to its pop-up, the
// good-posture percentage the menu shows, and a write of the presets file.
// Arguments: [history entries (default 1,300,000)] [presets (default 50,000)].
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise; the
// settings are kept in memory and the presets in a temporary folder.
#include "BenchProgram.hpp"
#include "Statistics.hpp"

#include "foundation/ResourceBundle.hpp"
#include "platform/WindowBlending.hpp"
#include "shell/AlertSound.hpp"
#include "shell/UIController.hpp"
#include "statistics/FiguresText.hpp"
#include "windows/HistoryWindowController.hpp"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTableView>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace spinewise {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Correct, poor and now and then unknown, a minute apart, oldest first.
std::vector<Posture> history(std::size_t entries) {
    std::vector<Posture> postures;
    postures.reserve(entries);
    const Posture::State states[] = {Posture::State::correct, Posture::State::poor, Posture::State::correct,
                                     Posture::State::unknown};
    for (std::size_t i = 0; i < entries; ++i)
        postures.push_back({states[i % 4], 700'000'000.0 + 60.0 * static_cast<double>(i), std::nullopt});
    return postures;
}

std::vector<std::shared_ptr<Preset>> presets(std::size_t count) {
    std::vector<std::shared_ptr<Preset>> list;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        list.push_back(std::make_shared<Preset>("Desk " + std::to_string(i), static_cast<double>(i % 101) / 100));
    return list;
}

/// The overlay is never shown here: any answer does.
class NoBlending final : public WindowBlending {
public:
    bool blends(QWidget&) override { return false; }
    void setChangeHandler(std::function<void()>) override {}
};

class NoActions final : public ApplicationActions {
public:
    void checkPosture() override {}
    void showHistoryWindow() override {}
    void showAbout() override {}
    void terminate() override {}
};

/// Sees the first paint of a widget.
class PaintWatcher final : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(watched, event);
    }
};

/// Milliseconds from showing the history window to the first paint of its table.
double historyWindowOpening(Program& program) {
    HistoryWindowController controller(program.preferences(), program.notifications());
    PaintWatcher watcher;
    const auto start = Clock::now();
    controller.showWindow();
    controller.tableView().viewport()->installEventFilter(&watcher);
    while (!watcher.painted) QCoreApplication::processEvents();
    const double milliseconds = millisecondsSince(start);
    std::printf("  history window rows: %d, top row: %s\n", controller.tableView().model()->rowCount(),
                controller.tableView().model()->index(0, 0).data().toString().toUtf8().constData());
    return milliseconds;
}

/// The median milliseconds of `runs` calls of `work`.
double medianMilliseconds(int runs, const std::function<void()>& work) {
    std::vector<double> samples;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        work();
        samples.push_back(millisecondsSince(start));
    }
    return percentile(samples, 0.5);
}

int run(std::size_t entries, std::size_t presetCount) {
    const auto home = std::filesystem::temp_directory_path() / ("spinewise-scale-bench-" + std::to_string(::getpid()));
    Program program(benchProgramParts(home, {}));
    Preferences& preferences = program.preferences();
    const SystemLocalCalendar calendar;
    preferences.setScheduleInterval(6);  // manual: the camera stays off
    std::printf("history: %zu entries, presets: %zu\n", entries, presetCount);

    auto start = Clock::now();
    preferences.setHistory(history(entries));
    std::printf("%-44s %10.1f ms\n", "history assigned", millisecondsSince(start));

    auto list = presets(presetCount);
    start = Clock::now();
    program.presets().setPresets(std::move(list));
    std::printf("%-44s %10.1f ms\n", "presets file write (main thread)", millisecondsSince(start));

    NoActions actions;
    NoBlending blending;
    const auto timeZone = QTimeZone::systemTimeZone();
    UIController ui(
        UIController::Parts{
            .camera = program.camera(),
            .notifications = program.notifications(),
            .preferences = preferences,
            .presets = [&]() -> Presets& { return program.presets(); },
            .mainScreen = program.mainScreen(),
            .actions = actions,
            .makePreferencesWindow = [] { return std::shared_ptr<PreferencesWindowControl>(); },
            .isFrontmost = [] { return false; },
            .isTerminating = [] { return false; },
            .clock = program.mainQueue().clock(),
            .timeZone = timeZone,
        },
        MonitoringSession::Parts{
            .makeMonitorController = [&](bool paused) { return program.makeMonitorController(Detector(), paused); },
            .camera = program.camera(),
            .mainQueue = program.mainQueue(),
            .userDefaults = program.userDefaults(),
            .workspaceNotifications = program.workspaceNotifications(),
            .timeZone = timeZone,
        },
        TrayPart::Parts{
            .preferences = preferences,
            .resources = ResourceBundle::main(),
            .mainQueue = program.mainQueue(),
            .timeZone = timeZone,
            .isSystemTrayAvailable = [] { return true; },
            .doesTrayHostDrawMenus = {},
            .isAlternateKeyHeld = [] { return false; },
        },
        AlertPart::Parts{
            .preferences = preferences,
            .mainScreen = program.mainScreen(),
            .resources = ResourceBundle::main(),
            .makeSound = qtSoundFromContents,
            .alert = {.blending = blending},
        });
    const double menuMs = medianMilliseconds(5, [&] {
        emit ui.statusItem().trayIcon()->activated(QSystemTrayIcon::Trigger);
        ui.statusItem().menu()->hide();
    });
    std::printf("%-44s %10.1f ms  (%lld items)\n", "status menu: click to pop-up (median of 5)", menuMs,
                static_cast<long long>(ui.statusItem().menu()->actions().size()));

    // The presets beyond the first few are in a submenu built when it opens.
    for (QAction* action : ui.statusItem().menu()->actions()) {
        QMenu* more = action->menu();
        if (action->text() != QStringLiteral("More Presets") || !more) continue;
        start = Clock::now();
        emit more->aboutToShow();
        std::printf("%-44s %10.1f ms  (%lld items)\n", "status menu: \"More Presets\" opening",
                    millisecondsSince(start), static_cast<long long>(more->actions().size()));
    }

    std::optional<double> percentage;
    const double percentageMs =
        medianMilliseconds(21, [&] { percentage = preferences.historyTotals().goodPosturePercentage(); });
    std::printf("%-44s %10.3f ms  (%.1f%%)\n", "good-posture percentage (median of 21)", percentageMs,
                percentage.value_or(0));

    // The tooltip's line and the history window's figures, on the day of the last entry.
    const DailyFigures figures(calendar, WatchedTimeRule::forSettings(preferences));
    const TimeInterval lastDay = preferences.history().empty() ? 0 : preferences.history().back().start + 60;
    DayFigures today;
    const double todayMs = medianMilliseconds(21, [&] { today = figures.today(preferences.history(), lastDay); });
    std::printf("%-44s %10.3f ms  (%s)\n", "today's figures, tooltip (median of 21)", todayMs,
                todayLine(today).c_str());
    std::size_t days = 0;
    const double everyDayMs =
        medianMilliseconds(5, [&] { days = figures.everyDay(preferences.history(), lastDay).size(); });
    std::printf("%-44s %10.1f ms  (%zu days)\n", "figures of every day (median of 5)", everyDayMs, days);

    std::printf("%-44s %10.1f ms\n", "history window: open to first paint", historyWindowOpening(program));
    std::filesystem::remove_all(home);
    return 0;
}

}  // namespace
}  // namespace spinewise

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is measured
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::size_t entries = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'300'000;
    const std::size_t presets = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 50'000;
    return spinewise::run(entries, presets);
}
