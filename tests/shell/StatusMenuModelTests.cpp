// The status menu as data: which items, in which order, with which titles,
// states and key equivalents, for the states the program can be in.
#include "shell/StatusMenuModel.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

namespace spinewise::testing {
namespace {

using ::testing::ElementsAre;
using State = Posture::State;

/// One line per item: its title, then "(disabled)", "[x]" when checked,
/// "<keys>" for a key equivalent, "#tag" for a preset, "alt:" before an
/// alternate, "[first+count]" for presets on demand; "---" for a separator;
/// a submenu's items after " > ".
std::string describe(const StatusMenuItem& item) {
    // A separator prints only "---", whatever else is set.
    if (item.isSeparator) return "---";
    std::string text = (item.isAlternate ? "alt:" : "") + item.title;
    if (!item.enabled) text += " (disabled)";
    if (item.checked) text += " [x]";
    if (!item.shortcut.isEmpty()) text += " <" + item.shortcut.toString().toStdString() + ">";
    if (item.action == StatusMenuAction::applyPreset) text += " #" + std::to_string(item.tag);
    // `presetsOnDemand` is set only on items whose presets are listed later. It prints as the
    // range's first index and its count.
    if (const auto range = item.presetsOnDemand)
        text += " [" + std::to_string(range->first) + "+" + std::to_string(range->count) + "]";
    // The first child is preceded by " > " and each later one by " | ", giving for example "Audio
    // Notification > On [x] | Off". Children are described recursively.
    for (const auto& child : item.submenu) text += (&child == &item.submenu.front() ? " > " : " | ") + describe(child);
    return text;
}

std::vector<std::string> describe(const std::vector<StatusMenuItem>& items) {
    std::vector<std::string> lines;
    for (const auto& item : items) lines.push_back(describe(item));
    return lines;
}

/// Titles read from a list, as the UI controller reads them from the presets.
PresetTitles titles(std::vector<std::string> list) {
    // The list sits behind a shared pointer to const that the lambda captures, so every copy of
    // the `PresetTitles` reads the same list and it lives as long as any copy. `at` throws on an
    // index past the end.
    auto shared = std::make_shared<const std::vector<std::string>>(std::move(list));
    return {shared->size(), [shared](std::size_t index) { return shared->at(index); }};
}

/// `count` presets titled "P0", "P1"...; `reads` counts the titles read.
PresetTitles numbered(std::size_t count, std::shared_ptr<std::size_t> reads = std::make_shared<std::size_t>()) {
    // When no counter is passed, the default argument makes a new one for each call, and nobody
    // reads it.
    return {count, [reads](std::size_t index) {
                ++*reads;
                return "P" + std::to_string(index);
            }};
}

/// 2026-05-09 06:13:20 UTC, a Saturday.
constexpr TimeInterval kSaturdayMorning = 800'000'000;

/// Scheduled every minute, running, camera off, nothing in the history, no
/// presets, another program active.
StatusMenuState baseState() {
    // Fields not named here keep their defaults. The default zone, camera, history and presets are
    // what the table's cases change.
    return {.interval = {.mode = MonitorMode::scheduled, .isRunning = true, .scheduleInterval = 1}};
}

struct MenuCase {
    std::string name;
    StatusMenuState state;
    std::vector<std::string> items;
};

// Lets googletest print the case's name instead of a dump of its bytes.
void PrintTo(const MenuCase& menuCase, std::ostream* out) { *out << menuCase.name; }

class StatusMenuTable : public ::testing::TestWithParam<MenuCase> {};

TEST_P(StatusMenuTable, ItemsTitlesStatesAndKeys) {
    // Comparing whole vectors of lines checks both which items there are and their order.
    EXPECT_EQ(describe(statusMenuItems(GetParam().state)), GetParam().items);
}

// Takes a plain function pointer. Each case's lambda captures nothing, so it converts to one.
MenuCase withState(std::string name, void (*change)(StatusMenuState&), std::vector<std::string> items) {
    auto state = baseState();
    change(state);
    return {std::move(name), std::move(state), std::move(items)};
}

// The menu ends this way whenever there are no presets: audio submenu, Preferences, About and
// Quit. With presets, their section sits between Preferences and About, which is why that case
// spells out its whole list.
const std::vector<std::string> kTail{"---", "Audio Notification > On [x] | Off", "Preferences...", "---", "About",
                                     "Quit"};

// `head` is taken by value, so the caller's list is copied and then extended.
std::vector<std::string> withTail(std::vector<std::string> head) {
    head.insert(head.end(), kTail.begin(), kTail.end());
    return head;
}

INSTANTIATE_TEST_SUITE_P(
    States, StatusMenuTable,
    ::testing::Values(
        withState(
            "ScheduledRunning", [](StatusMenuState&) {},
            withTail({"Interval - Every 1 minute (disabled)", "alt:Interval - Every 1 minute (disabled)", "---",
                      "Check Posture", "Pause", "Pause for 30 minutes", "Pause for 1 hour", "Pause until tomorrow"})),
        withState(
            "ScheduledPausedEveryFiveMinutes",
            [](StatusMenuState& s) {
                // 5 minutes, not 1, so the title uses the plural form. Stopping the run makes the
                // menu offer "Resume" instead of "Pause".
                s.interval.scheduleInterval = 5;
                s.interval.isRunning = false;
            },
            withTail({"Interval - Every 5 minutes (Paused) (disabled)",
                      "alt:Interval - Every 5 minutes (Paused) (disabled)", "---", "Check Posture", "Resume",
                      "Pause for 30 minutes", "Pause for 1 hour", "Pause until tomorrow"})),
        withState(
            "RoundedMinutesArePlural", [](StatusMenuState& s) { s.interval.scheduleInterval = 1.5; },
            withTail({"Interval - Every 2 minutes (disabled)", "alt:Interval - Every 2 minutes (disabled)", "---",
                      "Check Posture", "Pause", "Pause for 30 minutes", "Pause for 1 hour", "Pause until tomorrow"})),
        withState(
            "LiveOffersNoCheck", [](StatusMenuState& s) { s.interval.mode = MonitorMode::live; },
            withTail({"Interval - Live (disabled)", "alt:Interval - Live (disabled)", "---", "Pause",
                      "Pause for 30 minutes", "Pause for 1 hour", "Pause until tomorrow"})),
        withState(
            "LivePaused",
            [](StatusMenuState& s) {
                // In live mode there is no "Check Posture" item.
                s.interval.mode = MonitorMode::live;
                s.interval.isRunning = false;
            },
            withTail({"Interval - Live (Paused) (disabled)", "alt:Interval - Live (Paused) (disabled)", "---", "Resume",
                      "Pause for 30 minutes", "Pause for 1 hour", "Pause until tomorrow"})),
        withState(
            "ATimedPauseTellsItsEndAndOffersAPauseWithoutOne",
            [](StatusMenuState& s) {
                // A pause ending 1800 s after `now`, half an hour past 06:13:20, reads "06:43" in
                // the default zone. A plain "Pause until resumed" is offered next to "Resume".
                s.interval.isRunning = false;
                s.now = kSaturdayMorning;
                s.pausedUntil = kSaturdayMorning + 1800;
            },
            withTail({"Interval - Every 1 minute (Paused) (disabled)",
                      "alt:Interval - Every 1 minute (Paused) (disabled)", "---", "Check Posture",
                      "Paused until 06:43 (disabled)", "Resume", "Pause until resumed", "Pause for 30 minutes",
                      "Pause for 1 hour", "Pause until tomorrow"})),
        withState(
            "ATimedPauseEndingAnotherDayNamesTheDayInTheMenusZone",
            [](StatusMenuState& s) {
                s.interval.mode = MonitorMode::live;
                s.interval.isRunning = false;
                s.now = kSaturdayMorning;
                // At -7 h, `now` falls on Friday evening and the end, an hour later, falls on
                // Saturday at 00:13. So the title names the day, judged in the state's zone.
                s.timeZone = QTimeZone(-7 * 3600);  // Friday 23:13:20
                s.pausedUntil = kSaturdayMorning + 3600;
            },
            withTail({"Interval - Live (Paused) (disabled)", "alt:Interval - Live (Paused) (disabled)", "---",
                      "Paused until Sat 00:13 (disabled)", "Resume", "Pause until resumed", "Pause for 30 minutes",
                      "Pause for 1 hour", "Pause until tomorrow"})),
        withState(
            "ManualIsNeverPausedAndOffersNoPause",
            [](StatusMenuState& s) {
                // Manual mode shows no "(Paused)" even when not running, and offers no pause items
                // at all.
                s.interval.mode = MonitorMode::manual;
                s.interval.isRunning = false;
            },
            withTail({"Interval - Manual (disabled)", "alt:Interval - Manual (disabled)", "---", "Check Posture"})),
        withState(
            "NoCheckWhileTheCameraRuns",
            [](StatusMenuState& s) {
                // While the session runs, the alternate title reads "Running..." and "Check
                // Posture" is left out.
                s.interval.isSessionRunning = true;
                s.interval.lastStop = 0;
            },
            withTail({"Interval - Every 1 minute (disabled)", "alt:Running... (disabled)", "---", "Pause",
                      "Pause for 30 minutes", "Pause for 1 hour", "Pause until tomorrow"})),
        withState(
            "NeitherCheckNorPauseWhileThePreferencesWindowIsVisible",
            [](StatusMenuState& s) { s.isPreferencesWindowVisible = true; },
            withTail({"Interval - Every 1 minute (disabled)", "alt:Interval - Every 1 minute (disabled)", "---"})),
        withState(
            "WithoutAUsableCameraTheProblemComesFirstAndPausingIsStillOffered",
            [](StatusMenuState& s) { s.cameraProblem = "No camera found"; },
            withTail({"No camera found (disabled)", "Interval - Every 1 minute (disabled)",
                      "alt:Interval - Every 1 minute (disabled)", "---", "Check Posture", "Pause",
                      "Pause for 30 minutes", "Pause for 1 hour", "Pause until tomorrow"})),
        withState(
            "WithTheCameraHeldElsewhereAPausedLiveModeCanBeResumed",
            [](StatusMenuState& s) {
                // A camera problem puts a disabled line first, but "Resume" is still offered.
                s.cameraProblem = "Camera in use by another program";
                s.interval.mode = MonitorMode::live;
                s.interval.isRunning = false;
            },
            withTail({"Camera in use by another program (disabled)", "Interval - Live (Paused) (disabled)",
                      "alt:Interval - Live (Paused) (disabled)", "---", "Resume", "Pause for 30 minutes",
                      "Pause for 1 hour", "Pause until tomorrow"})),
        withState(
            "GoodPostureWhenTheHistoryHasCorrectOrPoorEntries",
            [](StatusMenuState& s) { s.goodPosturePercentage = 200.0 / 3; },
            withTail({"Interval - Every 1 minute (disabled)", "alt:Interval - Every 1 minute (disabled)",
                      "Good Posture 66.7%", "---", "Check Posture", "Pause", "Pause for 30 minutes", "Pause for 1 hour",
                      "Pause until tomorrow"})),
        withState("PresetsSitInTheMenuWithTheirIndexAndTheOneInForceChecked",
                  [](StatusMenuState& s) {
                      // Preset items follow Preferences under a disabled header. Each tag is the
                      // preset's index, and `isInForceAt` decides which item is checked.
                      s.presets = titles({"Desk", "Sofa", "Stool"});
                      s.presets.isInForceAt = [](std::size_t index) { return index == 1; };
                  },
                  {"Interval - Every 1 minute (disabled)", "alt:Interval - Every 1 minute (disabled)", "---",
                   "Check Posture", "Pause", "Pause for 30 minutes", "Pause for 1 hour", "Pause until tomorrow", "---",
                   "Audio Notification > On [x] | Off", "Preferences...", "---", "Presets (disabled)", "Desk #0",
                   "Sofa [x] #1", "Stool #2", "---", "About", "Quit"}),
        withState("KeysForPreferencesAndQuitOnlyWhenFrontmost",
                  [](StatusMenuState& s) {
                      // Being frontmost adds Ctrl+, and Ctrl+Q. With the sound off, the check mark
                      // moves to "Off". The check shortcut shows as it is set.
                      s.isFrontmost = true;
                      s.playNotificationSound = false;
                      s.checkPostureShortcut =
                          QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_P));
                  },
                  {"Interval - Every 1 minute (disabled)", "alt:Interval - Every 1 minute (disabled)", "---",
                   "Check Posture <Ctrl+Alt+P>", "Pause", "Pause for 30 minutes", "Pause for 1 hour",
                   "Pause until tomorrow", "---", "Audio Notification > On | Off [x]", "Preferences... <Ctrl+,>", "---",
                   "About", "Quit <Ctrl+Q>"})),
    [](const ::testing::TestParamInfo<MenuCase>& param) { return param.param.name; });

