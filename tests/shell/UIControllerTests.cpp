// The UI controller over a real monitor controller on virtual time, with a
// scripted camera, a fake preferences window and recorded sounds: the
// settings it follows, the alert, the status image and menu, the
// preferences window and the menu actions.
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
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using State = Posture::State;
using Activity = StatusActivity;

// The standby image is built once and compared against by many tests below.
const StatusImage kStandbyImage = statusImage(Activity::standingBy);

/// The main screen is 1440x900, monitoring is scheduled every minute and the
/// clock starts at kStart, 06:13:20 UTC.
class UIControllerTest : public MonitorControllerTest {
protected:
    // The explicit resets run before the base fixture's destructor, so the UI is torn down while
    // the camera, controller and queue it refers to still exist. The notification service goes
    // after the UI that talks to it.
    ~UIControllerTest() override {
        ui.reset();
        notificationService.reset();
    }

    // Builds the UIController from the fixture's fakes. The lambdas read the fixture's flags at
    // every call, so a test can change frontmost, altHeld, terminating, systemTrayAvailable,
    // alertStyle or preferencesWindow after makeUI and the UI sees the new value.
    void makeUI() {
        ui = std::make_unique<UIController>(UIControllerEnvironment{
            .makeMonitorController =
                [this](bool paused) {
                    // The monitor controller the UI asks for is also stored in the base fixture's
                    // controller, so tests can drive postures directly. A resume or restart that
                    // builds a new one replaces it there too.
                    controller = makeController(paused);
                    return controller;
                },
            .camera = camera,
            .notifications = notifications,
            .workspaceNotifications = workspace,
            .preferences = preferences,
            .userDefaults = userDefaults,
            .presets = [this]() -> Presets& { return presets; },
            .mainScreen = screen,
            .actions = actions,
            .makePreferencesWindow = [this] { return preferencesWindow; },
            .isFrontmost = [this] { return frontmost; },
            .isAlternateKeyHeld = [this] { return altHeld; },
            .isTerminating = [this] { return terminating; },
            .isSystemTrayAvailable = [this] { return systemTrayAvailable; },
            .doesTrayHostDrawMenus = [this] { return doesTrayHostDrawMenus; },
            .windowBlending = blending,
            .makeScreenCover = makeScreenCover,
            .makeSound = sounds.maker(),
            .resources = resources,
            .mainQueue = main,
            .timeZone = QTimeZone::utc(),
            .alertStyle = [this] { return alertStyle; },
            .notificationBus = notificationBus(),
        });
        main.runPending();  // the camera's start
    }

    /// A connection to the private bus, once the test has made one, or a connection to no bus.
    QDBusConnection notificationBus() {
        // A QDBusConnection built from a name alone refers to a connection never established under
        // that name, so it is not connected. Tests without a private bus get a notification path
        // that reaches nobody.
        return bus ? bus->connect() : QDBusConnection(QStringLiteral("no bus"));
    }

    /// Shows the slumped face, frame by frame, until the poor posture is confirmed and the alert raised.
    void slumpUntilAlerted() {
        // The loop is capped at 40 frames so a missing alert fails the assertion instead of
        // looping. It stops at the first frame that raises the alert.
        for (int frame = 0; frame < 40 && !ui->alert().shownStyle(); ++frame) showFace(kSlumpedFace);
        ASSERT_TRUE(ui->alert().shownStyle()) << "no alert after 40 frames of a slumped face";
    }
    /// Whether the sound was loaded and played once, then only stopped (each lowering stops it).
    bool playedOnceThenStopped() const {
        const auto& events = *sounds.events;
        // The expected log is a load, a play, then stops only. A size of at least three demands at
        // least one stop after the play.
        return events.size() >= 3 && events[0] == loadBasso() && events[1] == playBasso() &&
               std::all_of(events.begin() + 2, events.end(), [this](const auto& event) { return event == stopBasso(); });
    }
    /// Shows the upright face, frame by frame, until the alert is lowered.
    void sitUpUntilWithdrawn() {
        for (int frame = 0; frame < 40 && ui->alert().shownStyle(); ++frame) showFace(kUprightFace);
        ASSERT_FALSE(ui->alert().shownStyle()) << "the alert stayed after 40 frames of an upright face";
    }

    /// The image the tray entry shows now.
    QImage trayImage() const {
        // pixmap(22) renders the icon at 22 pixels. Both sides are converted to the same
        // premultiplied format, so QImage equality compares pixels rather than tripping on a
        // format difference.
        return ui->statusItem().trayIcon()->icon().pixmap(22).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
    }
    QImage expectedImage(const StatusImage& choice) {
        // This goes through StatusImages, the same loader the UI uses, so the expectation follows
        // the resource files.
        return images.image(choice).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // The whole multi-line tooltip is returned; callers take the first line where they care only
    // about the status.
    std::string toolTip() const { return ui->statusItem().trayIcon()->toolTip().toStdString(); }

    /// The menu a click on the tray entry pops up.
    QMenu& clickStatusItem() {
        // Emitting activated with Trigger stands in for a user's click. The menu is fetched
        // afterwards so it is the one the click made ready.
        emit ui->statusItem().trayIcon()->activated(QSystemTrayIcon::Trigger);
        return *ui->statusItem().menu();
    }

    std::string loadBasso() const {
        // The sound fake names the file by its byte size, so the expected strings come from the
        // resource as installed rather than from a fixed number.
        return "load " + std::to_string(std::filesystem::file_size(resources.requiredResource("sounds/Basso.wav"))) +
               " bytes";
    }
    // substr(4) drops "load" and keeps " N bytes", so the three strings differ only in the verb.
    std::string playBasso() const { return "play" + loadBasso().substr(4); }
    std::string stopBasso() const { return "stop" + loadBasso().substr(4); }

    // The presets file sits in the temporary home and uses the virtual clock.
    Presets presets{ApplicationDirectory(home.path() / "data", alerts), main.clock()};
    // The pause end is stored here under kPausedUntilKey, and TimedPauseTest reads it back.
    UserDefaults userDefaults{home.path() / "config" / "user-defaults.json"};
    RecordingActions actions;
    // makePreferencesWindow hands out this same pointer on every call. The death test sets it to
    // null to make creation fail.
    std::shared_ptr<FakePreferencesWindow> preferencesWindow = std::make_shared<FakePreferencesWindow>();
    // frontmost and the flags below are read live through makeUI's lambdas.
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
    // coverScreen is the default alert style; the style tests override it before makeUI.
    AlertStyle alertStyle = AlertStyle::coverScreen;
    /// The bus of the notification style's tests, where they make one.
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<FakeNotificationService> notificationService;
    std::unique_ptr<UIController> ui;
};

/// A cover that records "show r,g,b alpha" and "hide" (components in 0..255).
class RecordingCover final : public ScreenCover {
public:
    // The events and availability are shared pointers, so the test keeps reading and flipping them
    // after the UI has taken ownership of the cover.
    RecordingCover(std::shared_ptr<std::vector<std::string>> events, std::shared_ptr<bool> available)
        : events_(std::move(events)), available_(std::move(available)) {}
    void show(const Color& color, double alpha, CoverShape shape) override {
        // Each value is scaled to 0..255 and rounded half away from zero: 0.5 gives 127.5 and then
        // 128, and 0.7 gives 178.5 and then 179.
        const auto level = [](double value) { return std::to_string(std::lround(value * 255)); };
        events_->push_back("show " + level(color.red) + "," + level(color.green) + "," + level(color.blue) + " " +
                           level(alpha) + (shape == CoverShape::edgeGlow ? " glow" : ""));
        // The shown flag is only bookkeeping for isShown; the log in events is what tests inspect.
        shown_ = true;
    }
    void hide() override {
        events_->push_back("hide");
        shown_ = false;
    }
    bool isShown() const override { return shown_; }
    // Availability is read at every call, so a test can flip the shared flag to simulate the
    // display server going away.
    bool isAvailable() const override { return *available_; }

private:
    std::shared_ptr<std::vector<std::string>> events_;
    std::shared_ptr<bool> available_;
    bool shown_ = false;
};

/// "title|enabled|keys" for each visible action, "---" for a separator.
std::vector<std::string> visibleItems(const QMenu& menu) {
    // Hidden actions are skipped, so items the menu toggles by visibility leave no trace. This
    // lets expectations list exactly what a user would see.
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

// Returns the first action whose text matches exactly, or null when none does. Most callers
// dereference the result at once, so they rely on the item existing.
QAction* itemTitled(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) return action;
    }
    return nullptr;
}

