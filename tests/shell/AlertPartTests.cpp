// The alert part through the UI controller: a confirmed poor posture raises
// the alert in the chosen style, colour and transparency, with its sound.
#include "UIControllerFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace spinewise::testing {
namespace {

using AlertPartTest = UIControllerTest;

TEST_F(AlertPartTest, AConfirmedPoorPostureRaisesTheAlertOnceAndAnyOtherLowersIt) {
    makeUI();
    // The controller's change of delayed posture reaches the UI, which shows one overlay window
    // per screen at that screen's geometry and loads and plays the sound.
    controller->setDelayedPosture(Posture{.state = State::poor, .start = kStart});

    const auto& overlays = ui->alert().overlays();
    EXPECT_TRUE(overlays.isVisible());
    for (const QScreen* covered : QGuiApplication::screens()) {
        const OverlayWindow* window = overlays.windowOn(covered);
        ASSERT_NE(window, nullptr) << "every screen is covered";
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->geometry(), covered->geometry());
    }
    EXPECT_THAT(*sounds.events, ElementsAre(loadBasso(), playBasso()));

    // Calling the delegate directly repeats a confirmation of poor posture with no change of
    // state; the alert stays up and the sound is not replayed.
    ui->monitorControllerDidChangeDelayedPosture(*controller, Posture{.state = State::poor});
    EXPECT_THAT(*sounds.events, ElementsAre(loadBasso(), playBasso())) << "no second sound while the alert is up";

    // Unknown counts as any state other than poor: the windows hide and the sound stops.
    controller->setDelayedPosture(Posture{.state = State::unknown});
    EXPECT_FALSE(overlays.isVisible());
    for (const OverlayWindow* window : overlays.windows()) EXPECT_FALSE(window->isVisible());
    EXPECT_THAT(*sounds.events, ElementsAre(loadBasso(), playBasso(), stopBasso()));

    controller->setDelayedPosture(Posture{.state = State::poor});
    // No posture at all lowers the alert too.
    controller->setDelayedPosture(std::nullopt);
    EXPECT_FALSE(overlays.isVisible());
    EXPECT_EQ(sounds.events->size(), 6U) << "raised with a fresh sound, lowered by the clearing";
}

TEST_F(AlertPartTest, ACoverOfTheDisplayServerTakesTheWindowsPlaceWithTheSameColourAndAlpha) {
    // The recording cover appends each show and hide to events; available is shared with it, so
    // the test can later take the display server away from a cover that already exists.
    auto events = std::make_shared<std::vector<std::string>>();
    auto available = std::make_shared<bool>(true);
    makeScreenCover = [=] { return std::make_unique<RecordingCover>(events, available); };
    // Settings made before the UI exists paint nothing.
    preferences.setNotificationColor({0, 0, 1, 0.25});
    preferences.setNotificationTransparency(0.5);
    makeUI();
    EXPECT_THAT(*events, IsEmpty()) << "settings alone show nothing";

    controller->setDelayedPosture(Posture{.state = State::poor, .start = kStart});
    ui->monitorControllerDidChangeDelayedPosture(*controller, Posture{.state = State::poor});
    // Worked values from this test and the glow test: transparency 0.5 gives alpha 128, 0 gives
    // 179 and 1 gives 77, so more transparency lowers the alpha; channels scale to 0 to 255, with
    // 0.5 becoming 128, and the colour's own alpha (0.25 here, 1 later) does not show in the
    // event.
    EXPECT_THAT(*events, ElementsAre("show 0,0,255 128"));
    // The cover takes the windows' place, so they stay hidden.
    EXPECT_FALSE(ui->alert().overlays().isVisible());
    EXPECT_THAT(*sounds.events, ElementsAre(loadBasso(), playBasso())) << "one sound, as with the window";

    // Each change repaints on its own: first the colour at the old alpha, then the new
    // transparency.
    preferences.setNotificationColor({1, 0.5, 0, 1});
    preferences.setNotificationTransparency(0);
    EXPECT_THAT(*events, ElementsAre("show 0,0,255 128", "show 255,128,0 128", "show 255,128,0 179"))
        << "repainted while shown";

    controller->setDelayedPosture(Posture{.state = State::correct});
    EXPECT_EQ(events->back(), "hide");
    EXPECT_EQ(sounds.events->back(), stopBasso());
    preferences.setNotificationTransparency(1);
    EXPECT_EQ(events->back(), "hide") << "no repaint while hidden";

    // Once the display server has gone, the windows show the alert.
    *available = false;
    events->clear();
    // With the cover gone, the next raise falls back to the windows and records no cover event.
    controller->setDelayedPosture(Posture{.state = State::poor});
    EXPECT_THAT(*events, IsEmpty());
    EXPECT_TRUE(ui->alert().overlays().isVisible());
    for (const QScreen* covered : QGuiApplication::screens()) {
        const OverlayWindow* window = ui->alert().overlays().windowOn(covered);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->geometry(), covered->geometry());
    }
}

