// The UI controller over a real monitor controller on virtual time, with a
// scripted camera, a fake preferences window and recorded sounds: the fixture
// of the tests of the coordinator and of its tray, alert and monitoring parts.
#pragma once

#include "support/ShellTestSupport.hpp"

#include "support/EngineTestSupport.hpp"
#include "support/FakeNotificationService.hpp"
#include "support/PrivateBus.hpp"

#include "monitoring/TimedPause.hpp"
#include "settings/Presets.hpp"
#include "shell/StatusImages.hpp"
#include "shell/UIController.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace spinewise::testing {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using State = Posture::State;
using Activity = StatusActivity;

inline const StatusImage kStandbyImage = statusImage(Activity::standingBy);

/// The main screen is 1440x900, monitoring is scheduled every minute and the
/// clock starts at kStart, 06:13:20 UTC.
class UIControllerTest : public MonitorControllerTest {
protected:
    ~UIControllerTest() override {
        ui.reset();
        notificationService.reset();
    }

    void makeUI() {
        ui = std::make_unique<UIController>(UIController::Parts{
                                                .camera = camera,
                                                .notifications = notifications,
                                                .preferences = preferences,
                                                .presets = [this]() -> Presets& { return presets; },
                                                .mainScreen = screen,
                                                .actions = actions,
                                                .makePreferencesWindow = [this] { return preferencesWindow; },
                                                .isFrontmost = [this] { return frontmost; },
                                                .isTerminating = [this] { return terminating; },
                                                .clock = main.clock(),
                                                .timeZone = QTimeZone::utc(),
                                            },
                                            MonitoringSession::Parts{
                                                .makeMonitorController =
                                                    [this](bool paused) {
                                                        controller = makeController(paused);
                                                        return controller;
                                                    },
                                                .camera = camera,
                                                .mainQueue = main,
                                                .userDefaults = userDefaults,
                                                .workspaceNotifications = workspace,
                                                .timeZone = QTimeZone::utc(),
                                            },
                                            TrayPart::Parts{
                                                .preferences = preferences,
                                                .resources = resources,
                                                .mainQueue = main,
                                                .timeZone = QTimeZone::utc(),
                                                .isSystemTrayAvailable = [this] { return systemTrayAvailable; },
                                                .doesTrayHostDrawMenus = [this] { return doesTrayHostDrawMenus; },
                                                .isAlternateKeyHeld = [this] { return altHeld; },
                                            },
                                            AlertPart::Parts{
                                                .preferences = preferences,
                                                .mainScreen = screen,
                                                .resources = resources,
                                                .makeSound = sounds.maker(),
                                                .alert =
                                                    {
                                                        .blending = blending,
                                                        .makeCover = makeScreenCover,
                                                        .style = [this] { return alertStyle; },
                                                        .notificationBus = notificationBus(),
                                                    },
                                            });
        main.runPending();  // the camera's start
    }

    /// A connection to the private bus, once the test has made one, or a connection to no bus.
    QDBusConnection notificationBus() { return bus ? bus->connect() : QDBusConnection(QStringLiteral("no bus")); }

    /// Shows the slumped face, frame by frame, until the poor posture is confirmed and the alert raised.
    void slumpUntilAlerted() {
        for (int frame = 0; frame < 40 && !ui->alert().shownStyle(); ++frame) showFace(kSlumpedFace);
        ASSERT_TRUE(ui->alert().shownStyle()) << "no alert after 40 frames of a slumped face";
    }
    /// Whether the sound was loaded and played once, then only stopped (each lowering stops it).
    bool playedOnceThenStopped() const {
        const auto& events = *sounds.events;
        return events.size() >= 3 && events[0] == loadBasso() && events[1] == playBasso() &&
               std::all_of(events.begin() + 2, events.end(),
                           [this](const auto& event) { return event == stopBasso(); });
    }
    /// Shows the upright face, frame by frame, until the alert is lowered.
    void sitUpUntilWithdrawn() {
        for (int frame = 0; frame < 40 && ui->alert().shownStyle(); ++frame) showFace(kUprightFace);
        ASSERT_FALSE(ui->alert().shownStyle()) << "the alert stayed after 40 frames of an upright face";
    }