// With colour alpha 0.25, transparency 0 gives window opacity 0.7 and transparency 1 gives 0.3. So
// the opacity follows the transparency preference, not the colour's own alpha, and the colour is
// applied opaque.
TEST_F(UIControllerTest, ConstructionShowsTheStatusItemAndGivesTheOverlayItsSettings) {
    preferences.setNotificationColor({0, 0, 1, 0.25});
    preferences.setNotificationTransparency(0);
    makeUI();

    EXPECT_EQ(controller->mode(), MonitorController::Mode::scheduled);
    EXPECT_TRUE(controller->isRunning());
    ASSERT_NE(ui->statusItem().trayIcon(), nullptr);
    EXPECT_TRUE(ui->statusItem().trayIcon()->isVisible());
    auto& overlays = ui->alert().overlays();
    EXPECT_FALSE(overlays.isVisible());
    // Overlay windows are created lazily on the first show, so none exist right after
    // construction.
    EXPECT_THAT(overlays.windows(), IsEmpty()) << "made when first shown";

    overlays.show();
    ASSERT_THAT(overlays.windows(), Not(IsEmpty()));
    for (const OverlayWindow* window : overlays.windows()) {
        EXPECT_EQ(window->color(), QColor(0, 0, 255));
        EXPECT_DOUBLE_EQ(window->opacity(), 0.7);
    }
    // Existing windows take the new opacity at once, without being shown again.
    preferences.setNotificationTransparency(1);
    for (const OverlayWindow* window : overlays.windows()) EXPECT_DOUBLE_EQ(window->opacity(), 0.3);
}

TEST_F(UIControllerTest, TheStatusItemFollowsShowStatusBarItem) {
    preferences.setShowStatusBarItem(false);
    makeUI();
    EXPECT_EQ(ui->statusItem().trayIcon(), nullptr);

    preferences.setShowStatusBarItem(true);
    const QPointer<QSystemTrayIcon> first = ui->statusItem().trayIcon();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());

    preferences.setShowStatusBarItem(false);
    EXPECT_FALSE(first->isVisible());

    preferences.setShowStatusBarItem(true);
    EXPECT_TRUE(first.isNull()) << "a new entry replaces the old one";
    EXPECT_TRUE(ui->statusItem().trayIcon()->isVisible());
    EXPECT_EQ(trayImage(), expectedImage(kStandbyImage));
}

TEST_F(UIControllerTest, AConfirmedPoorPostureRaisesTheAlertOnceAndAnyOtherLowersIt) {
    makeUI();
    // setDelayedPosture notifies the UI as a confirmed posture would, so the alert rises in the
    // same call.
    controller->setDelayedPosture(Posture{.state = State::poor, .start = kStart});

    const auto& overlays = ui->alert().overlays();
    EXPECT_TRUE(overlays.isVisible());
    // Every screen Qt reports must have its own window whose geometry matches that screen.
    for (const QScreen* covered : QGuiApplication::screens()) {
        const OverlayWindow* window = overlays.windowOn(covered);
        ASSERT_NE(window, nullptr) << "every screen is covered";
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->geometry(), covered->geometry());
    }
    EXPECT_THAT(*sounds.events, ElementsAre(loadBasso(), playBasso()));

    // This repeats the same poor notification directly, as a later check would, without changing
    // the controller's state.
    ui->monitorControllerDidChangeDelayedPosture(*controller, Posture{.state = State::poor});
    EXPECT_THAT(*sounds.events, ElementsAre(loadBasso(), playBasso())) << "no second sound while the alert is up";

    controller->setDelayedPosture(Posture{.state = State::unknown});
    EXPECT_FALSE(overlays.isVisible());
    for (const OverlayWindow* window : overlays.windows()) EXPECT_FALSE(window->isVisible());
    // Lowering the alert stops the sound; it is not reloaded.
    EXPECT_THAT(*sounds.events, ElementsAre(loadBasso(), playBasso(), stopBasso()));

    // Raising again and then clearing with nullopt gives three more events, for six in all. The
    // clearing lowers the alert just as a non-poor posture does.
    controller->setDelayedPosture(Posture{.state = State::poor});
    controller->setDelayedPosture(std::nullopt);
    EXPECT_FALSE(overlays.isVisible());
    EXPECT_EQ(sounds.events->size(), 6U) << "raised with a fresh sound, lowered by the clearing";
}

