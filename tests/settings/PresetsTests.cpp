/*
 * Tests Presets, which keeps a list of presets, each with a title and an eye level, in a
 * keyed-archive binary property list file inside the application directory. Each test starts
 * Presets over a fresh temporary data home with recording alerts, a virtual clock and a log
 * recorder. It then checks the list in memory, the entries left in the folder and the logged
 * lines. A marker file separates the first start, which stores three default presets, from later
 * starts. A loading mark and decoding checks decide when a stored file is renamed aside and the
 * list starts empty. Archive tests compare the written bytes with fixture files and with an
 * independent Python reader.
 */
#include "support/SettingsTestSupport.hpp"

#include "foundation/BinaryPlistCheck.hpp"
#include "foundation/KeyedArchive.hpp"
#include "settings/LoadingMark.hpp"
#include "settings/Presets.hpp"
#include "settings/PresetsArchive.hpp"
#include "support/BinaryPlistBuilder.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace spinewise::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Descriptions compare with plain equality and print readably in failure messages, unlike the
// shared pointers themselves.
std::vector<std::string> descriptionsOf(const std::vector<std::shared_ptr<Preset>>& presets) {
    std::vector<std::string> descriptions;
    for (const auto& preset : presets) descriptions.push_back(preset->description());
    return descriptions;
}

// The three presets a first start creates, as description() renders them.
const std::vector<std::string> kFirstRunDescriptions = {
    "Preset(title: 40% baseline, eyeLevelInPercent: 0.4)",
    "Preset(title: 50% baseline, eyeLevelInPercent: 0.5)",
    "Preset(title: 60% baseline, eyeLevelInPercent: 0.6)",
};

/// A presets file written by tests/settings/fixtures/make-presets-fixture.py,
/// or, the "written-" ones, by this program when libplist wrote its files.
std::string fixture(std::string_view name) {
    return readFile(std::filesystem::path(SETTINGS_FIXTURES_DIR) / "presets" / name);
}

class PresetsTest : public ::testing::Test {
protected:
    // Every path derives from the temporary home, so each test has its own folder; Presets
    // receives only dataHome and places its files in the application folder below it.
    std::filesystem::path dataHome() const { return home.path() / "data"; }
    std::filesystem::path applicationDirectory() const { return dataHome() / "com.brightfold.spinewise"; }
    std::filesystem::path presetsFile() const { return applicationDirectory() / "presets.data"; }
    std::filesystem::path marker() const { return applicationDirectory() / ".firstPresetsRun"; }
    std::filesystem::path loadingMark() const { return applicationDirectory() / ".presetsLoading"; }
    /// A later start whose stored file holds the fixture.
    void installFixture(std::string_view name) const {
        writeFile(presetsFile(), fixture(name));
        // An empty marker is enough for the next start to read the stored file instead of writing
        // the first-run presets.
        writeFile(marker(), "");
    }

    // Each call builds a new Presets over the same folder, which acts as a fresh program start;
    // several tests call it more than once.
    std::unique_ptr<Presets> start() {
        return std::make_unique<Presets>(ApplicationDirectory(dataHome(), alerts), clock);
    }

    TemporaryDirectory home;
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
    // The clock does not move, so the timestamp in the name of a renamed file is the same in every
    // test.
    VirtualClock clock{kTestNow};
    LogRecorder log;
};