TEST(StatusMenuModelTest, EveryChoosableItemCarriesItsAction) {
    auto state = baseState();
    // A percentage adds the "Good Posture" item, which carries `showHistoryWindow`. One preset
    // adds the header and one `applyPreset` item.
    state.goodPosturePercentage = 50;
    state.presets = titles({"Desk"});
    std::vector<StatusMenuAction> actions;
    for (const auto& item : statusMenuItems(state)) {
        actions.push_back(item.action);
        for (const auto& child : item.submenu) actions.push_back(child.action);
    }
    using A = StatusMenuAction;
    // Separators, disabled titles, the presets header and the audio submenu's parent all carry
    // `none`. Only the two children of the audio submenu carry actions.
    EXPECT_THAT(actions, ElementsAre(A::none, A::none, A::showHistoryWindow, A::none, A::checkPosture, A::pause,
                                     A::pauseForHalfAnHour, A::pauseForAnHour, A::pauseUntilTomorrow, A::none, A::none,
                                     A::turnOnAudioNotification, A::turnOffAudioNotification, A::showPreferencesWindow,
                                     A::none, A::none, A::applyPreset, A::none, A::showAbout, A::quit));

    state.interval.isRunning = false;
    // Together with the stopped run, a `pausedUntil` value makes a timed pause whose disabled end
    // line sits among the pause items.
    state.pausedUntil = 1800;
    std::vector<StatusMenuAction> pauseSection;
    for (const auto& item : statusMenuItems(state)) {
        // Collection starts at "Check Posture" and stops at the first separator after it.
        if (item.isSeparator && !pauseSection.empty()) break;
        if (item.action == A::checkPosture || !pauseSection.empty()) pauseSection.push_back(item.action);
    }
    // The `none` is the disabled "Paused until" line. "Pause until resumed" carries the plain
    // `pause` action.
    EXPECT_THAT(pauseSection, ElementsAre(A::checkPosture, A::none, A::resume, A::pause, A::pauseForHalfAnHour,
                                          A::pauseForAnHour, A::pauseUntilTomorrow));
}