// While the display server's cover is available it replaces the overlay windows, with the same
// colour and alpha and the same single sound.
TEST_F(UIControllerTest, ACoverOfTheDisplayServerTakesTheWindowsPlaceWithTheSameColourAndAlpha) {
    auto events = std::make_shared<std::vector<std::string>>();
    auto available = std::make_shared<bool>(true);
    makeScreenCover = [=] { return std::make_unique<RecordingCover>(events, available); };
    preferences.setNotificationColor({0, 0, 1, 0.25});
    preferences.setNotificationTransparency(0.5);
    makeUI();
    EXPECT_THAT(*events, IsEmpty()) << "settings alone show nothing";

    controller->setDelayedPosture(Posture{.state = State::poor, .start = kStart});
    ui->monitorControllerDidChangeDelayedPosture(*controller, Posture{.state = State::poor});
    // Transparency 0.5 gives alpha 0.5·255 = 127.5, which rounds to 128. Blue 1 becomes 255.
    EXPECT_THAT(*events, ElementsAre("show 0,0,255 128"));
    EXPECT_FALSE(ui->alert().overlays().isVisible());
    EXPECT_THAT(*sounds.events, ElementsAre(loadBasso(), playBasso())) << "one sound, as with the window";

    preferences.setNotificationColor({1, 0.5, 0, 1});
    preferences.setNotificationTransparency(0);
    // Each preference change repaints the shown cover. The colour changes first and keeps alpha
    // 128 (0.5 of orange's green → 128). Then transparency 0 raises the alpha to 0.7·255 = 178.5,
    // which rounds to 179.
    EXPECT_THAT(*events, ElementsAre("show 0,0,255 128", "show 255,128,0 128", "show 255,128,0 179"))
        << "repainted while shown";

    controller->setDelayedPosture(Posture{.state = State::correct});
    EXPECT_EQ(events->back(), "hide");
    EXPECT_EQ(sounds.events->back(), stopBasso());
    // A settings change while the cover is hidden records nothing, so the last event stays "hide".
    preferences.setNotificationTransparency(1);
    EXPECT_EQ(events->back(), "hide") << "no repaint while hidden";

    // Once the display server has gone, the windows show the alert.
    *available = false;
    // The log is cleared so the emptiness check below only covers the raise without a cover.
    events->clear();
    controller->setDelayedPosture(Posture{.state = State::poor});
    EXPECT_THAT(*events, IsEmpty());
    EXPECT_TRUE(ui->alert().overlays().isVisible());
    for (const QScreen* covered : QGuiApplication::screens()) {
        const OverlayWindow* window = ui->alert().overlays().windowOn(covered);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->geometry(), covered->geometry());
    }
}

TEST_F(UIControllerTest, TheOverlayNeverCoversAnOpenMenuOfOurs) {
    auto events = std::make_shared<std::vector<std::string>>();
    // The cover starts unavailable; the outer loop sets it for each pass.
    auto coverAvailable = std::make_shared<bool>(false);
    makeScreenCover = [=] { return std::make_unique<RecordingCover>(events, coverAvailable); };
    doesTrayHostDrawMenus = true;
    makeUI();
    // The cover counts as shown when its last recorded event is a show.
    const auto coverShown = [&] { return !events->empty() && events->back() != "hide"; };
    const auto overlayUp = [&] { return ui->alert().overlays().isVisible() || coverShown(); };
    for (const bool layerShell : {false, true}) {
        SCOPED_TRACE(layerShell ? "a layer-shell cover" : "overlay windows");
        *coverAvailable = layerShell;
        // Sounds are cleared for each cover kind, so the counts below start at zero.
        sounds.events->clear();
        for (const bool hostDrawn : {false, true}) {
            SCOPED_TRACE(hostDrawn ? "the menu the host draws" : "the pop-up menu");
            const auto open = [&] {
                if (hostDrawn) {
                    // Emitting aboutToShow stands in for the host opening its menu; aboutToHide
                    // below stands in for closing it.
                    emit ui->statusItem().hostMenu()->aboutToShow();
                } else {
                    clickStatusItem();
                }
            };
            const auto close = [&] {
                if (hostDrawn) {
                    emit ui->statusItem().hostMenu()->aboutToHide();
                } else {
                    ui->statusItem().menu()->hide();
                }
            };

            // Raised while the menu is open: it waits for the menu to close.
            open();
            controller->setDelayedPosture(Posture{.state = State::poor, .start = kStart});
            // The visible alert is deferred while our menu is open, so it never draws over the
            // menu. The sound plays at once.
            EXPECT_FALSE(overlayUp());
            EXPECT_THAT(*sounds.events, ElementsAre(loadBasso(), playBasso())) << "the sound does not wait";
            close();
            EXPECT_TRUE(overlayUp());

            // Up as the menu opens: it goes down until the menu closes.
            open();
            // An alert already up is taken down while the menu opens and comes back when it
            // closes, without a second sound.
            EXPECT_FALSE(overlayUp());
            close();
            EXPECT_TRUE(overlayUp());
            EXPECT_EQ(sounds.events->size(), 2U) << "no second sound";

            // Lowered while the menu is open: it stays down.
            open();
            // A posture lowered while the menu is open cancels the deferred alert, so closing the
            // menu shows nothing.
            controller->setDelayedPosture(Posture{.state = State::correct});
            close();
            EXPECT_FALSE(overlayUp());
            // Cleared so the next menu kind starts with an empty sound log.
            sounds.events->clear();
        }
    }
}

TEST_F(UIControllerTest, TheHostMenuFollowsTheStateWhileClosedAndItsChoicesRunTheirActions) {
    doesTrayHostDrawMenus = true;
    makeUI();
    QMenu& menu = *ui->statusItem().hostMenu();
    EXPECT_THAT(visibleItems(menu), ::testing::Contains("Pause"));

    itemTitled(menu, "Pause")->trigger();  // the entry goes as the menu follows the pause
    EXPECT_FALSE(controller->isRunning());
    EXPECT_THAT(visibleItems(menu), ::testing::Contains("Resume"));
    EXPECT_THAT(visibleItems(menu), Not(::testing::Contains("Pause")));

    itemTitled(menu, "Preferences...")->trigger();
    EXPECT_TRUE(preferencesWindow->visible);
    EXPECT_THAT(visibleItems(menu), Not(::testing::Contains("Resume"))) << "no monitoring choices beside the window";
}

// A host menu whose aboutToHide never arrives cannot hold the alert forever: after
// kHostMenuPatience seconds of virtual time the overlay shows anyway.
TEST_F(UIControllerTest, AHostMenuThatNeverClosesHoldsTheOverlayBackForAMinuteAtMost) {
    doesTrayHostDrawMenus = true;
    makeUI();
    emit ui->statusItem().hostMenu()->aboutToShow();
    controller->setDelayedPosture(Posture{.state = State::poor, .start = kStart});
    // One second short of the patience the overlay is still held back; the next second releases
    // it.
    main.advance(StatusMenus::kHostMenuPatience - 1);
    EXPECT_FALSE(ui->alert().overlays().isVisible());
    main.advance(1);
    EXPECT_TRUE(ui->alert().overlays().isVisible());
}

/// Whether the alert style shows the overlay windows, and in which shape.
struct VisibleStyleCase {
    // The alert style under test.
    AlertStyle style;
    // Whether overlay windows should appear for this style.
    bool overlay;
    // The shape the windows must take when they appear; it is ignored for soundOnly.
    CoverShape shape;
    friend void PrintTo(const VisibleStyleCase& styleCase, std::ostream* out) {
        *out << alertStyleName(styleCase.style);
    }
};

// A parameterised fixture over VisibleStyleCase, with the UI fixture's helpers.
class UIControllerVisibleStyleTest : public UIControllerTest, public ::testing::WithParamInterface<VisibleStyleCase> {};