TEST_F(PresetsTest, FirstStartCreatesTheThreePresetsTheFileAndTheMarker) {
    const auto presets = start();

    EXPECT_EQ(descriptionsOf(presets->presets()), kFirstRunDescriptions);
    EXPECT_EQ(entriesOf(applicationDirectory()), (std::set<std::string>{".firstPresetsRun", "presets.data"}));
    EXPECT_EQ(readFile(marker()), "");
    // The stored file decodes to the same three presets that are held in memory.
    EXPECT_EQ(descriptionsOf(unarchivePresets(readFile(presetsFile()))), kFirstRunDescriptions);
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(PresetsTest, LaterStartsReadWhatTheLastAssignmentStored) {
    // 0.1 + 0.2 comes back as 0.30000000000000004, so the double passes through the file without
    // rounding.
    start()->setPresets({std::make_shared<Preset>("Desk", 0.45), std::make_shared<Preset>("Sofa", 0.1 + 0.2)});
    EXPECT_THAT(descriptionsOf(start()->presets()),
                ElementsAre("Preset(title: Desk, eyeLevelInPercent: 0.45)",
                            "Preset(title: Sofa, eyeLevelInPercent: 0.30000000000000004)"));

    start()->setPresets({});
    // An empty list is stored like any other, and because the marker exists the next start does
    // not fall back to the defaults.
    EXPECT_THAT(start()->presets(), IsEmpty()) << "the first-run presets never come back while the marker exists";
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(PresetsTest, RestartAfterTheFirstKeepsTheThree) {
    start();
    EXPECT_EQ(descriptionsOf(start()->presets()), kFirstRunDescriptions);
}

TEST_F(PresetsTest, RemovingTheMarkerRecreatesTheThreeOverTheStoredList) {
    start()->setPresets({std::make_shared<Preset>("Desk", 0.45)});
    // Without the marker the next start is a first start again and overwrites the stored Desk
    // list; the second start finds the recreated marker and reads the three back from the file.
    std::filesystem::remove(marker());

    EXPECT_EQ(descriptionsOf(start()->presets()), kFirstRunDescriptions);
    EXPECT_EQ(descriptionsOf(start()->presets()), kFirstRunDescriptions);
    EXPECT_TRUE(std::filesystem::exists(marker()));
}

TEST_F(PresetsTest, MissingFileWithTheMarkerGivesAnEmptyListQuietly) {
    writeFile(marker(), "");

    EXPECT_THAT(start()->presets(), IsEmpty());
    EXPECT_THAT(log.lines(), IsEmpty());
    // With the marker present but no file, starting writes nothing, so the folder still holds only
    // the marker.
    EXPECT_EQ(entriesOf(applicationDirectory()), std::set<std::string>{".firstPresetsRun"});
}

TEST_F(PresetsTest, EveryAssignmentSavesEvenAnUnchangedList) {
    const auto presets = start();
    std::filesystem::remove(presetsFile());

    // The file was deleted and the same list is assigned again; setPresets saves without comparing
    // with the current list, so the file reappears.
    presets->setPresets(presets->presets());

    EXPECT_EQ(descriptionsOf(unarchivePresets(readFile(presetsFile()))), kFirstRunDescriptions);
}

TEST_F(PresetsTest, FailedSaveIsLoggedAndKeepsTheListInMemory) {
    const auto presets = start();
    std::filesystem::remove(presetsFile());
    // A folder standing at the file's path makes the next save fail.
    std::filesystem::create_directories(presetsFile() / "in-the-way");

    presets->setPresets({std::make_shared<Preset>("Desk", 0.45)});

    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("Cannot write " + presetsFile().string())));
    // The failed save does not roll back the assignment in memory.
    EXPECT_THAT(descriptionsOf(presets->presets()), ElementsAre("Preset(title: Desk, eyeLevelInPercent: 0.45)"));
}

TEST_F(PresetsTest, ReadsAFileWrittenByAnotherWriter) {
    // installFixture also writes the marker, so this start reads the fixture instead of creating
    // defaults.
    installFixture("presets.data");

    EXPECT_THAT(descriptionsOf(start()->presets()),
                ElementsAre("Preset(title: Desk, eyeLevelInPercent: 0.45)",
                            "Preset(title: Café table ☕, eyeLevelInPercent: 0.6180339887498949)",
                            "Preset(title: Sofa, eyeLevelInPercent: 1.0)"));
    EXPECT_THAT(log.lines(), IsEmpty());
}

// One unreadable file: name becomes the test name, bytes the file content, and cause the expected
// text after "Cannot decode <path>: ".
struct UnreadablePresets {
    const char* name;
    std::string bytes;
    const char* cause;
};

class UnreadablePresetsTest : public PresetsTest, public ::testing::WithParamInterface<UnreadablePresets> {};

