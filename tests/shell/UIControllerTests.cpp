// The UI controller as the coordinator of its parts: what it makes at
// construction, the preferences window it places, presets and the menu actions.
#include "UIControllerFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace spinewise::testing {
namespace {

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
    EXPECT_THAT(overlays.windows(), IsEmpty()) << "made when first shown";

    overlays.show();
    ASSERT_THAT(overlays.windows(), Not(IsEmpty()));
    for (const OverlayWindow* window : overlays.windows()) {
        EXPECT_EQ(window->color(), QColor(0, 0, 255));
        EXPECT_DOUBLE_EQ(window->opacity(), 0.7);
    }
    preferences.setNotificationTransparency(1);
    for (const OverlayWindow* window : overlays.windows()) EXPECT_DOUBLE_EQ(window->opacity(), 0.3);
}

TEST_F(UIControllerTest, ThePreferencesWindowIsCentredAtHeight610AndPausesMonitoringWhileOpen) {
    makeUI();
    controller->setDelayedPosture(Posture{.state = State::poor});

    ui->showPreferencesWindow();
    EXPECT_EQ(preferencesWindow->frame, QRect(370, 145, 700, 610)) << "its width kept";
    EXPECT_EQ(preferencesWindow->showCount, 1);
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(ui->alert().overlays().isVisible());

    preferencesWindow->frame = QRect(0, 0, 500, 500);
    ui->showPreferencesWindow();
    EXPECT_EQ(preferencesWindow->showCount, 1) << "nothing while it is visible";
    EXPECT_EQ(preferencesWindow->frame, QRect(0, 0, 500, 500));

    preferencesWindow->close();
    EXPECT_TRUE(controller->isRunning());
    main.runPending();
    EXPECT_TRUE(camera.isSessionRunning());
}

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

TEST_F(UIControllerTest, APresetSetsTheEyeLevelAndSaysSo) {
    presets.setPresets({std::make_shared<Preset>("Desk", 0.5), std::make_shared<Preset>("Sofa", 0.57)});
    makeUI();
    transcript.clear();

    ui->applyPreset(0);
    EXPECT_EQ(preferences.eyeLevelInPercent(), 0.5);
    ui->applyPreset(1);
    EXPECT_EQ(preferences.eyeLevelInPercent(), 0.57);
    ui->applyPreset(2);  // gone since the menu was built
    EXPECT_EQ(preferences.eyeLevelInPercent(), 0.57);

    EXPECT_THAT(transcript.linesWith("Set eye level"),
                ElementsAre(at(kStart) + "log Set eye level to: 50.0%",
                            at(kStart) + "log Set eye level to: 56.99999999999999%"));
}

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
    for (const auto action : {A::showHistoryWindow, A::checkPosture, A::showAbout, A::quit, A::none}) {
        ui->perform(action, 0);
    }
    EXPECT_THAT(actions.calls, ElementsAre("showHistoryWindow", "checkPosture", "showAbout", "terminate"));
    ui->perform(A::showPreferencesWindow, 0);
    EXPECT_TRUE(preferencesWindow->visible);
}

using UIControllerDeathTest = UIControllerTest;

TEST_F(UIControllerDeathTest, InstallationFaultsStopTheProgram) {
    const auto style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the camera has a thread of its own
    makeUI();
    preferencesWindow = nullptr;
    EXPECT_DEATH(ui->showPreferencesWindow(), "Fatal error: The preferences window controller could not be created");

    screen = FakeMainScreen(std::nullopt);
    EXPECT_DEATH(controller->setDelayedPosture(Posture{.state = State::poor}),
                 "Fatal error: There is no main screen to cover with the alert overlay");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace spinewise::testing