// The name generator turns each style into its name, so each instance is reported under its style.
// The soundOnly case expects no windows at all.
INSTANTIATE_TEST_SUITE_P(Styles, UIControllerVisibleStyleTest,
                         ::testing::Values(VisibleStyleCase{AlertStyle::coverScreen, true, CoverShape::whole},
                                           VisibleStyleCase{AlertStyle::edgeGlow, true, CoverShape::edgeGlow},
                                           VisibleStyleCase{AlertStyle::soundOnly, false, CoverShape::whole}),
                         [](const auto& styleCase) { return std::string(alertStyleName(styleCase.param.style)); });

TEST_P(UIControllerVisibleStyleTest, ASlumpRaisesTheAlertInTheStyleChosenThenAndSittingUpLowersIt) {
    const auto& [style, overlay, shape] = GetParam();
    alertStyle = style;
    makeUI();
    slumpUntilAlerted();
    // Changing the style after the alert is up must not touch the alert shown. The style is
    // sampled when the alert is raised.
    alertStyle = AlertStyle::desktopNotification;  // a later choice is for the next alert
    EXPECT_EQ(ui->alert().shownStyle(), style);
    const auto& overlays = ui->alert().overlays();
    EXPECT_EQ(overlays.isVisible(), overlay);
    for (const QScreen* covered : QGuiApplication::screens()) {
        const OverlayWindow* window = overlays.windowOn(covered);
        if (!overlay) {
            EXPECT_EQ(window, nullptr) << "nothing to see";
            continue;
        }
        ASSERT_NE(window, nullptr) << "every screen";
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->geometry(), covered->geometry());
        EXPECT_EQ(window->shape(), shape);
    }
    EXPECT_THAT(*sounds.events, ElementsAre(loadBasso(), playBasso())) << "the sound goes with every style";

    // Five more slumped frames keep the posture poor, and the sound must not play again.
    for (int frame = 0; frame < 5; ++frame) showFace(kSlumpedFace);
    EXPECT_EQ(sounds.events->size(), 2U) << "no second sound while the posture stays poor";

    sitUpUntilWithdrawn();
    EXPECT_FALSE(overlays.isVisible());
    for (const OverlayWindow* window : overlays.windows()) EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(playedOnceThenStopped()) << ::testing::PrintToString(*sounds.events);
}

TEST_F(UIControllerTest, TheGlowIsDrawnByTheDisplayServersCoverWhereThereIsOne) {
    auto events = std::make_shared<std::vector<std::string>>();
    makeScreenCover = [=] { return std::make_unique<RecordingCover>(events, std::make_shared<bool>(true)); };
    preferences.setNotificationColor({0, 0, 1, 1});
    preferences.setNotificationTransparency(0.5);
    alertStyle = AlertStyle::edgeGlow;
    makeUI();
    controller->setDelayedPosture(Posture{.state = State::poor});
    preferences.setNotificationTransparency(1);
    controller->setDelayedPosture(Posture{.state = State::correct});
    alertStyle = AlertStyle::coverScreen;
    controller->setDelayedPosture(Posture{.state = State::poor});
    // The glow is repainted while shown, hidden on correct, and the next raise takes the style
    // chosen by then.
    EXPECT_THAT(*events, ElementsAre("show 0,0,255 128 glow", "show 0,0,255 77 glow", "hide", "show 0,0,255 77"));
    EXPECT_FALSE(ui->alert().overlays().isVisible());
}

TEST_F(UIControllerTest, TheDesktopNotificationIsReplacedWhileThePostureStaysPoorAndClosedWhenItIsCorrect) {
    // The private bus carries the fake notification service, and makeUI's notificationBus connects
    // to it.
    bus = std::make_unique<PrivateBus>();
    notificationService = std::make_unique<FakeNotificationService>(bus->connect());
    alertStyle = AlertStyle::desktopNotification;
    makeUI();
    slumpUntilAlerted();
    // Notifications travel over D-Bus asynchronously, so the test waits for delivery instead of
    // reading at once.
    ASSERT_TRUE(notificationService->waitForNotifications(1));
    const auto first = notificationService->notifications[0];
    EXPECT_EQ(first.summary, PostureAlert::kNotificationSummary);
    EXPECT_EQ(first.actions, (QStringList{"recalibrate", "Recalibrate"}));
    EXPECT_FALSE(ui->alert().overlays().isVisible()) << "no overlay";
    EXPECT_THAT(*sounds.events, ElementsAre(loadBasso(), playBasso()));

    // The posture confirmed poor again, as the monitor does on each check.
    ui->monitorControllerDidChangeDelayedPosture(*controller, Posture{.state = State::poor});
    ASSERT_TRUE(notificationService->waitForNotifications(2));
    // A repeated poor confirmation replaces the notification in place, through replacesId, rather
    // than adding a second one.
    EXPECT_EQ(notificationService->notifications[1].replacesId, first.id) << "replaced, not stacked";
    EXPECT_EQ(sounds.events->size(), 2U);

    sitUpUntilWithdrawn();
    ASSERT_TRUE(notificationService->waitForClosed(1));
    // Sitting up closes the notification by its id and stops the sound.
    EXPECT_THAT(notificationService->closed, ElementsAre(first.id));
    EXPECT_TRUE(playedOnceThenStopped()) << ::testing::PrintToString(*sounds.events);
}

// The recalibrate action on the notification opens the preferences window on its calibration tab,
// which pauses monitoring and lowers the alert.
TEST_F(UIControllerTest, RecalibrateOnTheNotificationOpensTheCalibrationTab) {
    bus = std::make_unique<PrivateBus>();
    notificationService = std::make_unique<FakeNotificationService>(bus->connect());
    alertStyle = AlertStyle::desktopNotification;
    makeUI();
    controller->setDelayedPosture(Posture{.state = State::poor});
    ASSERT_TRUE(notificationService->waitForNotifications(1));

    notificationService->invokeAction(notificationService->notifications[0].id, "recalibrate");
    // qWaitFor spins the event loop until the D-Bus action signal has been handled and the window
    // shown once.
    ASSERT_TRUE(QTest::qWaitFor([this] { return preferencesWindow->showCount == 1; }));
    // Tab index 0 is the calibration tab.
    EXPECT_EQ(preferencesWindow->selectedTab, 0) << "the calibration tab";
    EXPECT_FALSE(controller->isRunning()) << "the window pauses monitoring";
    EXPECT_TRUE(notificationService->waitForClosed(1)) << "and lowers the alert";
}

