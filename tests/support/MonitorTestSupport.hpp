#pragma once

#include "support/CommonTestSupport.hpp"
#include "support/TestPreferences.hpp"
#include "support/Transcript.hpp"

#include "foundation/Log.hpp"
#include "monitoring/Monitor.hpp"
#include "settings/InMemorySettingsStore.hpp"
#include "settings/Preferences.hpp"
#include "support/VirtualMainQueue.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spinewise::testing {

/// Hands out the posture the test sets, and notes who asked when.
class ScriptedDatasource final : public MonitorDatasource {
public:
    explicit ScriptedDatasource(const Clock& clock) : clock_(clock) {}

    std::optional<Posture> currentPosture(Monitor& monitor) override {
        askers.push_back(&monitor);
        askTimes.push_back(clock_.now());
        return posture;
    }

    std::optional<Posture> posture;
    std::vector<const Monitor*> askers;
    std::vector<TimeInterval> askTimes;

private:
    const Clock& clock_;
};

/// Writes every call into the transcript: "confirm <state>", "start", "stop".
class RecordingDelegate final : public MonitorDelegate {
public:
    explicit RecordingDelegate(Transcript& transcript) : transcript_(transcript) {}

    void monitorDidConfirm(Monitor& monitor, const Posture& posture) override {
        record(monitor, "confirm " + std::string(toString(posture.state)));
    }
    void monitorDidStartWatching(Monitor& monitor) override { record(monitor, "start"); }
    void monitorDidStopWatching(Monitor& monitor) override { record(monitor, "stop"); }

    /// The `monitor` argument of each call, in order, and its description at the time.
    std::vector<const Monitor*> senders;
    std::vector<std::string> senderDescriptions;

private:
    void record(const Monitor& monitor, std::string_view event) {
        senders.push_back(&monitor);
        senderDescriptions.push_back(monitor.description());
        transcript_.add(event);
    }

    Transcript& transcript_;
};

/// Virtual time from 0, default settings (interval 1 minute, correct 5 s,
/// poor 2 s, unknown 10 s), a scripted datasource and a recording delegate
/// whose calls share one transcript with the diagnostic lines ("log <line>").
class MonitorTest : public ::testing::Test {
protected:
    /// The defaults, kept in memory.
    std::unique_ptr<Preferences> defaultPreferences() {
        return std::make_unique<Preferences>(PreferencesEnvironment{
            .store = std::make_unique<InMemorySettingsStore>(std::nullopt),
            .userDefaults = UserDefaults(home.path() / "user-defaults.json"),
            .mainScreen = screen,
            .resources = resources,
            .notifications = notifications,
        });
    }

    MonitorEnvironment environment() { return {main, *preferences}; }

    void setPosture(Posture::State state, TimeInterval start) { datasource->posture = Posture{state, start, {}}; }

    void attach(Monitor& monitor) {
        monitor.setDatasource(datasource);
        monitor.setDelegate(delegate);
    }

    VirtualMainQueue main;
    TemporaryDirectory home;
    FakeMainScreen screen{Rect{0, 0, 1920, 1080}};
    ResourceBundle resources{SPINEWISE_RESOURCE_DIR};
    NotificationCenter notifications;
    std::unique_ptr<Preferences> preferences = defaultPreferences();
    Transcript transcript{main.clock()};
    ScopedLogCapture logCapture{[this](std::string_view line) { transcript.add("log " + std::string(line)); }};
    std::shared_ptr<ScriptedDatasource> datasource = std::make_shared<ScriptedDatasource>(main.clock());
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>(transcript);
};

}  // namespace spinewise::testing