TEST_F(AlertPartTest, TheOverlayNeverCoversAnOpenMenuOfOurs) {
    auto events = std::make_shared<std::vector<std::string>>();
    auto coverAvailable = std::make_shared<bool>(false);
    makeScreenCover = [=] { return std::make_unique<RecordingCover>(events, coverAvailable); };
    // Gives the tray a menu drawn by the host, known only through aboutToShow and aboutToHide,
    // beside the pop-up menu opened by clicking.
    doesTrayHostDrawMenus = true;
    makeUI();
    // The cover counts as shown when its last event was a show; overlayUp covers both ways of
    // showing the alert.
    const auto coverShown = [&] { return !events->empty() && events->back() != "hide"; };
    const auto overlayUp = [&] { return ui->alert().overlays().isVisible() || coverShown(); };
    for (const bool layerShell : {false, true}) {
        SCOPED_TRACE(layerShell ? "a layer-shell cover" : "overlay windows");
        *coverAvailable = layerShell;
        // Cleared for each kind of overlay so its sound expectations start from nothing; the inner
        // loop clears again at its end.
        sounds.events->clear();
        for (const bool hostDrawn : {false, true}) {
            SCOPED_TRACE(hostDrawn ? "the menu the host draws" : "the pop-up menu");
            const auto open = [&] {
                if (hostDrawn) {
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
            EXPECT_FALSE(overlayUp());
            EXPECT_THAT(*sounds.events, ElementsAre(loadBasso(), playBasso())) << "the sound does not wait";
            close();
            // Only the overlay waited, and it rises once the menu closes.
            EXPECT_TRUE(overlayUp());

            // Up as the menu opens: it goes down until the menu closes.
            open();
            EXPECT_FALSE(overlayUp());
            close();
            EXPECT_TRUE(overlayUp());
            EXPECT_EQ(sounds.events->size(), 2U) << "no second sound";

            // Lowered while the menu is open: it stays down.
            open();
            // The posture turns correct while the menu is open, so closing it must not bring the
            // overlay back.
            controller->setDelayedPosture(Posture{.state = State::correct});
            close();
            EXPECT_FALSE(overlayUp());
            sounds.events->clear();
        }
    }
}

TEST_F(AlertPartTest, AHostMenuThatNeverClosesHoldsTheOverlayBackForAMinuteAtMost) {
    doesTrayHostDrawMenus = true;
    makeUI();
    // No aboutToHide follows, so only the patience timer on the virtual main queue can release the
    // overlay.
    emit ui->statusItem().hostMenu()->aboutToShow();
    controller->setDelayedPosture(Posture{.state = State::poor, .start = kStart});
    // One second short of kHostMenuPatience the overlay is still held back; reaching it exactly
    // shows it.
    main.advance(StatusMenus::kHostMenuPatience - 1);
    EXPECT_FALSE(ui->alert().overlays().isVisible());
    main.advance(1);
    EXPECT_TRUE(ui->alert().overlays().isVisible());
}

/// Whether the alert style shows the overlay windows, and in which shape.
struct VisibleStyleCase {
    AlertStyle style;
    // Says whether windows appear at all; shape is checked only when they do.
    bool overlay;
    CoverShape shape;
    // Prints the case by its style name in test output.
    friend void PrintTo(const VisibleStyleCase& styleCase, std::ostream* out) {
        *out << alertStyleName(styleCase.style);
    }
};

class UIControllerVisibleStyleTest : public UIControllerTest, public ::testing::WithParamInterface<VisibleStyleCase> {};

// desktopNotification is left out here, since it needs a message bus, and is tested below.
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
    // Changing the choice after the raise must not alter the alert already shown.
    alertStyle = AlertStyle::desktopNotification;  // a later choice is for the next alert
    EXPECT_EQ(ui->alert().shownStyle(), style);
    const auto& overlays = ui->alert().overlays();
    EXPECT_EQ(overlays.isVisible(), overlay);
    for (const QScreen* covered : QGuiApplication::screens()) {
        const OverlayWindow* window = overlays.windowOn(covered);
        // With soundOnly, no window is created for any screen.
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

    // Five more slumped frames keep the posture poor, and the sound must not restart.
    for (int frame = 0; frame < 5; ++frame) showFace(kSlumpedFace);
    EXPECT_EQ(sounds.events->size(), 2U) << "no second sound while the posture stays poor";

    sitUpUntilWithdrawn();
    EXPECT_FALSE(overlays.isVisible());
    for (const OverlayWindow* window : overlays.windows()) EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(playedOnceThenStopped()) << ::testing::PrintToString(*sounds.events);
}

TEST_F(AlertPartTest, TheGlowIsDrawnByTheDisplayServersCoverWhereThereIsOne) {
    auto events = std::make_shared<std::vector<std::string>>();
    // This cover is always available.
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
    // The glow is raised at transparency 0.5 (alpha 128), repainted at 1 (alpha 77) and hidden on
    // correct; the next raise uses the newly chosen whole-screen style, without the glow marker,
    // and keeps alpha 77.
    EXPECT_THAT(*events, ElementsAre("show 0,0,255 128 glow", "show 0,0,255 77 glow", "hide", "show 0,0,255 77"));
    EXPECT_FALSE(ui->alert().overlays().isVisible());
}

TEST_F(AlertPartTest, TheDesktopNotificationIsReplacedWhileThePostureStaysPoorAndClosedWhenItIsCorrect) {
    // A private bus with a fake notification service, so notifications travel over a real
    // connection; the waits below are needed because delivery is asynchronous.
    bus = std::make_unique<PrivateBus>();
    notificationService = std::make_unique<FakeNotificationService>(bus->connect());
    alertStyle = AlertStyle::desktopNotification;
    makeUI();
    slumpUntilAlerted();
    ASSERT_TRUE(notificationService->waitForNotifications(1));
    const auto first = notificationService->notifications[0];
    EXPECT_EQ(first.summary, PostureAlert::kNotificationSummary);
    // An action is listed as its key followed by its label.
    EXPECT_EQ(first.actions, (QStringList{"recalibrate", "Recalibrate"}));
    EXPECT_FALSE(ui->alert().overlays().isVisible()) << "no overlay";
    EXPECT_THAT(*sounds.events, ElementsAre(loadBasso(), playBasso()));

    // The posture confirmed poor again, as the monitor does on each check.
    ui->monitorControllerDidChangeDelayedPosture(*controller, Posture{.state = State::poor});
    ASSERT_TRUE(notificationService->waitForNotifications(2));
    EXPECT_EQ(notificationService->notifications[1].replacesId, first.id) << "replaced, not stacked";
    // The replacement adds no sound.
    EXPECT_EQ(sounds.events->size(), 2U);

    sitUpUntilWithdrawn();
    ASSERT_TRUE(notificationService->waitForClosed(1));
    EXPECT_THAT(notificationService->closed, ElementsAre(first.id));
    EXPECT_TRUE(playedOnceThenStopped()) << ::testing::PrintToString(*sounds.events);
}

TEST_F(AlertPartTest, RecalibrateOnTheNotificationOpensTheCalibrationTab) {
    bus = std::make_unique<PrivateBus>();
    notificationService = std::make_unique<FakeNotificationService>(bus->connect());
    alertStyle = AlertStyle::desktopNotification;
    makeUI();
    controller->setDelayedPosture(Posture{.state = State::poor});
    ASSERT_TRUE(notificationService->waitForNotifications(1));

    // The action arrives over the bus, so the window's opening is awaited.
    notificationService->invokeAction(notificationService->notifications[0].id, "recalibrate");
    ASSERT_TRUE(QTest::qWaitFor([this] { return preferencesWindow->showCount == 1; }));
    EXPECT_EQ(preferencesWindow->selectedTab, 0) << "the calibration tab";
    EXPECT_FALSE(controller->isRunning()) << "the window pauses monitoring";
    EXPECT_TRUE(notificationService->waitForClosed(1)) << "and lowers the alert";
}

TEST_F(AlertPartTest, WithoutANotificationServiceTheOverlayCoversTheScreenInstead) {
    // A bus with no notification service on it.
    bus = std::make_unique<PrivateBus>();
    alertStyle = AlertStyle::desktopNotification;
    makeUI();
    controller->setDelayedPosture(Posture{.state = State::poor});
    // Finding no service is asynchronous, so the whole-screen overlay appears only after a wait.
    ASSERT_TRUE(QTest::qWaitFor([this] { return ui->alert().overlays().isVisible(); }));
    for (const QScreen* covered : QGuiApplication::screens()) {
        const OverlayWindow* window = ui->alert().overlays().windowOn(covered);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->shape(), CoverShape::whole);
    }
    EXPECT_EQ(transcript.linesWith("No desktop notification service answers").size(), 1U);

    controller->setDelayedPosture(Posture{.state = State::correct});
    EXPECT_FALSE(ui->alert().overlays().isVisible());
    // A second alert falls back again without logging the line again.
    controller->setDelayedPosture(Posture{.state = State::poor});
    ASSERT_TRUE(QTest::qWaitFor([this] { return ui->alert().overlays().isVisible(); }));
    EXPECT_EQ(transcript.linesWith("No desktop notification service answers").size(), 1U) << "logged once";
}

TEST_F(AlertPartTest, TheAlertIsSilentWhenAudioNotificationIsOff) {
    // Turned off before the UI is made; the overlay still shows, but no sound is even loaded.
    preferences.setPlayNotificationSound(false);
    makeUI();
    controller->setDelayedPosture(Posture{.state = State::poor});
    EXPECT_TRUE(ui->alert().overlays().isVisible());
    EXPECT_THAT(*sounds.events, IsEmpty());
}

}  // namespace
}  // namespace spinewise::testing
