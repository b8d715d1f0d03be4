// --stats on settings files: the settings choose how long an entry counts,
// a missing file is an empty history, a broken one is reported and left alone.
#include "app/StatisticsCommand.hpp"
#include "support/CommonTestSupport.hpp"
#include "support/ScopedTimeZone.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace spinewise {
namespace {

class StatisticsCommandTest : public ::testing::Test {
protected:
    /// A settings file with `scheduleInterval` whose history is a correct
    /// entry 1000 s and a poor one 500 s before now.
    void writeSettings(double scheduleInterval) {
        const auto settings = nlohmann::json{
            {"scheduleInterval", scheduleInterval},
            {"correctPostureTime", 5.0},
            {"poorPostureTime", 2.0},
            {"unknownPostureTime", 10.0},
            {"eyeLevelInPercent", 0.5},
            {"notificationColor", {{"red", 1.0}, {"green", 0.0}, {"blue", 0.0}, {"alpha", 1.0}}},
            {"notificationTransparency", 0.5},
            {"playNotificationSound", true},
            {"notificationSoundFilename", "Basso"},
            {"showStatusBarItem", true},
            {"showPreferencesWindowOnStartUp", false},
            {"launchAtLogin", false},
            {"history", {{{"state", "correct"}, {"start", now - 1000}}, {{"state", "poor"}, {"start", now - 500}}}}};
        std::ofstream(file()) << settings.dump();
    }
    std::filesystem::path file() const { return folder.path() / "preferences.plist"; }
    nlohmann::json today(const StatisticsOutput& output) const { return nlohmann::json::parse(output.out)["today"]; }

    testing::ScopedTimeZone zone{"UTC"};
    SystemLocalCalendar calendar;
    // 2026-03-04 12:00 UTC.
    TimeInterval now = 794318400;
    testing::TemporaryDirectory folder;
};

TEST_F(StatisticsCommandTest, TheSettingsChooseHowLongAnEntryCounts) {
    writeSettings(1);  // scheduled every minute: an entry counts 105 s at most
    const auto scheduled = statisticsOfSettingsFile(file(), true, calendar, now);
    writeSettings(0);  // live: 30 minutes at most
    const auto live = statisticsOfSettingsFile(file(), true, calendar, now);

    EXPECT_EQ(scheduled.status, 0);
    EXPECT_EQ(today(scheduled)["date"], "2026-03-04");
    EXPECT_EQ(today(scheduled)["watchedSeconds"], 210);
    EXPECT_EQ(today(scheduled)["goodPercent"], 50.0);
    EXPECT_EQ(today(live)["watchedSeconds"], 1000);
    EXPECT_EQ(today(live)["goodPercent"], 50.0);
}

TEST_F(StatisticsCommandTest, AMissingFileIsAnEmptyHistory) {
    const auto output = statisticsOfSettingsFile(file(), false, calendar, now);

    EXPECT_EQ(output.status, 0);
    EXPECT_TRUE(output.out.starts_with("Today: nothing watched yet\n")) << output.out;
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(StatisticsCommandTest, ABrokenFileIsReportedAndLeftWhereItIs) {
    std::ofstream(file()) << "{\"scheduleInterval\": ";

    const auto output = statisticsOfSettingsFile(file(), true, calendar, now);

    EXPECT_EQ(output.status, 1);
    EXPECT_TRUE(output.out.empty());
    EXPECT_TRUE(output.err.starts_with("spinewise: cannot read " + file().string() + ": ")) << output.err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(StatisticsCommandTest, AFileThatCannotBeOpenedIsReported) {
    std::filesystem::create_directory(file());  // a folder where the file should be

    const auto output = statisticsOfSettingsFile(file(), false, calendar, now);

    EXPECT_EQ(output.status, 1);
    EXPECT_NE(output.err.find(file().string()), std::string::npos) << output.err;
}

}  // namespace
}  // namespace spinewise