// The bus exists but no notification service answers on it. The alert then falls back to
// whole-screen overlay windows, and the failure is logged a single time per run.
TEST_F(UIControllerTest, WithoutANotificationServiceTheOverlayCoversTheScreenInstead) {
    bus = std::make_unique<PrivateBus>();
    alertStyle = AlertStyle::desktopNotification;
    makeUI();
    controller->setDelayedPosture(Posture{.state = State::poor});
    // The fallback is decided after the D-Bus attempt, so the overlay appears asynchronously and
    // is waited for.
    ASSERT_TRUE(QTest::qWaitFor([this] { return ui->alert().overlays().isVisible(); }));
    for (const QScreen* covered : QGuiApplication::screens()) {
        const OverlayWindow* window = ui->alert().overlays().windowOn(covered);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->shape(), CoverShape::whole);
    }
    EXPECT_EQ(transcript.linesWith("No desktop notification service answers").size(), 1U);

    controller->setDelayedPosture(Posture{.state = State::correct});
    EXPECT_FALSE(ui->alert().overlays().isVisible());
    controller->setDelayedPosture(Posture{.state = State::poor});
    ASSERT_TRUE(QTest::qWaitFor([this] { return ui->alert().overlays().isVisible(); }));
    // A second raise still falls back but adds no log line.
    EXPECT_EQ(transcript.linesWith("No desktop notification service answers").size(), 1U) << "logged once";
}

TEST_F(UIControllerTest, TheAlertIsSilentWhenAudioNotificationIsOff) {
    // With the sound preference off, the alert still shows but the sound fake records nothing, not
    // even a load.
    preferences.setPlayNotificationSound(false);
    makeUI();
    controller->setDelayedPosture(Posture{.state = State::poor});
    EXPECT_TRUE(ui->alert().overlays().isVisible());
    EXPECT_THAT(*sounds.events, IsEmpty());
}

// The tray image tracks the posture only while the camera watches. A pause shows the paused image,
// and the preferences window shows standby even after a resume.
TEST_F(UIControllerTest, TheStatusImageShowsThePostureWhileTheCameraWatches) {
    makeUI();
    ASSERT_TRUE(camera.isSessionRunning());
    EXPECT_EQ(trayImage(), expectedImage(kStandbyImage)) << "no posture yet";

    // Each state, unknown included, has its own watching image.
    for (const auto state : {State::poor, State::correct, State::unknown}) {
        controller->setPosture(Posture{.state = state});
        EXPECT_EQ(trayImage(), expectedImage(statusImage(Activity::watching, Posture{.state = state})));
    }

    ui->pause();
    main.runPending();
    EXPECT_FALSE(camera.isSessionRunning());
    EXPECT_EQ(trayImage(), expectedImage(statusImage(Activity::paused)));

    ui->resume();
    main.runPending();
    // The window's pause takes precedence over the resume just done.
    ui->showPreferencesWindow();  // stops the camera
    main.runPending();
    EXPECT_FALSE(camera.isSessionRunning());
    EXPECT_EQ(trayImage(), expectedImage(kStandbyImage));
}

TEST_F(UIControllerTest, TheImageIsIdleWhileThePreferencesWindowIsVisibleEvenWithTheCameraOn) {
    makeUI();
    ui->showPreferencesWindow();
    // The camera runs for the window's preview. Even so, a posture reported meanwhile must leave
    // the icon on standby.
    camera.startCapture({});  // the window's preview
    main.runPending();
    controller->setPosture(Posture{.state = State::poor});
    ASSERT_TRUE(camera.isSessionRunning());
    // The image the UI chooses for the item is compared along with the pixels the entry draws.
    EXPECT_EQ(ui->imageForStatusItem(ui->statusItem()), images.image(kStandbyImage));
    EXPECT_EQ(trayImage(), expectedImage(kStandbyImage));
}

// On the 1440x900 screen a 700x610 window is centred at x = (1440−700)/2 = 370 and y = (900−610)/2
// = 145. Its height is set to 610 and its width kept. Showing it pauses monitoring and lowers the
// raised alert.
TEST_F(UIControllerTest, ThePreferencesWindowIsCentredAtHeight610AndPausesMonitoringWhileOpen) {
    makeUI();
    controller->setDelayedPosture(Posture{.state = State::poor});

    ui->showPreferencesWindow();
    EXPECT_EQ(preferencesWindow->frame, QRect(370, 145, 700, 610)) << "its width kept";
    EXPECT_EQ(preferencesWindow->showCount, 1);
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(ui->alert().overlays().isVisible());

    // A second show while the window is visible neither reshows nor moves it, so a frame the user
    // changed stays put.
    preferencesWindow->frame = QRect(0, 0, 500, 500);
    ui->showPreferencesWindow();
    EXPECT_EQ(preferencesWindow->showCount, 1) << "nothing while it is visible";
    EXPECT_EQ(preferencesWindow->frame, QRect(0, 0, 500, 500));

    // Closing resumes monitoring at once. The camera starts through the main queue, so runPending
    // comes before checking the session.
    preferencesWindow->close();
    EXPECT_TRUE(controller->isRunning());
    main.runPending();
    EXPECT_TRUE(camera.isSessionRunning());
}

// The notice is set each time the window shows, from the tray availability at that moment, so it
// appears and clears as the tray comes and goes.
TEST_F(UIControllerTest, WithoutASystemTrayThePreferencesWindowSaysWhyItIsTheWayIn) {
    makeUI();
    ui->showPreferencesWindow();
    EXPECT_EQ(preferencesWindow->notice, "");
    preferencesWindow->close();

    systemTrayAvailable = false;
    ui->showPreferencesWindow();
    EXPECT_EQ(preferencesWindow->notice,
              "No system tray shows Spinewise's icon: start Spinewise again to open this window.");
    preferencesWindow->close();

    systemTrayAvailable = true;
    ui->showPreferencesWindow();
    EXPECT_EQ(preferencesWindow->notice, "") << "a tray that has come since";
}

// terminating is read when the window closes, so a close during shutdown restarts neither
// monitoring nor the camera.
TEST_F(UIControllerTest, ClosingThePreferencesWindowAsTheProgramEndsStartsNeitherMonitoringNorTheCamera) {
    makeUI();
    ui->showPreferencesWindow();
    main.runPending();
    ASSERT_FALSE(camera.isSessionRunning());

    terminating = true;
    preferencesWindow->close();
    main.runPending();

    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(camera.isSessionRunning());
}

// A manual interval chosen while the window is open leaves monitoring idle after closing; only a
// scheduled mode restarts.
TEST_F(UIControllerTest, ClosingThePreferencesWindowLeavesManualMonitoringIdle) {
    makeUI();
    ui->showPreferencesWindow();
    preferences.setScheduleInterval(6);
    preferencesWindow->close();
    EXPECT_FALSE(controller->isRunning());
}

TEST_F(UIControllerTest, APresetSetsTheEyeLevelAndSaysSo) {
    presets.setPresets({std::make_shared<Preset>("Desk", 0.5), std::make_shared<Preset>("Sofa", 0.57)});
    makeUI();
    // The transcript is cleared so only the preset lines below are matched.
    transcript.clear();

    ui->applyPreset(0);
    EXPECT_EQ(preferences.eyeLevelInPercent(), 0.5);
    ui->applyPreset(1);
    EXPECT_EQ(preferences.eyeLevelInPercent(), 0.57);
    // An index past the end is ignored: the eye level stays at 0.57 and no line is logged.
    ui->applyPreset(2);  // gone since the menu was built
    EXPECT_EQ(preferences.eyeLevelInPercent(), 0.57);

    // 0.57 times 100 in double arithmetic gives 56.99999999999999, and the log prints that full
    // value rather than a rounded one.
    EXPECT_THAT(transcript.linesWith("Set eye level"),
                ElementsAre(at(kStart) + "log Set eye level to: 50.0%",
                            at(kStart) + "log Set eye level to: 56.99999999999999%"));
}