TEST(StatusMenuModelTest, TheGoodPostureTitleHasOneDecimal) {
    // One decimal is always shown, so 100 reads "100.0%" and 0 reads "0.0%".
    EXPECT_EQ(goodPostureTitle(200.0 / 3), "Good Posture 66.7%");
    EXPECT_EQ(goodPostureTitle(100), "Good Posture 100.0%");
    EXPECT_EQ(goodPostureTitle(0), "Good Posture 0.0%");
}

/// The presets part of the menu: from the "Presets" header to the separator before "About".
std::vector<std::string> presetsSection(const StatusMenuState& state) {
    auto lines = describe(statusMenuItems(state));
    const auto header = std::ranges::find(lines, "Presets (disabled)");
    // Without presets there is no header, and the section is empty.
    if (header == lines.end()) return {};
    // Skipping the header and dropping the last three lines, the separator, About and Quit, leaves
    // only the preset lines.
    return {header + 1, lines.end() - 3};
}

// Covers the half-open range [first, end), with each tag equal to its index.
std::vector<std::string> presetLines(std::size_t first, std::size_t end) {
    std::vector<std::string> lines;
    for (auto index = first; index < end; ++index)
        lines.push_back("P" + std::to_string(index) + " #" + std::to_string(index));
    return lines;
}