    /// The image the tray entry shows now.
    QImage trayImage() const {
        return ui->statusItem().trayIcon()->icon().pixmap(22).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
    }
    QImage expectedImage(const StatusImage& choice) {
        return images.image(choice).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    std::string toolTip() const { return ui->statusItem().trayIcon()->toolTip().toStdString(); }

    /// The menu a click on the tray entry pops up.
    QMenu& clickStatusItem() {
        emit ui->statusItem().trayIcon()->activated(QSystemTrayIcon::Trigger);
        return *ui->statusItem().menu();
    }

    std::string loadBasso() const {
        return "load " + std::to_string(std::filesystem::file_size(resources.requiredResource("sounds/Basso.wav"))) +
               " bytes";
    }
    std::string playBasso() const { return "play" + loadBasso().substr(4); }
    std::string stopBasso() const { return "stop" + loadBasso().substr(4); }

    Presets presets{ApplicationDirectory(home.path() / "data", alerts), main.clock()};
    UserDefaults userDefaults{home.path() / "config" / "user-defaults.json"};
    RecordingActions actions;
    std::shared_ptr<FakePreferencesWindow> preferencesWindow = std::make_shared<FakePreferencesWindow>();
    bool frontmost = false;
    bool altHeld = false;
    bool terminating = false;
    bool systemTrayAvailable = true;
    bool doesTrayHostDrawMenus = false;
    RecordingSounds sounds;
    SwitchedWindowBlending blending;
    StatusImages images{resources};
    /// None: the overlay is the window.
    std::function<std::unique_ptr<ScreenCover>()> makeScreenCover;
    AlertStyle alertStyle = AlertStyle::coverScreen;
    /// The bus of the notification style's tests, where they make one.
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<FakeNotificationService> notificationService;
    std::unique_ptr<UIController> ui;
};

/// A cover that records "show r,g,b alpha" and "hide" (components in 0..255).
class RecordingCover final : public ScreenCover {
public:
    RecordingCover(std::shared_ptr<std::vector<std::string>> events, std::shared_ptr<bool> available)
        : events_(std::move(events)), available_(std::move(available)) {}
    void show(const Color& color, double alpha, CoverShape shape) override {
        const auto level = [](double value) { return std::to_string(std::lround(value * 255)); };
        events_->push_back("show " + level(color.red) + "," + level(color.green) + "," + level(color.blue) + " " +
                           level(alpha) + (shape == CoverShape::edgeGlow ? " glow" : ""));
        shown_ = true;
    }
    void hide() override {
        events_->push_back("hide");
        shown_ = false;
    }
    bool isShown() const override { return shown_; }
    bool isAvailable() const override { return *available_; }

private:
    std::shared_ptr<std::vector<std::string>> events_;
    std::shared_ptr<bool> available_;
    bool shown_ = false;
};

/// "title|enabled|keys" for each visible action, "---" for a separator.
inline std::vector<std::string> visibleItems(const QMenu& menu) {
    std::vector<std::string> lines;
    for (const QAction* action : menu.actions()) {
        if (!action->isVisible()) continue;
        lines.push_back(
            action->isSeparator()
                ? "---"
                : action->text().toStdString() + (action->isEnabled() ? "" : "|disabled") +
                      (action->shortcut().isEmpty() ? "" : "|" + action->shortcut().toString().toStdString()));
    }
    return lines;
}

inline QAction* itemTitled(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) return action;
    }
    return nullptr;
}

/// The first line of the tooltip: what the icon shows.
inline std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class TimedPauseTest : public UIControllerTest {
protected:
    /// Chooses the item titled `title` in the menu a click pops up.
    void choose(const char* title) {
        QMenu& menu = clickStatusItem();
        QAction* item = itemTitled(menu, QString::fromUtf8(title));
        ASSERT_NE(item, nullptr) << title;
        item->trigger();
        menu.hide();
        main.runPending();
    }
    std::optional<double> storedEnd() const { return userDefaults.number(kPausedUntilKey); }
    bool isPaused() const { return !controller->isRunning() && !camera.isSessionRunning(); }
};

}  // namespace spinewise::testing