// Each StatusMenuAction reaches its target. Pause, resume and the audio switch act on the
// controller and preferences; the rest go to RecordingActions.
TEST_F(UIControllerTest, MenuActionsReachTheirTargets) {
    makeUI();
    using A = StatusMenuAction;

    ui->perform(A::pause, 0);
    EXPECT_FALSE(controller->isRunning());
    ui->perform(A::resume, 0);
    EXPECT_TRUE(controller->isRunning());
    ui->perform(A::turnOffAudioNotification, 0);
    EXPECT_FALSE(preferences.playNotificationSound());
    ui->perform(A::turnOnAudioNotification, 0);
    EXPECT_TRUE(preferences.playNotificationSound());
    // Five actions give four recorded calls: quit is recorded as "terminate", and none records
    // nothing.
    for (const auto action : {A::showHistoryWindow, A::checkPosture, A::showAbout, A::quit, A::none}) {
        ui->perform(action, 0);
    }
    EXPECT_THAT(actions.calls, ElementsAre("showHistoryWindow", "checkPosture", "showAbout", "terminate"));
    ui->perform(A::showPreferencesWindow, 0);
    EXPECT_TRUE(preferencesWindow->visible);
}

// The menu content comes from the preferences, history, presets and frontmost state at the moment
// of the click. The same menu is checked again after those change.
TEST_F(UIControllerTest, TheMenuIsBuiltFromTheStateAtTheClick) {
    preferences.setScheduleInterval(6);
    preferences.setKeyCombo(KeyShortcut::combination(35, KeyShortcut::command | KeyShortcut::option));  // P
    preferences.setHistory({Posture{.state = State::correct}, Posture{.state = State::poor},
                            Posture{.state = State::correct}, Posture{.state = State::unknown}});
    presets.setPresets({std::make_shared<Preset>("Desk", 0.45)});
    frontmost = true;
    makeUI();

    QMenu& menu = clickStatusItem();
    EXPECT_TRUE(menu.isVisible());
    // The 66.7% comes from two correct entries out of three known ones; the unknown entry is not
    // counted.
    EXPECT_THAT(visibleItems(menu),
                ElementsAre("Interval - Manual|disabled", "Good Posture 66.7%", "---", "Check Posture|Ctrl+Alt+P",
                            "---", "Audio Notification", "Preferences...|Ctrl+,", "---", "Presets|disabled", "Desk",
                            "---", "About", "Quit|Ctrl+Q"));

    // Choosing a preset from the menu sets the eye level to its value.
    itemTitled(menu, "Desk")->trigger();
    EXPECT_EQ(preferences.eyeLevelInPercent(), 0.45);
    itemTitled(menu, "Check Posture")->trigger();
    EXPECT_THAT(actions.calls, ElementsAre("checkPosture"));

    // Interval 1 and start() make monitoring scheduled and running, so the pause block appears and
    // Check Posture leaves.
    preferences.setScheduleInterval(1);
    controller->start();
    // Not frontmost, so the next click's menu carries no shortcut suffixes.
    frontmost = false;
    EXPECT_THAT(
        visibleItems(clickStatusItem()),
        ElementsAre("Interval - Every 1 minute|disabled", "Good Posture 66.7%", "---", "Pause", "Pause for 30 minutes",
                    "Pause for 1 hour", "Pause until tomorrow", "---", "Audio Notification", "Preferences...", "---",
                    "Presets|disabled", "Desk", "---", "About", "Quit"));
    // The menu is hidden so its periodic refresh stops before teardown.
    ui->statusItem().menu()->hide();
}

// With Alt held, the open menu's first item counts down to the next check once per second.
TEST_F(UIControllerTest, TheAlternateIntervalItemTellsTheNextCheckAndIsRefreshedEverySecond) {
    makeUI();
    // The camera is stopped at 06:13:20, so the next check falls 60 s later, at 06:14:20.
    camera.stopCapture();  // the burst ends at 06:13:20
    main.runPending();

    QMenu& menu = clickStatusItem();
    EXPECT_THAT(visibleItems(menu).front(), "Interval - Every 1 minute|disabled");

    altHeld = true;
    main.advance(1);
    // At 06:13:21 there are 59 s left, and at 06:13:22 there are 58.
    EXPECT_THAT(visibleItems(menu).front(), "Next at 06:14:20 in 59 sec|disabled");
    main.advance(1);
    EXPECT_THAT(visibleItems(menu).front(), "Next at 06:14:20 in 58 sec|disabled");

    altHeld = false;
    // After Alt is released, the next refresh brings back the interval text.
    main.advance(1);
    EXPECT_THAT(visibleItems(menu).front(), "Interval - Every 1 minute|disabled");
    menu.hide();
}

TEST_F(UIControllerTest, TheToolTipTellsThePostureTheModeTheNextCheckAndTodayAsTheyChange) {
    makeUI();
    // Before any posture the first line reads "Checking posture..." and no minutes have been
    // watched.
    EXPECT_EQ(toolTip(), "Checking posture...\nInterval - Every 1 minute\nToday: nothing watched yet");

    controller->setPosture(Posture{.state = State::correct, .start = kStart});
    EXPECT_EQ(toolTip(), "Good posture\nInterval - Every 1 minute\nToday: nothing watched yet");

    // Six seconds of correct posture end the check. It then reads 100 % good with 0 whole minutes,
    // and the next check falls at 06:13:26 + 60 s = 06:14:26.
    main.advance(6);  // the lasting correct posture ends the check and is recorded
    ASSERT_FALSE(camera.isSessionRunning());
    EXPECT_EQ(toolTip(),
              "Standing by\nInterval - Every 1 minute\nNext at 06:14:26 in 1 min\nToday: 100 % good (0 min watched)");

    // Sixty more seconds start the next check, which shows "Running..." in place of a time.
    main.advance(60);
    ASSERT_TRUE(camera.isSessionRunning());
    EXPECT_EQ(toolTip(),
              "Checking posture...\nInterval - Every 1 minute\nRunning...\nToday: 100 % good (1 min watched)");

    controller->setPosture(Posture{.state = State::unknown, .start = main.clock().now()});
    EXPECT_EQ(toolTip(), "No face in view\nInterval - Every 1 minute\nRunning...\nToday: 100 % good (1 min watched)");

    // A pause drops the next-check line and marks the interval "(Paused)".
    ui->pause();
    main.runPending();
    EXPECT_EQ(toolTip(), "Paused\nInterval - Every 1 minute (Paused)\nToday: 100 % good (1 min watched)");
}