TEST(StatusMenuPresetsTest, UpToTwentyPresetsAreListedAndMoreGoUnderMorePresets) {
    auto state = baseState();
    // `kPresetsPerMenu` presets, 20 here, are all listed directly.
    state.presets = numbered(kPresetsPerMenu);
    EXPECT_EQ(presetsSection(state), presetLines(0, 20));

    state.presets = numbered(kPresetsPerMenu + 1);
    auto expected = presetLines(0, 20);
    // The 21st preset is deferred to one "More Presets" item that covers index 20, count 1.
    expected.push_back("More Presets [20+1]");
    EXPECT_EQ(presetsSection(state), expected);
}

TEST(StatusMenuPresetsTest, FiftyThousandPresetsReadOnlyTheTitlesShown) {
    auto state = baseState();
    const auto reads = std::make_shared<std::size_t>();
    state.presets = numbered(50'000, reads);

    auto expected = presetLines(0, 20);
    expected.push_back("More Presets [20+49980]");
    EXPECT_EQ(presetsSection(state), expected);
    // Of 50,000 presets, only the 20 listed titles are read. The other 49,980 stay behind a range
    // until it is opened.
    EXPECT_EQ(*reads, kPresetsPerMenu);
}

struct SubmenuCase {
    std::string name;
    std::size_t presets;
    PresetRange range;
    std::vector<std::string> items;
};

void PrintTo(const SubmenuCase& submenuCase, std::ostream* out) { *out << submenuCase.name; }

class PresetSubmenuTable : public ::testing::TestWithParam<SubmenuCase> {};

TEST_P(PresetSubmenuTable, Items) {
    EXPECT_EQ(describe(presetSubmenuItems(GetParam().range, numbered(GetParam().presets))), GetParam().items);
}

// One more preset than fits, 21 in a range from 20, becomes two submenus of 20. The ranges grow
// twentyfold until each holds 20 or fewer: 49,980 from 20 gives six ranges of 8000 and one of
// 1980. Labels count from 1, so index 20 reads "21". A list that has shrunk is cut at its end, and
// one that ends before the range gives no items.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PresetSubmenuTable,
    ::testing::Values(SubmenuCase{"OnePreset", 21, {20, 1}, {"P20 #20"}},
                      SubmenuCase{"TwentyPresetsAreListed", 40, {20, 20}, presetLines(20, 40)},
                      SubmenuCase{
                          "TwentyOneMakeTwoRangesOfTwenty", 41, {20, 21}, {"Presets 21\u201340 [20+20]", "P40 #40"}},
                      SubmenuCase{"RangesGrowByTwentyfoldUntilTwentyOrFewerRemain",
                                  50'000,
                                  {20, 49'980},
                                  {"Presets 21\u20138020 [20+8000]", "Presets 8021\u201316020 [8020+8000]",
                                   "Presets 16021\u201324020 [16020+8000]", "Presets 24021\u201332020 [24020+8000]",
                                   "Presets 32021\u201340020 [32020+8000]", "Presets 40021\u201348020 [40020+8000]",
                                   "Presets 48021\u201350000 [48020+1980]"}},
                      SubmenuCase{"AListThatShrankSinceTheMenuWasBuilt", 25, {20, 100}, presetLines(20, 25)},
                      SubmenuCase{"AListThatEndsBeforeTheRange", 10, {20, 5}, {}}),
    [](const ::testing::TestParamInfo<SubmenuCase>& param) { return param.param.name; });

/// Every preset under `range`, in menu order, opening every submenu; fails on a submenu too long.
void collectPresets(PresetRange range, const PresetTitles& titles, std::vector<int>& tags) {
    const auto items = presetSubmenuItems(range, titles);
    // No submenu at any depth may hold more than `kPresetsPerMenu` items.
    EXPECT_LE(items.size(), kPresetsPerMenu) << "under " << range.first << "+" << range.count;
    for (const auto& item : items) {
        if (item.presetsOnDemand) {
            collectPresets(*item.presetsOnDemand, titles, tags);
        } else {
            EXPECT_EQ(item.action, StatusMenuAction::applyPreset);
            tags.push_back(item.tag);
        }
    }
}

TEST(StatusMenuPresetsTest, EveryPresetIsReachedOnceAndInOrderThroughShortSubmenus) {
    // The counts sit where the presets left after the first 20 number exactly 400 or 8000, or one
    // more, so that a range of each size is split and the next size up is needed.
    for (const std::size_t count : {21U, 420U, 421U, 8'020U, 8'021U, 50'000U}) {
        auto state = baseState();
        state.presets = numbered(count);
        std::vector<int> tags;
        for (const auto& item : statusMenuItems(state)) {
            if (item.action == StatusMenuAction::applyPreset) tags.push_back(item.tag);
            // Presets listed directly are taken as they come, and the "More Presets" item is
            // opened recursively, which keeps the tags in menu order.
            if (item.presetsOnDemand) collectPresets(*item.presetsOnDemand, state.presets, tags);
        }
        std::vector<int> expected(count);
        // The expected tags are 0 to count − 1, so each preset must be reached once, in order,
        // with none missing.
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(tags, expected) << count << " presets";
    }
}

}  // namespace
}  // namespace spinewise::testing
