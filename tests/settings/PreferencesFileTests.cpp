/*
 * Tests how the preferences are loaded from and saved to their JSON file, using the shared
 * PreferencesTest fixture to build preferences, read the log and inspect the application
 * directory. A missing file gives the defaults quietly; a file that cannot be parsed or decoded as
 * a whole gives the defaults and is moved aside, while a single value out of its range only takes
 * its default with a log line. Saving writes compact JSON so that a failed write leaves the old
 * file and no temporary file, and loading removes temporary files left by an interrupted save. The
 * last suite checks settingsFileText and stateFromSettingsFileText against nlohmann's own dump and
 * parse.
 */
#include "support/SettingsTestSupport.hpp"

#include "settings/SettingsFileText.hpp"

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <limits>

namespace spinewise::testing {
namespace {

using State = Posture::State;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class PreferencesFileTest : public PreferencesTest {
protected:
    // Name that an unreadable preferences.plist is moved to in these tests; when that name is
    // taken, "-2" is appended.
    std::string keptAsideName() const { return "preferences.plist.unreadable-20261211T081500Z"; }
    // Throws when the saved file is not valid JSON.
    nlohmann::json savedJson() const { return nlohmann::json::parse(readFile(preferencesFile())); }
};

TEST_F(PreferencesFileTest, FirstStartLogsOnlyThePathAndWritesNothingUntilSaved) {
    const auto preferences = makePreferences();

    // One log line only: a missing file is expected on a first start, not an error.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Loading preferences from: " + preferencesFile().string()}))
        << "a missing file is expected, not an error";
    EXPECT_EQ(toJson(stateOf(*preferences)), toJson(defaults()));
    EXPECT_TRUE(preferences->history().empty());
    EXPECT_TRUE(entriesOf(applicationDirectory()).empty()) << "nothing is written before save, nothing kept aside";

    preferences->save();
    const auto saved = savedJson();
    for (const auto* key :
         {"scheduleInterval", "correctPostureTime", "poorPostureTime", "unknownPostureTime", "eyeLevelInPercent",
          "notificationColor", "notificationTransparency", "playNotificationSound", "notificationSoundFilename",
          "showStatusBarItem", "showPreferencesWindowOnStartUp", "launchAtLogin", "history"})
        EXPECT_TRUE(saved.contains(key)) << key;
    // 13 keys; selectedVideoDeviceUID and keyCombo are absent in the defaults and so are not
    // written.
    EXPECT_EQ(saved.size(), 13U) << "the absent optional keys are left out";
}

TEST_F(PreferencesFileTest, LoadsEveryStoredValue) {
    installFixture("complete.plist");
    const auto preferences = makePreferences();

    // A good file logs only the path line.
    EXPECT_EQ(log.lines().size(), 1U);
    EXPECT_EQ(preferences->scheduleInterval(), 3.0);
    EXPECT_EQ(preferences->correctPostureTime(), 4.5);
    EXPECT_EQ(preferences->poorPostureTime(), 1.5);
    EXPECT_EQ(preferences->unknownPostureTime(), 12.0);
    EXPECT_EQ(preferences->eyeLevelInPercent(), 0.62);
    EXPECT_EQ(preferences->notificationColor(), (Color{0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(preferences->notificationTransparency(), 0.25);
    EXPECT_FALSE(preferences->playNotificationSound());
    EXPECT_EQ(preferences->notificationSoundFilename(), "Chime.ogg");
    EXPECT_EQ(preferences->selectedVideoDeviceUID(), "usb-0000:00:14.0-1");
    EXPECT_EQ(preferences->keyCombo(), (KeyShortcut{96, 0x100 | 0x800000, false}));
    EXPECT_FALSE(preferences->showStatusBarItem());
    EXPECT_TRUE(preferences->showPreferencesWindowOnStartUp());
    EXPECT_TRUE(preferences->launchAtLogin());
    ASSERT_EQ(preferences->history().size(), 2U);
    // Each history entry is stored as its state name and its start number.
    EXPECT_EQ(toJson(preferences->history()[0]), (nlohmann::json{{"state", "poor"}, {"start", 786000000.5}}));
    EXPECT_EQ(toJson(preferences->history()[1]), (nlohmann::json{{"state", "correct"}, {"start", 786000012.0}}));
}

// A fixture name and a piece of text the second log line must contain.
struct UnusableFile {
    const char* fixture;
    const char* errorMentions;
};

class UnusableFileTest : public PreferencesFileTest, public ::testing::WithParamInterface<UnusableFile> {};

// Three log lines: the path, the reason, and where the file went. The directory then holds only
// the kept-aside copy with the original bytes, so the file was moved, not copied.
TEST_P(UnusableFileTest, WholeFileFallsBackToTheDefaultsAndIsKeptAside) {
    installFixture(GetParam().fixture);
    const auto original = readFile(preferencesFile());

    const auto preferences = makePreferences();

    EXPECT_EQ(toJson(stateOf(*preferences)), toJson(defaults()));
    ASSERT_EQ(log.lines().size(), 3U);
    EXPECT_EQ(log.lines()[0], "Loading preferences from: " + preferencesFile().string());
    EXPECT_THAT(log.lines()[1], ::testing::HasSubstr(GetParam().errorMentions));
    const auto kept = applicationDirectory() / keptAsideName();
    EXPECT_EQ(log.lines()[2], "Kept the unreadable preferences file as " + kept.string());
    EXPECT_EQ(entriesOf(applicationDirectory()), std::set<std::string>{keptAsideName()});
    EXPECT_EQ(readFile(kept), original);
}

// PreferencesFile::read by itself returns nothing and leaves the file where it is; the moving
// aside happens in the loading that makePreferences runs.
TEST_P(UnusableFileTest, ReadingLogsWhyAndLeavesTheFileAsItIs) {
    installFixture(GetParam().fixture);
    const auto original = readFile(preferencesFile());

    // Built directly over the fixture's data home, alerts and clock.
    const auto record = PreferencesFile(ApplicationDirectory(dataHome(), alerts), clock).read();

    EXPECT_FALSE(record);
    ASSERT_EQ(log.lines().size(), 2U);
    EXPECT_EQ(log.lines()[0], "Loading preferences from: " + preferencesFile().string());
    EXPECT_THAT(log.lines()[1], ::testing::HasSubstr(GetParam().errorMentions));
    EXPECT_EQ(entriesOf(applicationDirectory()), std::set<std::string>{"preferences.plist"});
    EXPECT_EQ(readFile(preferencesFile()), original);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, UnusableFileTest,
    ::testing::Values(UnusableFile{"missing-launchAtLogin.plist", "missing key \"launchAtLogin\""},
                      UnusableFile{"keyCombo-without-doubledModifiers.plist", "\"keyCombo.doubledModifiers\""},
                      UnusableFile{"keyCode-fraction.plist", "\"keyCombo.keyCode\" is not a whole number"},
                      UnusableFile{"playNotificationSound-number.plist", "\"playNotificationSound\" is not true"},
                      UnusableFile{"color-without-alpha.plist", "\"notificationColor.alpha\""},
                      UnusableFile{"history-bad-element.plist", "history element 2"},
                      UnusableFile{"truncated.plist", "parse error"},
                      UnusableFile{"not-an-object.plist", "not a JSON object"}),
    [](const auto& testCase) {
        // The instance name is the fixture name before its first '.', with dashes removed:
        // "missing-launchAtLogin.plist" becomes "missinglaunchAtLogin".
        std::string name = testCase.param.fixture;
        name = name.substr(0, name.find('.'));
        std::erase(name, '-');
        return name;
    });

TEST_F(PreferencesFileTest, FileNestedDeeperThanSixtyFourLevelsIsKeptAside) {
    // 100000 nested arrays; the reader refuses anything past 64 levels instead of recursing that
    // deep, and the file is kept aside unchanged.
    const std::string nested = R"({"history":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
    writeFile(preferencesFile(), nested);

    const auto preferences = makePreferences();

    EXPECT_EQ(toJson(stateOf(*preferences)), toJson(defaults()));
    ASSERT_EQ(log.lines().size(), 3U);
    EXPECT_THAT(log.lines()[1], ::testing::HasSubstr("objects and arrays nest deeper than 64"));
    EXPECT_EQ(readFile(applicationDirectory() / keptAsideName()), nested);
}

// An earlier kept-aside file keeps its bytes; the new one gets "-2" appended.
TEST_F(PreferencesFileTest, KeptAsideFileNeverReplacesAnEarlierOne) {
    writeFile(applicationDirectory() / keptAsideName(), "earlier");
    installFixture("truncated.plist");

    makePreferences();

    EXPECT_EQ(readFile(applicationDirectory() / keptAsideName()), "earlier");
    EXPECT_EQ(readFile(applicationDirectory() / (keptAsideName() + "-2")), readFile(fixture("truncated.plist")));
}

TEST_F(PreferencesFileTest, SpecialFilesAreRefusedUnreadAndKeptAside) {
    for (const auto& special : specialFiles()) {
        SCOPED_TRACE(special.name);
        // A fresh directory for each kind, so no earlier kept-aside file changes the name checked
        // below.
        std::filesystem::remove_all(applicationDirectory());
        std::filesystem::create_directories(applicationDirectory());
        // Each special file is made with the reader's byte limit, and its expected cause may
        // depend on that limit.
        special.make(preferencesFile(), PreferencesFile::kReadRules.maxBytes);
        log.clear();

        const auto preferences = makePreferences();

        EXPECT_EQ(log.lines()[1], "Cannot read " + preferencesFile().string() + ": " +
                                      special.cause(PreferencesFile::kReadRules.maxBytes));
        // symlink_status counts a kept-aside link as present without following it.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(applicationDirectory() / keptAsideName())));
        EXPECT_EQ(toJson(stateOf(*preferences)), toJson(defaults()));
    }
}

// An optional key that is null loads the same as an absent one, and the rest of the file is still
// used.
TEST_F(PreferencesFileTest, OptionalKeysAbsentOrNullLoadAsAbsentAndAreNotSaved) {
    for (const auto* name : {"optional-keys-absent.plist", "optional-keys-null.plist"}) {
        SCOPED_TRACE(name);
        installFixture(name);
        const auto preferences = makePreferences();
        EXPECT_FALSE(preferences->selectedVideoDeviceUID());
        EXPECT_FALSE(preferences->keyCombo());
        EXPECT_EQ(preferences->notificationSoundFilename(), "Chime.ogg") << "the rest of the file is used";

        preferences->save();
        const auto saved = savedJson();
        EXPECT_FALSE(saved.contains("selectedVideoDeviceUID"));
        EXPECT_FALSE(saved.contains("keyCombo"));
    }
}

// The saved file must equal complete.plist exactly, so the known values are kept and every unknown
// key is dropped.
TEST_F(PreferencesFileTest, ExtraKeysAreIgnoredAndGoneAfterSave) {
    installFixture("extra-keys.plist");
    const auto preferences = makePreferences();
    EXPECT_EQ(preferences->notificationColor(), (Color{0.1, 0.2, 0.3, 0.4}));

    preferences->save();

    auto expected = nlohmann::json::parse(readFile(fixture("complete.plist")));
    EXPECT_EQ(savedJson(), expected);
}

// Integers are accepted where doubles are stored, including color channels, key codes and history
// starts.
TEST_F(PreferencesFileTest, WholeNumbersAreReadWhereverNumbersAre) {
    installFixture("whole-numbers.plist");
    const auto preferences = makePreferences();

    EXPECT_EQ(preferences->scheduleInterval(), 2.0);
    EXPECT_EQ(preferences->eyeLevelInPercent(), 1.0);
    EXPECT_EQ(preferences->notificationColor(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(preferences->notificationTransparency(), 0.0);
    EXPECT_EQ(preferences->keyCombo(), (KeyShortcut{96, 0x800100, false}));
    ASSERT_EQ(preferences->history().size(), 1U);
    EXPECT_EQ(preferences->history()[0].state, State::poor);
    EXPECT_EQ(preferences->history()[0].start, 0.0);
}

TEST_F(PreferencesFileTest, StoredScheduleIntervalIsKeptAsItIs) {
    auto json = nlohmann::json::parse(readFile(fixture("complete.plist")));
    // 0 is kept as stored, while OutOfRangeTest shows 0.5, 7 and -1 refused.
    for (const double interval : {0.0, 3.0, 6.0}) {
        json["scheduleInterval"] = interval;
        writeFile(preferencesFile(), json.dump());
        EXPECT_EQ(makePreferences()->scheduleInterval(), interval);
    }
}

TEST_F(PreferencesFileTest, SavedFileIsCompactAndLoadsBackEveryValue) {
    const auto preferences = makePreferences();
    preferences->setScheduleInterval(6);
    preferences->setCorrectPostureTime(7.25);
    preferences->setPoorPostureTime(0.1);
    preferences->setUnknownPostureTime(30);
    // 0.1 + 0.2 is not exactly 0.3, so the round trip below also checks that no precision is lost
    // in writing; the two starts check the same.
    preferences->setEyeLevelInPercent(0.1 + 0.2);
    preferences->setNotificationColor({0.25, 0.5, 0.75, 0.125});
    preferences->setNotificationTransparency(0.8);
    preferences->setPlayNotificationSound(false);
    // Quotes in the name test the escaping of strings.
    preferences->setNotificationSoundFilename("Glass \"2\".wav");
    preferences->setSelectedVideoDeviceUID("usb-046d:0825-video-index0");
    preferences->setKeyCombo(KeyShortcut::doubleTap(KeyShortcut::option));
    preferences->setShowStatusBarItem(false);
    preferences->setShowPreferencesWindowOnStartUp(true);
    preferences->setLaunchAtLogin(true);
    preferences->appendToHistory({State::poor, 786000000.123456789});
    preferences->appendToHistory({State::correct, -1e-300});
    preferences->save();

    const auto text = readFile(preferencesFile());
    // Compact form: no line breaks and no space after a colon.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find("\": "), std::string::npos);
    EXPECT_EQ(entriesOf(applicationDirectory()), std::set<std::string>{"preferences.plist"})
        << "no temporary file is left behind";
    EXPECT_EQ(savedJson()["notificationColor"]["alpha"], 0.125) << "alpha is stored although the overlay ignores it";

    const auto loaded = makePreferences();
    EXPECT_EQ(toJson(stateOf(*loaded)), toJson(stateOf(*preferences)));
}

// Every setter must land in its own key: the saved file must equal complete.plist exactly.
TEST_F(PreferencesFileTest, EachSetterWritesItsOwnKey) {
    const auto preferences = makePreferences();
    preferences->setScheduleInterval(3.0);
    preferences->setCorrectPostureTime(4.5);
    preferences->setPoorPostureTime(1.5);
    preferences->setUnknownPostureTime(12.0);
    preferences->setEyeLevelInPercent(0.62);
    preferences->setNotificationColor({0.1, 0.2, 0.3, 0.4});
    preferences->setNotificationTransparency(0.25);
    preferences->setPlayNotificationSound(false);
    preferences->setNotificationSoundFilename("Chime.ogg");
    preferences->setSelectedVideoDeviceUID("usb-0000:00:14.0-1");
    preferences->setKeyCombo(KeyShortcut{96, 0x100 | 0x800000, false});
    preferences->setShowStatusBarItem(false);
    preferences->setShowPreferencesWindowOnStartUp(true);
    preferences->setLaunchAtLogin(true);
    preferences->setHistory({{State::poor, 786000000.5}, {State::correct, 786000012.0}});
    preferences->save();

    EXPECT_EQ(savedJson(), nlohmann::json::parse(readFile(fixture("complete.plist"))));
}

TEST_F(PreferencesFileTest, FailedWriteLeavesTheOldFileAndLogsOneLine) {
    installFixture("complete.plist");
    const auto old = readFile(preferencesFile());
    const auto preferences = makePreferences();
    // 1000 entries make the file far larger than the child's 100-byte limit.
    preferences->setHistory(std::vector<Posture>(1000, Posture{State::poor, 786000000.5}));
    log.clear();

    // The child may write only 100 bytes into any file (its captured stderr
    // included), so the save stops part way; it reports by exit code.
    const std::vector<std::string> expected{"Cannot write " + preferencesFile().string() + ": File too large"};
    const auto saveWithTinyFileSizeLimit = [&] {
        // Ignoring SIGXFSZ makes the oversized write fail with "File too large" instead of ending
        // the child by the signal.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        preferences->save();
        // _Exit skips destructors and exit handlers in the child; the exit code alone tells the
        // parent whether the log held exactly the one line.
        std::_Exit(log.lines() == expected ? 0 : 1);
    };
    EXPECT_EXIT(saveWithTinyFileSizeLimit(), ::testing::ExitedWithCode(0), "");

    // The parent sees the old bytes and no temporary file.
    EXPECT_EQ(readFile(preferencesFile()), old);
    EXPECT_EQ(entriesOf(applicationDirectory()), std::set<std::string>{"preferences.plist"});
}

TEST_F(PreferencesFileTest, LoadingRemovesTheTemporaryFilesOfAnInterruptedSave) {
    installFixture("complete.plist");
    // Six letters or digits after ".tmp-": a temporary name of this file, so loading removes it.
    writeFile(applicationDirectory() / "preferences.plist.tmp-x1Y2z3", "{\"scheduleInt");
    // "notOurs" has seven characters, so it does not match and is left alone.
    writeFile(applicationDirectory() / "preferences.plist.tmp-notOurs", "kept");

    EXPECT_EQ(makePreferences()->scheduleInterval(), 3.0);

    EXPECT_EQ(entriesOf(applicationDirectory()),
              (std::set<std::string>{"preferences.plist", "preferences.plist.tmp-notOurs"}));
}

// A case name, a JSON pointer into complete.plist, the value stored there and the exact log line
// expected.
struct OutOfRange {
    const char* name;
    nlohmann::json::json_pointer member;
    nlohmann::json stored;
    const char* logged;
};

class OutOfRangeTest : public PreferencesFileTest, public ::testing::WithParamInterface<OutOfRange> {};

TEST_P(OutOfRangeTest, ValueOutsideItsRangeTakesItsDefaultAndTheRestOfTheFileIsKept) {
    auto json = nlohmann::json::parse(readFile(fixture("complete.plist")));
    json[GetParam().member] = GetParam().stored;
    writeFile(preferencesFile(), json.dump());
    auto expected = json;
    // Expected: the same file with only that member set to the default State's value at the same
    // pointer.
    expected[GetParam().member] = toJson(spinewise::State{})[GetParam().member];

    const auto preferences = makePreferences();

    EXPECT_EQ(toJson(stateOf(*preferences)), expected);
    // Exactly two log lines: the path and the range message.
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("Loading preferences from: "), GetParam().logged));
    EXPECT_EQ(entriesOf(applicationDirectory()), std::set<std::string>{"preferences.plist"}) << "nothing kept aside";
}

// Whole numbers are logged with ".0" and 1e300 as "1e+300"; IntervalSeven stores 7, logs 7.0 and
// falls back to 1.0.
INSTANTIATE_TEST_SUITE_P(
    Members, OutOfRangeTest,
    ::testing::Values(OutOfRange{"EyeLevelAbove", "/eyeLevelInPercent"_json_pointer, 1.5,
                                 "The setting eyeLevelInPercent 1.5 is out of range; using 0.5"},
                      OutOfRange{"EyeLevelBelow", "/eyeLevelInPercent"_json_pointer, -0.01,
                                 "The setting eyeLevelInPercent -0.01 is out of range; using 0.5"},
                      OutOfRange{"IntervalSeven", "/scheduleInterval"_json_pointer, 7,
                                 "The setting scheduleInterval 7.0 is out of range; using 1.0"},
                      OutOfRange{"IntervalHalf", "/scheduleInterval"_json_pointer, 0.5,
                                 "The setting scheduleInterval 0.5 is out of range; using 1.0"},
                      OutOfRange{"IntervalNegative", "/scheduleInterval"_json_pointer, -1,
                                 "The setting scheduleInterval -1.0 is out of range; using 1.0"},
                      OutOfRange{"CorrectTimeNegative", "/correctPostureTime"_json_pointer, -5,
                                 "The setting correctPostureTime -5.0 is out of range; using 5.0"},
                      OutOfRange{"PoorTimeNegative", "/poorPostureTime"_json_pointer, -0.5,
                                 "The setting poorPostureTime -0.5 is out of range; using 2.0"},
                      OutOfRange{"UnknownTimeHuge", "/unknownPostureTime"_json_pointer, 1e300,
                                 "The setting unknownPostureTime 1e+300 is out of range; using 10.0"},
                      OutOfRange{"TransparencyAbove", "/notificationTransparency"_json_pointer, 2,
                                 "The setting notificationTransparency 2.0 is out of range; using 0.5"},
                      OutOfRange{"RedAbove", "/notificationColor/red"_json_pointer, 1.2,
                                 "The setting notificationColor.red 1.2 is out of range; using 1.0"},
                      OutOfRange{"AlphaBelow", "/notificationColor/alpha"_json_pointer, -1,
                                 "The setting notificationColor.alpha -1.0 is out of range; using 1.0"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PreferencesFileTest, TextThatIsNotUtf8IsRepairedAndTheRestOfTheFileIsKept) {
    auto text = readFile(fixture("complete.plist"));
    const auto name = text.find("Chime.ogg");
    ASSERT_NE(name, std::string::npos);
    // Replaces the 9 characters of "Chime.ogg" with a name holding bytes that are not valid UTF-8.
    text.replace(name, 9, "Ch\x80me\xE2\x82.ogg");
    writeFile(preferencesFile(), text);

    const auto preferences = makePreferences();

    // Each invalid run becomes U+FFFD, as the expected value shows, instead of the whole file
    // being refused.
    EXPECT_EQ(preferences->notificationSoundFilename(), "Ch\uFFFDme\uFFFD.ogg");
    EXPECT_EQ(preferences->eyeLevelInPercent(), 0.62) << "the other settings are read";
    EXPECT_EQ(preferences->history().size(), 2U);
    EXPECT_EQ(entriesOf(applicationDirectory()), std::set<std::string>{"preferences.plist"}) << "nothing kept aside";
}

TEST_F(PreferencesFileTest, EyeLevelSetterIgnoresValuesThatAreNotAFractionOfTheHeight) {
    const auto preferences = makePreferences();
    preferences->setEyeLevelInPercent(0.25);
    int calls = 0;
    // Observed after the 0.25 set, so calls counts only the changes below.
    const auto token = preferences->observe(PreferenceKey::eyeLevelInPercent, [&] { ++calls; });
    log.clear();

    for (const double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), -0.001, 1.001}) {
        preferences->setEyeLevelInPercent(value);
        EXPECT_EQ(preferences->eyeLevelInPercent(), 0.25) << value;
    }
    // 1.0 is accepted, so both bounds are inclusive; it is the only change the observer sees.
    preferences->setEyeLevelInPercent(1.0);

    EXPECT_EQ(preferences->eyeLevelInPercent(), 1.0);
    EXPECT_EQ(calls, 1);
    EXPECT_THAT(log.lines(), ElementsAre("Ignored the eye level nan: it is not between 0 and 1",
                                         "Ignored the eye level inf: it is not between 0 and 1",
                                         "Ignored the eye level -inf: it is not between 0 and 1",
                                         "Ignored the eye level -0.001: it is not between 0 and 1",
                                         "Ignored the eye level 1.001: it is not between 0 and 1"));
}

// The setters take these values in memory; only saving swaps each one for its default and logs it.
TEST_F(PreferencesFileTest, ValuesThatCannotBeWrittenAreSavedAsTheirDefaultsWithALogLine) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const auto preferences = makePreferences();
    preferences->setScheduleInterval(nan);
    preferences->setCorrectPostureTime(inf);
    preferences->setPoorPostureTime(-inf);
    preferences->setUnknownPostureTime(nan);
    preferences->setNotificationColor({0.25, nan, 0.75, 1.0});
    preferences->setNotificationTransparency(inf);
    preferences->appendToHistory({State::poor, 786000000.5});
    preferences->appendToHistory({State::correct, nan});
    preferences->appendToHistory({State::correct, 786000010.0});
    log.clear();

    preferences->save();

    auto expected = toJson(defaults());
    // Only green is replaced by its default 0.0; the other channels are written as set.
    expected["notificationColor"] = {{"red", 0.25}, {"green", 0.0}, {"blue", 0.75}, {"alpha", 1.0}};
    // The entry whose start is NaN is left out; the others keep their order.
    expected["history"] = {{{"state", "poor"}, {"start", 786000000.5}}, {{"state", "correct"}, {"start", 786000010.0}}};
    EXPECT_EQ(savedJson(), expected);
    EXPECT_THAT(log.lines(), ElementsAre("The setting scheduleInterval nan is out of range; using 1.0",
                                         "The setting correctPostureTime inf is out of range; using 5.0",
                                         "The setting poorPostureTime -inf is out of range; using 2.0",
                                         "The setting unknownPostureTime nan is out of range; using 10.0",
                                         "The setting notificationColor.green nan is out of range; using 0.0",
                                         "The setting notificationTransparency inf is out of range; using 0.5",
                                         "Left out history element 1: its start nan is not a time"));
    EXPECT_TRUE(std::isnan(preferences->scheduleInterval())) << "saving changes nothing in memory";
}

}  // namespace
}  // namespace spinewise::testing

namespace spinewise::testing {
namespace {

// settingsFileText must match nlohmann's compact dump, and stateFromSettingsFileText must read
// both the compact and an indented form the same as stateFromJson over nlohmann::json::parse.
TEST(SettingsFileText, IsTheTreesCompactJsonAndEveryFormReadsAsTheTreeReadsIt) {
    spinewise::State state;
    // The name holds text that looks like a key and a non-ASCII letter, so string contents must
    // not be mistaken for structure.
    state.notificationSoundFilename = "\"history\":[] é";
    const Posture::State kinds[] = {Posture::State::correct, Posture::State::poor, Posture::State::unknown};
    // Extreme starts, such as the smallest subnormal 5e-324 and the largest double, must read back
    // exactly.
    const double starts[] = {1e-7, 0.1, 800'000'000.0, 1e21, -3.5, 5e-324, 1.7976931348623157e308, 0.0, 12345.678};
    for (std::size_t i = 0; i < std::size(starts); ++i)
        state.history.push_back({kinds[i % 3], starts[i], std::nullopt});
    // No indentation, and invalid UTF-8 replaced rather than thrown, as settingsFileText is
    // expected to do.
    const auto tree = toJson(state).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    const auto text = settingsFileText(state);

    EXPECT_EQ(text, tree);
    const auto spaced = toJson(state).dump(1);
    for (const std::string& form : {text, spaced}) {
        const auto read = stateFromSettingsFileText(form);
        EXPECT_EQ(toJson(read), toJson(stateFromJson(nlohmann::json::parse(form))));
        ASSERT_EQ(read.history.size(), std::size(starts));
        for (std::size_t i = 0; i < std::size(starts); ++i) EXPECT_EQ(read.history[i].start, starts[i]) << i;
    }
    auto entryWithAnotherKey = text;
    // 14 is the length of "state":"poor"; an unknown state name must throw PostureDecodingError.
    entryWithAnotherKey.replace(entryWithAnotherKey.find(R"("state":"poor")"), 14, R"("state":"sad")");
    EXPECT_THROW(stateFromSettingsFileText(entryWithAnotherKey), PostureDecodingError);
}

}  // namespace
}  // namespace spinewise::testing