// Four camera failures each show in the icon, the tooltip's first line and the menu's first item.
// Pausing stays on offer, and each case starts from a restored camera.
TEST_F(UIControllerTest, AnUnusableCameraShowsInTheIconTheToolTipAndTheMenuWhichStillOffersPausing) {
    const struct {
        const char* name;
        std::function<void()> breakCamera;
        std::string problem;
    } cases[] = {
        {"unplugged", [this] { backend->unplug(kDevice.uniqueID); }, "No camera found"},
        {"cannot be opened",
         [this] {
             backend->attachErrors[kDevice.uniqueID] =
                 CaptureError::make(CaptureErrorCode::accessDenied, "No permission to use the camera.");
             camera.selectVideoDevice(kDevice);
         },
         "No permission to use the camera."},
        {"held by another program",
         [this] {
             backend->attachErrors[kDevice.uniqueID] =
                 CaptureError::make(CaptureErrorCode::deviceBusy, "The camera is in use by another program.");
             camera.selectVideoDevice(kDevice);
         },
         "Camera in use by another program"},
        {"failed while running",
         [this] {
             backend->fail(CaptureError::make(CaptureErrorCode::readFailed, "The camera stopped delivering pictures."));
         },
         "The camera stopped delivering pictures."},
    };
    makeUI();
    ASSERT_TRUE(camera.isSessionRunning());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A usable camera again.
        if (std::ranges::find(backend->connected, kDevice.uniqueID, &VideoDevice::uniqueID) == backend->connected.end())
            backend->plugIn(kDevice);
        // Errors left by the previous case are cleared before the device is reselected.
        backend->attachErrors.clear();
        camera.selectVideoDevice(kDevice);
        main.runPending();
        ASSERT_EQ(camera.unavailability(), std::nullopt);

        // Breaking the camera may act through the queue, so runPending follows before checking.
        c.breakCamera();
        main.runPending();
        EXPECT_EQ(trayImage(), expectedImage(statusImage(Activity::cameraUnavailable)));
        EXPECT_EQ(toolTip().substr(0, toolTip().find('\n')), c.problem);
        const auto items = visibleItems(clickStatusItem());
        ui->statusItem().menu()->hide();
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front(), c.problem + "|disabled");
        EXPECT_THAT(items, ::testing::Contains("Pause for 30 minutes")) << "pausing stays offered";
    }
    // Three alerts for four cases: an unplugged camera alerts as "No video devices available", and
    // a busy camera raises none.
    EXPECT_EQ(alerts->texts, (std::vector<std::string>{"No video devices available", "No permission to use the camera.",
                                                       "The camera stopped delivering pictures."}))
        << "the first fault of each kind in the run is an alert; a camera in use is none";
}

// In manual mode the menu refresh is the only timed task, so the pending count shows whether it is
// scheduled.
TEST_F(UIControllerTest, TheMenuRefreshRunsOnlyWhileTheMenuIsOpen) {
    preferences.setScheduleInterval(6);  // manual: nothing else keeps time
    makeUI();
    main.advance(5);
    EXPECT_EQ(main.pendingTaskCount(), 0U) << "no wake-up while idle";

    // Opening the menu schedules the first refresh.
    QMenu& menu = clickStatusItem();
    EXPECT_GT(main.pendingTaskCount(), 0U);
    main.advance(3);
    EXPECT_GT(main.pendingTaskCount(), 0U) << "it repeats while the menu is open";

    // After the menu is hidden, the queued tick runs within two seconds and does not schedule
    // another.
    menu.hide();
    main.advance(2);
    EXPECT_EQ(main.pendingTaskCount(), 0U);
}

/// The first line of the tooltip: what the icon shows.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Adds helpers for choosing items by title and reading the stored pause end.
class TimedPauseTest : public UIControllerTest {
protected:
    /// Chooses the item titled `title` in the menu a click pops up.
    void choose(const char* title) {
        // The menu a click pops up is searched by title.
        QMenu& menu = clickStatusItem();
        QAction* item = itemTitled(menu, QString::fromUtf8(title));
        ASSERT_NE(item, nullptr) << title;
        item->trigger();
        // The menu is hidden, then runPending lets the queued camera start or stop settle before
        // the caller's checks.
        menu.hide();
        main.runPending();
    }
    // The stored pause end is a time on the clock, or nullopt when no timed pause is stored.
    std::optional<double> storedEnd() const { return userDefaults.number(kPausedUntilKey); }
    // Counts as paused only when both the controller is stopped and the camera is off.
    bool isPaused() const { return !controller->isRunning() && !camera.isSessionRunning(); }
};

// The cases run back to back, each starting where the last ended. 06:13:20 + 30 min gives
// 06:43:20, shown as 06:43. Another hour gives 07:43:20. 16 h 16 min 40 s then lands exactly on
// midnight, Sunday 00:00.
TEST_F(TimedPauseTest, EachTimedPauseResumesMonitoringAtItsEndNotBeforeAndSaysUntilWhen) {
    // One after the other from 06:13:20 UTC on Saturday; the last runs across midnight.
    const struct {
        const char* item;
        TimeInterval length;
        const char* told;
    } cases[] = {
        {"Pause for 30 minutes", 1800, "Paused until 06:43"},
        {"Pause for 1 hour", 3600, "Paused until 07:43"},
        {"Pause until tomorrow", 16 * 3600 + 16 * 60 + 40, "Paused until Sun 00:00"},
    };
    makeUI();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // The time of the choice, from which the stored end must be exactly the pause length away.
        const TimeInterval chosen = main.clock().now();
        // The number of camera starts so far, so any start during the pause would show.
        const int sessions = backend->startCount;
        choose(c.item);
        EXPECT_TRUE(isPaused());
        EXPECT_EQ(storedEnd(), chosen + c.length);
        EXPECT_EQ(toolTip(), std::string(c.told) + "\nInterval - Every 1 minute (Paused)\nToday: nothing watched yet");
        EXPECT_EQ(trayImage(), expectedImage(statusImage(Activity::paused)));

        // Half a second before the end, monitoring is still paused and no camera session has been
        // started.
        main.advance(c.length - 0.5);
        EXPECT_TRUE(isPaused());
        EXPECT_EQ(backend->startCount, sessions) << "no check during the pause";

        // At the end, monitoring resumes, a check starts at once, and the stored end is cleared.
        main.advance(0.5);
        EXPECT_TRUE(controller->isRunning());
        EXPECT_TRUE(camera.isSessionRunning()) << "the first check starts at once";
        EXPECT_EQ(storedEnd(), std::nullopt);
        EXPECT_EQ(firstLine(toolTip()), "Checking posture...");
    }
}