TEST_P(UnreadablePresetsTest, FileIsKeptAsideAndTheListStartsEmpty) {
    writeFile(presetsFile(), GetParam().bytes);
    writeFile(marker(), "");
    // The kept name is the presets file name plus ".unreadable-" and a timestamp taken from the
    // clock.
    const auto kept = applicationDirectory() / "presets.data.unreadable-20261211T081500Z";

    const auto presets = start();

    EXPECT_THAT(presets->presets(), IsEmpty());
    // Exactly two lines, in this order: first the decoding error, then the rename.
    EXPECT_THAT(log.lines(), ElementsAre("Cannot decode " + presetsFile().string() + ": " + GetParam().cause,
                                         "Kept the unreadable presets file as " + kept.string()));
    // The renamed file holds the original bytes unchanged.
    EXPECT_EQ(readFile(kept), GetParam().bytes);

    presets->setPresets({std::make_shared<Preset>("Desk", 0.45)});
    // Saving writes a new presets.data and leaves the renamed file as it was.
    EXPECT_EQ(readFile(kept), GetParam().bytes) << "saving leaves the kept file alone";
}

// Each case names the test through the lambda at the end; the Truncated case keeps only the first
// 200 bytes of a valid file, which cuts off the trailer the decoder checks first.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadablePresetsTest,
    ::testing::Values(
        UnreadablePresets{"NotAnArchive", "title=Desk", "not a binary property list"},
        UnreadablePresets{"Truncated", fixture("presets.data").substr(0, 200),
                          "damaged binary property list: the trailer's offset or reference size is not 1 to 8 bytes"},
        UnreadablePresets{"WrongRoot", fixture("wrong-root.data"), "the root object is a NSDictionary, not an array"},
        UnreadablePresets{"MissingTitle", fixture("missing-title.data"), "preset 1: \"title\" is missing"},
        UnreadablePresets{"TitleNumber", fixture("title-number.data"), "preset 0: \"title\" is not a string"},
        UnreadablePresets{"EyeLevelString", fixture("eye-level-string.data"),
                          "preset 0: \"eyeLevelInPercent\" is not a number"},
        UnreadablePresets{"ForeignClass", fixture("foreign-class.data"),
                          "element 0 is a Other.Thing, not a Spinewise.Preset"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

/// `bytes` with `from`, found once, replaced by `to` of the same length.
std::string replacedOnce(std::string bytes, std::string_view from, std::string_view to) {
    // find equal to rfind means the text occurs at most once, so the replacement cannot land on a
    // different occurrence than intended.
    EXPECT_EQ(bytes.find(from), bytes.rfind(from));
    // Equal lengths keep every offset in the archive's offset table pointing at the same objects,
    // so only the bytes of one string change.
    return bytes.replace(bytes.find(from), from.size(), to);
}

/// One preset with these fields; non-ASCII text is stored as UTF-16.
std::string presetArchive(std::map<std::string, ArchivedValue, std::less<>> fields) {
    // An archive holding a single object whose class chain is Spinewise.Preset, then NSObject.
    return encodeKeyedArchive({{.classes = {"Spinewise.Preset", "NSObject"}, .fields = std::move(fields)}});
}

// A string holding one zero byte, built from a count because a string literal ends at its first
// zero byte; the UTF-16 cases replace the zero high byte and the low byte of ü or ö with two zero
// bytes, which keeps the length and yields a U+0000 code unit.
const std::string kNul(1, '\0');

// Files that stopped the program at every start before they were checked:
// U+0000 in UTF-16 failed an assertion in libplist (in ASCII it cut the text
// short), the nesting overflowed the stack, and the doubled arrays (134 and
// 150 bytes) expanded to gigabytes.
INSTANTIATE_TEST_SUITE_P(
    HostileFiles, UnreadablePresetsTest,
    ::testing::Values(UnreadablePresets{"NulInAnAsciiTitle",
                                        replacedOnce(presetArchive({{"title", "Desk"}, {"eyeLevelInPercent", 0.45}}),
                                                     "Desk", "De" + kNul + "k"),
                                        "damaged binary property list: object 25 is a string with U+0000"},
                      UnreadablePresets{"NulInAUtf16Title",
                                        replacedOnce(presetArchive({{"title", "Tür"}, {"eyeLevelInPercent", 0.45}}),
                                                     kNul + "\xFC", kNul + kNul),
                                        "damaged binary property list: object 25 is a string with U+0000"},
                      UnreadablePresets{
                          "NulInAUtf16Key",
                          replacedOnce(presetArchive({{"title", "Desk"}, {"eyeLevelInPercent", 0.45}, {"nöte", "x"}}),
                                       kNul + "\xF6", kNul + kNul),
                          "damaged binary property list: object 21 is a string with U+0000"},
                      UnreadablePresets{"HundredThousandNestedArrays", nestedArrays(100'000),
                                        "damaged binary property list: containers are nested deeper than 64"},
                      UnreadablePresets{"DoubledArrays134Bytes", doubledArrays(24),
                                        "damaged binary property list: expands to more than 536 objects"},
                      UnreadablePresets{"DoubledArrays150Bytes", doubledArrays(28),
                                        "damaged binary property list: expands to more than 600 objects"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A loading mark that is left over means the previous load never finished; the next start renames
// the stored file aside without reading it and starts with an empty list.
TEST_F(PresetsTest, AFileWhoseReadingStoppedTheProgramIsKeptAsideUnread) {
    start()->setPresets({std::make_shared<Preset>("Desk", 0.45)});
    const auto stored = readFile(presetsFile());
    // An existing mark is what a run that stopped during loading leaves behind.
    writeFile(loadingMark(), "");
    const auto kept = applicationDirectory() / "presets.data.unreadable-20261211T081500Z";

    EXPECT_THAT(start()->presets(), IsEmpty());

    EXPECT_THAT(log.lines(), ElementsAre("Reading " + presetsFile().string() + " stopped the program last time",
                                         "Kept the unreadable presets file as " + kept.string()));
    EXPECT_EQ(readFile(kept), stored);
    // The mark is gone as well, and presets.data exists only under its kept name.
    EXPECT_EQ(entriesOf(applicationDirectory()),
              (std::set<std::string>{".firstPresetsRun", "presets.data.unreadable-20261211T081500Z"}));
}

TEST_F(PresetsTest, TheLoadingMarkOutlivesOnlyALoadThatStopsTheProgram) {
    start()->setPresets({std::make_shared<Preset>("Desk", 0.45)});
    EXPECT_THAT(start()->presets(), ::testing::SizeIs(1));
    writeFile(presetsFile(), "damaged");
    EXPECT_THAT(start()->presets(), IsEmpty());
    // The mark is removed both after a normal load and after refusing a damaged file.
    EXPECT_FALSE(std::filesystem::exists(loadingMark())) << "neither a load nor a refusal leaves the mark";

    // EXPECT_DEATH runs this block in a child process, which aborts before the LoadingMark
    // destructor runs, so the file survives for isLeftOver to find in the parent.
    EXPECT_DEATH(
        {
            const LoadingMark mark(loadingMark());
            std::abort();
        },
        "");
    EXPECT_TRUE(LoadingMark::isLeftOver(loadingMark()));
}

TEST(PresetsArchive, TwentyThousandPresetsStayWithinTheReadersBounds) {
    std::vector<std::shared_ptr<Preset>> many;
    for (int index = 0; index < 20'000; ++index)
        many.push_back(std::make_shared<Preset>("Preset " + std::to_string(index), index / 20'000.0));

    const auto read = unarchivePresets(archivePresets(many));

    ASSERT_EQ(read.size(), many.size());
    // The last preset is compared because it is the one written last, at the highest object
    // numbers.
    EXPECT_EQ(read.back()->description(), many.back()->description());
}

std::vector<std::shared_ptr<Preset>> presetList(const std::vector<std::pair<std::string, double>>& fields) {
    std::vector<std::shared_ptr<Preset>> presets;
    for (const auto& [title, eyeLevel] : fields) presets.push_back(std::make_shared<Preset>(title, eyeLevel));
    return presets;
}

// Byte-for-byte equality with files this program wrote through libplist, so a file is identical
// whichever writer produced it.
TEST(PresetsArchive, TheSameListsGiveTheBytesLibplistWrote) {
    EXPECT_EQ(archivePresets(presetList({{"40% baseline", 0.4}, {"50% baseline", 0.5}, {"60% baseline", 0.6}})),
              fixture("written-first-run.data"));
    // Repeated titles and eye levels, text beyond ASCII and the BMP, a title
    // that is also a key or a class name, float-exact and inexact numbers.
    EXPECT_EQ(archivePresets(presetList({{"Schreibtisch am Fenster", 0.45},
                                         {"Café ☕ 漢字 𝄞", 0.5},
                                         {"title", 0.45},
                                         {"Schreibtisch am Fenster", 1.0},
                                         {"", 0.0},
                                         {"NSObject", 0.30000000000000004}})),
              fixture("written-mixed.data"));
}

TEST_F(PresetsTest, SpecialFilesAreRefusedUnreadAndKeptAside) {
    // specialFiles gives entries that are not regular files; make and cause both take the size
    // limit, so the created entry and the expected message use the same size.
    for (const auto& special : specialFiles()) {
        SCOPED_TRACE(special.name);
        // A fresh folder for every entry, because each one is kept aside under the same
        // timestamped name.
        std::filesystem::remove_all(applicationDirectory());
        std::filesystem::create_directories(applicationDirectory());
        special.make(presetsFile(), kMaxBinaryPlistBytes);
        writeFile(marker(), "");
        log.clear();

        EXPECT_THAT(start()->presets(), IsEmpty());

        EXPECT_THAT(log.lines(),
                    ElementsAre("Cannot read " + presetsFile().string() + ": " + special.cause(kMaxBinaryPlistBytes),
                                HasSubstr("Kept the unreadable presets file as ")));
        // symlink_status looks at the kept entry itself, so a kept link counts even when its
        // target does not exist.
        EXPECT_TRUE(std::filesystem::exists(
            std::filesystem::symlink_status(applicationDirectory() / "presets.data.unreadable-20261211T081500Z")));
    }
}

/// An archive of presets; each '#' in a title becomes the byte 0x80, which
/// no valid UTF-8 text holds where it stands.
std::string archiveWithRawTitles(const std::vector<std::pair<std::string, double>>& presets) {
    // The titles are encoded with '#' so the encoder sees plain ASCII; each '#' is then patched to
    // one byte of the same length, which leaves every offset in the archive valid.
    std::vector<ArchivedObject> objects;
    for (const auto& [title, level] : presets)
        objects.push_back(
            {.classes = {"Spinewise.Preset", "NSObject"}, .fields = {{"title", title}, {"eyeLevelInPercent", level}}});
    auto bytes = encodeKeyedArchive(objects);
    for (const auto& [title, level] : presets) {
        // Only the first occurrence of each title is patched.
        const auto at = bytes.find(title);
        std::replace(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + title.size()), '#', '\x80');
    }
    return bytes;
}

TEST_F(PresetsTest, EyeLevelsThatAreNotAFractionOfTheHeightAreSkippedOneLogLineEach) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    writeFile(
        presetsFile(),
        archiveWithRawTitles(
            {{"Low", 0.0}, {"NaN", nan}, {"Up", inf}, {"Down", -inf}, {"Below", -0.1}, {"Above", 1.5}, {"High", 1.0}}));
    writeFile(marker(), "");

    const auto presets = start();

    EXPECT_THAT(descriptionsOf(presets->presets()), ElementsAre("Preset(title: Low, eyeLevelInPercent: 0.0)",
                                                                "Preset(title: High, eyeLevelInPercent: 1.0)"));
    // One line per skipped preset; the numbers are positions in the stored list, counting the
    // skipped ones, and valid neighbours such as 0.0 and 1.0 are kept.
    EXPECT_THAT(log.lines(), ElementsAre("Skipped preset 1 \"NaN\": the eye level nan is not between 0 and 1",
                                         "Skipped preset 2 \"Up\": the eye level inf is not between 0 and 1",
                                         "Skipped preset 3 \"Down\": the eye level -inf is not between 0 and 1",
                                         "Skipped preset 4 \"Below\": the eye level -0.1 is not between 0 and 1",
                                         "Skipped preset 5 \"Above\": the eye level 1.5 is not between 0 and 1"));
}

TEST_F(PresetsTest, TitlesThatAreNotUtf8AreRepairedAndSurviveTheNextSave) {
    writeFile(presetsFile(), archiveWithRawTitles({{"D#sk", 0.45}, {"##", 0.5}, {"Sofa", 0.6}}));
    writeFile(marker(), "");
    // Each invalid byte becomes one U+FFFD, so "##" turns into two replacement characters.
    const std::vector<std::string> repaired = {"Preset(title: D\uFFFDsk, eyeLevelInPercent: 0.45)",
                                               "Preset(title: \uFFFD\uFFFD, eyeLevelInPercent: 0.5)",
                                               "Preset(title: Sofa, eyeLevelInPercent: 0.6)"};

    const auto presets = start();
    EXPECT_EQ(descriptionsOf(presets->presets()), repaired);

    // The save stores the repaired UTF-8 text, so the next start reads the same titles; the repair
    // itself writes no log line.
    presets->save();
    EXPECT_EQ(descriptionsOf(start()->presets()), repaired);
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(PresetsTest, FirstStartWhoseSaveFailsLeavesNoMarkerSoTheNextStartTriesAgain) {
    std::filesystem::create_directories(presetsFile() / "in-the-way");

    EXPECT_EQ(descriptionsOf(start()->presets()), kFirstRunDescriptions);
    // A first start whose save fails leaves no marker, so the next start is a first start again
    // instead of reading a file that was never written.
    EXPECT_FALSE(std::filesystem::exists(marker()));

    std::filesystem::remove_all(presetsFile());
    EXPECT_EQ(descriptionsOf(start()->presets()), kFirstRunDescriptions);
    // Once the obstacle is gone, the save succeeds and writes the marker, and the third start
    // reads the three back from the file.
    EXPECT_TRUE(std::filesystem::exists(marker()));
    EXPECT_EQ(descriptionsOf(start()->presets()), kFirstRunDescriptions);
}

// Start removes only regular files named presets.data.tmp- plus exactly six letters or digits; the
// kept names differ by length, an underscore, a suffix or a prefix.
TEST_F(PresetsTest, StartRemovesOnlyOurOwnStaleTemporaryFiles) {
    start();
    const auto folder = applicationDirectory();
    // Both match the pattern: six mixed letters and digits, and six digits.
    for (const auto* stale : {"presets.data.tmp-Ab12Cd", "presets.data.tmp-000000"}) writeFile(folder / stale, "half");
    const std::set<std::string> kept = {"presets.data.tmp-Ab12C",  "presets.data.tmp-Ab12Cde",
                                        "presets.data.tmp-Ab_2Cd", "presets.data.tmp-Ab12Cd.bak",
                                        "other.data.tmp-Ab12Cd",   "xpresets.data.tmp-Ab12Cd"};
    for (const auto& name : kept) writeFile(folder / name, "not ours");
    std::filesystem::create_directory(folder / "presets.data.tmp-Folder");
    // A link and a folder with names that match the pattern are left in place, since neither is a
    // regular file.
    std::filesystem::create_symlink(folder / "presets.data", folder / "presets.data.tmp-Linked");

    start();

    auto expected = kept;
    expected.insert({".firstPresetsRun", "presets.data", "presets.data.tmp-Folder", "presets.data.tmp-Linked"});
    EXPECT_EQ(entriesOf(folder), expected);
    // presets.data, the target of the kept link, still decodes to the defaults.
    EXPECT_EQ(descriptionsOf(unarchivePresets(readFile(folder / "presets.data"))), kFirstRunDescriptions);
}

TEST_F(PresetsTest, OnlyTheFirstFailedSaveOfARunIsShownToTheUser) {
    const auto presets = start();
    std::filesystem::remove(presetsFile());
    std::filesystem::create_directories(presetsFile() / "in-the-way");

    presets->setPresets({std::make_shared<Preset>("Desk", 0.45)});
    presets->setPresets({});

    // Only one alert for two failed saves in the same run, while the log gets one line for each
    // failure.
    EXPECT_THAT(alerts->texts, ElementsAre(HasSubstr("Cannot write " + presetsFile().string())));
    EXPECT_EQ(log.lines().size(), 2U) << "every failure is logged";
}

TEST_F(PresetsTest, SymbolicLinkLoopAsDataFolderDisablesSavingWithOneAlert) {
    // A link pointing to itself cannot be resolved as a folder; ApplicationDirectory then disables
    // saving and raises a single alert, while Presets keeps the list in memory.
    std::filesystem::create_symlink(home.path() / "loop", home.path() / "loop");
    const ApplicationDirectory directory(home.path() / "loop", alerts);

    Presets presets(directory, clock);
    presets.setPresets({std::make_shared<Preset>("Desk", 0.45)});

    EXPECT_TRUE(directory.savingDisabled());
    EXPECT_EQ(alerts->texts.size(), 1U);
    EXPECT_THAT(presets.presets(), ::testing::SizeIs(1));
}

TEST_F(PresetsTest, WithoutAnApplicationDirectoryTheProgramStops) {
    // With no application directory at all, constructing Presets stops the program with this
    // message.
    EXPECT_DEATH(Presets(ApplicationDirectory(std::nullopt, alerts), clock),
                 "Fatal error: applicationDirectory == nil");
}

/// Runs python3 on `script` with `argument`; nothing when python3 cannot run.
std::optional<std::string> runPython(const std::string& script, const std::filesystem::path& argument) {
    // Runs an empty program as a probe; a nonzero status yields nothing, and the caller skips the
    // test.
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) return std::nullopt;
    // The script and the argument sit in single quotes, so the script must contain none; it uses
    // double quotes throughout.
    const auto command = "python3 -c '" + script + "' '" + argument.string() + "'";
    // The unique_ptr with pclose closes the pipe and reaps the child on every return path.
    std::unique_ptr<FILE, decltype(&::pclose)> pipe(::popen(command.c_str(), "r"), &::pclose);
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[4096];
    while (const auto count = std::fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, count);
    return output;
}

TEST_F(PresetsTest, PythonPlistlibReadsTheWrittenArchive) {
    start()->setPresets({std::make_shared<Preset>("Café", 0.45), std::make_shared<Preset>("Sofa", 1.0)});
    // Resolves every UID as an independent reader and prints what it found as JSON.
    const std::string script = R"(
import json, plistlib, sys
archive = plistlib.load(open(sys.argv[1], "rb"))
objects = archive["$objects"]
at = lambda uid: objects[uid.data]
root = at(archive["$top"]["root"])
def described(uid):
    element = at(uid)
    fields = {key: at(value) for key, value in element.items() if key != "$class"}
    return {"class": at(element["$class"]), "fields": fields}
print(json.dumps({"archiver": archive["$archiver"], "version": archive["$version"], "null": objects[0],
                  "rootClass": at(root["$class"]), "elements": [described(uid) for uid in root["NS.objects"]]}))
)";
    const auto output = runPython(script, presetsFile());
    if (!output) GTEST_SKIP() << "python3 is not available";

    // Both elements must name the same class dictionary.
    const auto presetClass =
        nlohmann::json{{"$classname", "Spinewise.Preset"}, {"$classes", {"Spinewise.Preset", "NSObject"}}};
    // The archive header, the "$null" placeholder at object 0, the NSArray root and each preset's
    // fields must all resolve through UIDs exactly as this reader follows them.
    EXPECT_EQ(nlohmann::json::parse(*output),
              (nlohmann::json{
                  {"archiver", "NSKeyedArchiver"},
                  {"version", 100000},
                  {"null", "$null"},
                  {"rootClass", {{"$classname", "NSArray"}, {"$classes", {"NSArray", "NSObject"}}}},
                  {"elements",
                   {{{"class", presetClass}, {"fields", {{"title", "Café"}, {"eyeLevelInPercent", 0.45}}}},
                    {{"class", presetClass}, {"fields", {{"title", "Sofa"}, {"eyeLevelInPercent", 1.0}}}}}},
              }));
}

TEST(Preset, DescriptionUsesTheShortestDecimalThatReadsBack) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.5, "0.5"}, {0.1 + 0.2, "0.30000000000000004"}, {1.0, "1.0"}, {0.0, "0.0"}, {1e-7, "1e-07"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Preset("50% baseline", value).description(),
                  "Preset(title: 50% baseline, eyeLevelInPercent: " + text + ")");
}

TEST(Preset, FieldChangesAreObservable) {
    Preset preset("Desk", 0.45);
    std::vector<std::string> changed;
    // Each token keeps its observer registered for one key only.
    const auto titleToken = preset.observe(PresetKey::title, [&] { changed.push_back(preset.title()); });
    const auto levelToken = preset.observe(PresetKey::eyeLevelInPercent,
                                           [&] { changed.push_back(std::to_string(preset.eyeLevelInPercent())); });

    preset.setTitle("Standing desk");
    preset.setEyeLevelInPercent(0.7);

    // std::to_string prints six decimals, hence "0.700000".
    EXPECT_THAT(changed, ElementsAre("Standing desk", "0.700000"));
}

}  // namespace
}  // namespace spinewise::testing