TEST_F(TimedPauseTest, TheMenuOffersTheTimedPausesBesidePauseAndResumeAndTellsTheEnd) {
    makeUI();
    // Takes the items between the first and second separators, where the pause choices sit.
    const auto pauseItems = [this] {
        auto items = visibleItems(clickStatusItem());
        ui->statusItem().menu()->hide();
        // This relies on the menu having a separator; the block starts just after the first one.
        const auto first = std::ranges::find(items, "---") + 1;
        return std::vector<std::string>(first, std::find(first, items.end(), "---"));
    };
    EXPECT_THAT(pauseItems(), ElementsAre("Pause", "Pause for 30 minutes", "Pause for 1 hour", "Pause until tomorrow"));

    choose("Pause for 1 hour");
    // A one-hour pause from 06:13:20 ends at 07:13:20, shown as "Paused until 07:13". While paused
    // the block gains Check Posture, the disabled end line, Resume and "Pause until resumed".
    EXPECT_THAT(pauseItems(),
                ElementsAre("Check Posture", "Paused until 07:13|disabled", "Resume", "Pause until resumed",
                            "Pause for 30 minutes", "Pause for 1 hour", "Pause until tomorrow"));

    choose("Pause for 30 minutes");
    // No time has passed since kStart, so the new 30-minute end is kStart + 1800, and its tooltip
    // reads 06:43.
    EXPECT_EQ(storedEnd(), kStart + 1800) << "the later choice replaces the end";
    EXPECT_EQ(firstLine(toolTip()), "Paused until 06:43");

    // "Pause until resumed" keeps the pause but drops its end, so the end line and that item go
    // away.
    choose("Pause until resumed");
    EXPECT_THAT(pauseItems(), ElementsAre("Check Posture", "Resume", "Pause for 30 minutes", "Pause for 1 hour",
                                          "Pause until tomorrow"));
    EXPECT_EQ(firstLine(toolTip()), "Paused");
}

// A plain pause drops a timed pause's end and lasts until resumed. Resume ends a timed pause
// early, and the old end passing later changes nothing.
TEST_F(TimedPauseTest, PauseReplacesATimedPauseAndResumeEndsItEarly) {
    makeUI();
    choose("Pause for 30 minutes");
    // Ten minutes into the thirty.
    main.advance(600);
    ui->pause();
    EXPECT_EQ(storedEnd(), std::nullopt);
    // An hour runs well past the dropped 30-minute end, and monitoring stays paused.
    main.advance(3600);
    EXPECT_TRUE(isPaused()) << "a pause without end outlasts the timed one it replaced";

    // A new one-hour pause, ended after ten minutes by Resume.
    choose("Pause for 1 hour");
    main.advance(600);
    choose("Resume");
    EXPECT_TRUE(controller->isRunning());
    EXPECT_TRUE(camera.isSessionRunning());
    EXPECT_EQ(storedEnd(), std::nullopt);
    EXPECT_EQ(firstLine(toolTip()), "Checking posture...");

    // The old end passes unnoticed: a pause chosen meanwhile holds.
    ui->pause();
    // An hour takes the clock past the old one-hour end; the pause chosen after the resume holds.
    main.advance(3600);
    EXPECT_TRUE(isPaused());
}

// Each case rebuilds the UI from a stored end. An end still ahead within the longest pause pauses
// until then, while one in the past or beyond the longest pause is dropped and monitoring starts.
TEST_F(TimedPauseTest, OnStartAnEndStillAheadPausesUntilThenAndAnyOtherIsDropped) {
    const struct {
        const char* name;
        TimeInterval storedEnd;
        bool paused;
    } cases[] = {
        {"ten minutes ahead", kStart + 600, true},
        {"just past", kStart - 1, false},
        {"beyond the longest pause", kStart + TimedPause::kLongestPause + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case has no UI yet. Later ones pause first so the camera is off before the
        // rebuild.
        if (ui) ui->pause();  // the camera off before a new start
        main.runPending();
        // The UI and then the controller are dropped, so makeUI builds both afresh, as a new
        // program start would.
        ui.reset();
        controller.reset();
        main.runPending();
        const TimeInterval started = main.clock().now();
        // The stored end is shifted by the time that has passed since kStart, so each case's
        // offset from its own start is the one in the table.
        userDefaults.setNumber(kPausedUntilKey, c.storedEnd - kStart + started);
        const int sessions = backend->startCount;

        makeUI();
        EXPECT_EQ(isPaused(), c.paused);
        // A paused start never opens the camera; an unpaused one opens it exactly once.
        EXPECT_EQ(backend->startCount, sessions + (c.paused ? 0 : 1)) << "a paused start never opens the camera";
        if (!c.paused) {
            EXPECT_EQ(storedEnd(), std::nullopt);
            continue;
        }
        // kStart + 600 is 06:23:20, shown as 06:23.
        EXPECT_EQ(firstLine(toolTip()), "Paused until 06:23");
        // 599 s in, still paused; the next second reaches the end and monitoring starts with the
        // camera.
        main.advance(599);
        EXPECT_TRUE(isPaused());
        main.advance(1);
        EXPECT_TRUE(controller->isRunning());
        EXPECT_TRUE(camera.isSessionRunning());
        EXPECT_EQ(storedEnd(), std::nullopt);
    }
}

// A timed pause outlives the preferences window. When it ends while the window is open, monitoring
// waits for the window and starts when it closes.
TEST_F(TimedPauseTest, ThePreferencesWindowLeavesATimedPauseInPlaceAndStartsMonitoringIfItEndedMeanwhile) {
    makeUI();
    choose("Pause for 30 minutes");
    ui->showPreferencesWindow();
    // One minute with the window open, well inside the 30-minute pause.
    main.advance(60);
    preferencesWindow->close();
    main.runPending();
    EXPECT_TRUE(isPaused()) << "closing the window does not end the pause";
    EXPECT_EQ(firstLine(toolTip()), "Paused until 06:43");

    ui->showPreferencesWindow();
    // 1800 s more takes the clock past the 06:43:20 end while the window is open. The stored end
    // is cleared, but the window keeps monitoring stopped.
    main.advance(1800);
    EXPECT_FALSE(controller->isRunning()) << "the window keeps the camera while it is open";
    EXPECT_EQ(storedEnd(), std::nullopt);
    preferencesWindow->close();
    main.runPending();
    EXPECT_TRUE(controller->isRunning());
    EXPECT_TRUE(camera.isSessionRunning());
}

using UIControllerDeathTest = UIControllerTest;

// Fatal installation faults end the process with a message. Each is checked in a death test, and
// the test's death style is restored at the end.
TEST_F(UIControllerDeathTest, InstallationFaultsStopTheProgram) {
    const auto style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style re-runs the test binary up to the death point. Without it, forking with
    // the camera's own thread alive is not reliable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the camera has a thread of its own
    makeUI();
    // makePreferencesWindow returns this field, now null, so the next show cannot create the
    // window.
    preferencesWindow = nullptr;
    EXPECT_DEATH(ui->showPreferencesWindow(), "Fatal error: The preferences window controller could not be created");

    // A main screen with no screen makes the next raised alert find nothing to cover.
    screen = FakeMainScreen(std::nullopt);
    EXPECT_DEATH(controller->setDelayedPosture(Posture{.state = State::poor}),
                 "Fatal error: There is no main screen to cover with the alert overlay");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace spinewise::testing
