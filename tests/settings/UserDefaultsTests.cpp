/*
 * Tests the base64 codec and the JSON file of user defaults: entries of raw bytes, numbers, text
 * and JSON values read back beside each other, and anything stored in another form reads as
 * absent. Damaged, too deeply nested or otherwise unusable files are refused; unusable ones are
 * moved aside with a logged reason, and the next write starts afresh. The alert style, the
 * calibrated face and the preferences' sound bookmark are checked as they are read through the
 * same file. Each fixture gets a temporary home, so the file starts out missing.
 */
#include "support/SettingsTestSupport.hpp"

#include "settings/AlertStyle.hpp"
#include "settings/Base64.hpp"
#include "settings/BoundedJson.hpp"
#include "settings/CalibratedFace.hpp"
#include "settings/UserDefaults.hpp"

#include <limits>
#include <stdexcept>

namespace spinewise::testing {
namespace {

using namespace std::string_view_literals;

// Copies each char, embedded zero bytes included, since a string_view carries its length.
std::vector<std::byte> bytesOf(std::string_view text) {
    std::vector<std::byte> bytes;
    for (const char c : text) bytes.push_back(static_cast<std::byte>(c));
    return bytes;
}

TEST(Base64, EncodesAndDecodesTheStandardTestVectors) {
    // Each pair is checked both ways, and padding follows the length modulo 3: one leftover byte
    // gives "==" ("f" to "Zg=="), two give "=" ("fo" to "Zm8="), none gives no padding ("foo" to
    // "Zm9v").
    const std::vector<std::pair<std::string_view, std::string_view>> vectors{
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\x00"sv, "//4A"},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(encoded);
        EXPECT_EQ(encodeBase64(bytesOf(plain)), encoded);
        EXPECT_EQ(decodeBase64(encoded), bytesOf(plain));
    }
}

TEST(Base64, RejectsWhatIsNotPaddedStandardBase64) {
    // Covers missing or short padding, padding alone or in the middle, two padded groups joined,
    // characters outside the standard alphabet including the URL-safe pair, and a space.
    for (const auto* text : {"Zg", "Zg=", "Z===", "====", "Zm9v!A==", "Zm-_", "Z=g=", "Zg==Zg==", "Zm9 v"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(decodeBase64(text));
    }
}

class UserDefaultsTest : public ::testing::Test {
protected:
    TemporaryDirectory home;
    // Initialised from home and then used by defaults, so these three members must keep this
    // order; neither the file nor its folders exist at first.
    std::filesystem::path file = home.path() / "config" / "com.brightfold.spinewise" / "user-defaults.json";
    UserDefaults defaults{file};
};

TEST_F(UserDefaultsTest, LivesInTheProgramsConfigFolder) {
    EXPECT_EQ(UserDefaults::inConfigHome("/home/u/.config").file(),
              "/home/u/.config/com.brightfold.spinewise/user-defaults.json");
}

TEST_F(UserDefaultsTest, OpeningTheProgramsDefaultsRemovesTheTemporaryFilesOfAnInterruptedSave) {
    defaults.setData("bookmark", bytesOf("kept"));
    // A leftover temporary file beside the real one, holding cut-off JSON, stands for a save that
    // stopped halfway.
    writeFile(file.string() + ".tmp-q1W2e3", "{\"book");

    // Opening through inConfigHome clears the leftover, while the real file and its entry survive.
    const auto opened = UserDefaults::inConfigHome(home.path() / "config");

    EXPECT_EQ(entriesOf(file.parent_path()), std::set<std::string>{"user-defaults.json"});
    EXPECT_EQ(opened.data("bookmark"), bytesOf("kept"));
}

TEST_F(UserDefaultsTest, StoredBytesReadBackExactlyAndOtherEntriesStay) {
    EXPECT_FALSE(defaults.data("bookmark")) << "no file yet";

    std::vector<std::byte> every;
    // Together with the empty, one-byte and two-byte values, the 256 bytes give lengths with none,
    // one and two bytes left over after groups of three.
    for (int value = 0; value < 256; ++value) every.push_back(static_cast<std::byte>(value));
    defaults.setData("other", bytesOf("kept"));
    for (const auto& bytes : {every, std::vector<std::byte>{}, bytesOf("a"), bytesOf("ab")}) {
        defaults.setData("bookmark", bytes);
        EXPECT_EQ(defaults.data("bookmark"), bytes);
    }
    EXPECT_EQ(defaults.data("other"), bytesOf("kept"));
    EXPECT_FALSE(defaults.data("missing"));
    // No temporary file is left behind after the writes.
    EXPECT_EQ(entriesOf(file.parent_path()), std::set<std::string>{"user-defaults.json"});
    // On disk, an entry of bytes is an object whose single member is base64.
    EXPECT_EQ(nlohmann::json::parse(readFile(file))["other"], (nlohmann::json{{"base64", "a2VwdA=="}}));
}

TEST_F(UserDefaultsTest, RemovingAnEntryKeepsTheOthersAndCreatesNoFile) {
    // Removing from a file that does not exist yet must not create one.
    defaults.removeValue("gone");
    EXPECT_FALSE(std::filesystem::exists(file));

    defaults.setData("gone", bytesOf("a"));
    defaults.setData("kept", bytesOf("b"));
    defaults.removeValue("gone");
    defaults.removeValue("never there");

    EXPECT_FALSE(defaults.data("gone"));
    EXPECT_EQ(defaults.data("kept"), bytesOf("b"));
}

TEST_F(UserDefaultsTest, ValuesThatAreNotRawBytesReadAsAbsent) {
    // Only a top-level object whose entry is an object with exactly the member base64, holding
    // padded text, reads as bytes; each case rewrites the file and the same defaults reads it
    // again, so reading follows the file and not an earlier reading.
    for (const auto* text : {
             R"({"k": "AAE="})",
             R"({"k": 5})",
             R"({"k": null})",
             R"({"k": [0, 1]})",
             R"({"k": {"base64": 5}})",
             R"({"k": {"base64": "AAE"}})",
             R"({"k": {"base64": "AAE=", "more": 1}})",
             R"({"k": {"bytes": "AAE="}})",
             R"([{"k": {"base64": "AAE="}}])",
             R"({"k": {"base64": "AAE=")",
         }) {
        SCOPED_TRACE(text);
        writeFile(file, text);
        EXPECT_FALSE(defaults.data("k"));
    }
}

TEST_F(UserDefaultsTest, NumbersReadBackBesideOtherEntriesAndOnlyFiniteNumbersReadAsNumbers) {
    defaults.setData("bookmark", bytesOf("kept"));
    // 800'001'800.25 needs 32 significant bits, within a double's 53, so it comes back exactly and
    // EXPECT_EQ may compare it.
    for (const double value : {800'001'800.25, 0.0, -1.5}) {
        defaults.setNumber("end", value);
        EXPECT_EQ(defaults.number("end"), value);
    }
    EXPECT_EQ(defaults.data("bookmark"), bytesOf("kept"));
    EXPECT_FALSE(defaults.number("bookmark")) << "raw bytes are not a number";
    EXPECT_FALSE(defaults.data("end")) << "a number is not raw bytes";
    // A rejected infinity leaves the earlier -1.5 in place.
    EXPECT_THROW(defaults.setNumber("end", std::numeric_limits<double>::infinity()), std::invalid_argument);
    EXPECT_EQ(defaults.number("end"), -1.5);

    for (const auto* text :
         {R"({"k": "5"})", R"({"k": true})", R"({"k": null})", R"({"k": [5]})", R"({"k": 1e999})", R"([5])"}) {
        SCOPED_TRACE(text);
        writeFile(file, text);
        EXPECT_FALSE(defaults.number("k"));
    }
    writeFile(file, R"({"k": 7})");
    EXPECT_EQ(defaults.number("k"), 7.0) << "an integer is a number";
}

TEST_F(UserDefaultsTest, TextIsAJsonStringBesideTheBytesAndNothingElseReadsAsText) {
    EXPECT_FALSE(defaults.string("style")) << "no file yet";
    defaults.setData("bookmark", bytesOf("kept"));
    // The third value has non-ASCII letters and quotes, which must survive JSON escaping
    // unchanged.
    for (const auto* text : {"edgeGlow", "", "\u00e9t\u00e9 \"quoted\""}) {
        defaults.setString("style", text);
        EXPECT_EQ(defaults.string("style"), text);
    }
    EXPECT_EQ(defaults.data("bookmark"), bytesOf("kept"));
    EXPECT_FALSE(defaults.string("bookmark")) << "bytes are not text";
    EXPECT_EQ(nlohmann::json::parse(readFile(file))["style"], "\u00e9t\u00e9 \"quoted\"");

    for (const auto* stored : {R"({"k": 5})", R"({"k": null})", R"({"k": ["a"]})", R"({"k": "a")"}) {
        SCOPED_TRACE(stored);
        writeFile(file, stored);
        EXPECT_FALSE(defaults.string("k"));
    }
}

TEST_F(UserDefaultsTest, TheAlertStyleIsStoredByNameAndAnythingElseMeansCoveringTheScreen) {
    EXPECT_EQ(storedAlertStyle(defaults), AlertStyle::coverScreen) << "nothing stored";
    // Every style round-trips; the style stored last is soundOnly, which the next check reads
    // through the plain string entry.
    for (const AlertStyle style : kAlertStyles) {
        storeAlertStyle(defaults, style);
        EXPECT_EQ(storedAlertStyle(defaults), style);
    }
    EXPECT_EQ(defaults.string(kAlertStyleKey), "soundOnly");

    // Names are matched exactly: other case, unknown names, empty text, a number, a bytes object
    // and a truncated file all fall back to coverScreen.
    const std::vector<std::pair<std::string, AlertStyle>> stored{
        {R"({"alertStyle": "edgeGlow"})", AlertStyle::edgeGlow},
        {R"({"alertStyle": "desktopNotification"})", AlertStyle::desktopNotification},
        {R"({"alertStyle": "EdgeGlow"})", AlertStyle::coverScreen},
        {R"({"alertStyle": "blur"})", AlertStyle::coverScreen},
        {R"({"alertStyle": ""})", AlertStyle::coverScreen},
        {R"({"alertStyle": 1})", AlertStyle::coverScreen},
        {R"({"alertStyle": {"base64": "ZWRnZUdsb3c="}})", AlertStyle::coverScreen},
        {R"({"alertStyle": "edgeGlow")", AlertStyle::coverScreen},
    };
    for (const auto& [text, style] : stored) {
        SCOPED_TRACE(text);
        writeFile(file, text);
        EXPECT_EQ(storedAlertStyle(defaults), style);
    }
}

TEST_F(UserDefaultsTest, WritingOverADamagedFileStartsAfresh) {
    // Text that is not JSON at all is replaced by a fresh object holding only the new entry.
    writeFile(file, "not json");
    defaults.setData("k", bytesOf("x"));
    EXPECT_EQ(defaults.data("k"), bytesOf("x"));
}

/// A defaults file whose entry "deep" holds arrays nested `levels` deep, inside the top object.
std::string nestedEntry(std::size_t levels) {
    // The total depth is levels plus one for the top object; nestedEntry(2) is {"deep":[[]]}.
    return R"({"deep":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
}

TEST_F(UserDefaultsTest, NestingBeyondSixtyFourLevelsIsRefusedAndWrittenOver) {
    // kMaxJsonDepth - 1 arrays plus the top object reach exactly kMaxJsonDepth levels, which is
    // accepted, so writing another key keeps "deep".
    writeFile(file, nestedEntry(kMaxJsonDepth - 1));
    defaults.setData("k", bytesOf("x"));
    EXPECT_TRUE(nlohmann::json::parse(readFile(file)).contains("deep")) << "64 levels with the top object are kept";

    // 100,000 levels overflowed the stack when the next value was written.
    for (const std::size_t levels : {kMaxJsonDepth, std::size_t{100'000}}) {
        // One level past the limit, and a depth far beyond it, both read as absent and are dropped
        // by the next write, which starts from an empty object.
        writeFile(file, nestedEntry(levels));
        EXPECT_FALSE(defaults.data("k"));
        defaults.setData("k", bytesOf("y"));
        EXPECT_EQ(defaults.data("k"), bytesOf("y"));
        EXPECT_FALSE(nlohmann::json::parse(readFile(file)).contains("deep")) << levels;
    }
}

TEST_F(UserDefaultsTest, UnusableFilesAreKeptAsideWithTheReasonAndChangesStartAfresh) {
    struct Unusable {
        std::string name;
        std::function<void()> make;
        std::string logged;
    };
    // Two decoding failures, each with the reason it logs.
    std::vector<Unusable> cases{
        {"not JSON", [&] { writeFile(file, "{\"k\": "); }, "Cannot decode " + file.string()},
        {"not an object", [&] { writeFile(file, "[1]"); },
         "Cannot decode " + file.string() + ": it is not a JSON object"},
    };
    // specialFiles adds further kinds of unreadable file, each made against kMaxFileBytes and
    // logged with its own cause.
    for (const auto& special : specialFiles())
        cases.push_back({special.name, [this, special] { special.make(file, UserDefaults::kMaxFileBytes); },
                         "Cannot read " + file.string() + ": " + special.cause(UserDefaults::kMaxFileBytes)});
    for (const auto& unusable : cases) {
        SCOPED_TRACE(unusable.name);
        // A clean folder for each case, so leftovers from the previous one cannot count in the
        // check of entries.
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::create_directories(file.parent_path());
        unusable.make();
        // Started after the file is made, so only the reading's log lines are captured.
        const LogRecorder log;

        EXPECT_FALSE(UserDefaults(file).data("k"));
        // One line gives the reason and the other says where the file was moved aside.
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_THAT(log.lines()[0], ::testing::StartsWith(unusable.logged));
        EXPECT_THAT(log.lines()[1], ::testing::HasSubstr("Kept the unreadable user defaults file as "));
        UserDefaults(file).setData("k", bytesOf("x"));
        EXPECT_EQ(UserDefaults(file).data("k"), bytesOf("x"));
        // The new file stands beside the old one, which was kept and not overwritten.
        EXPECT_EQ(entriesOf(file.parent_path()).size(), 2u) << "the new file beside the one kept aside";
    }
}

TEST_F(UserDefaultsTest, CopiesShareOneReadingAndSeeAReplacedFile) {
    defaults.setString("style", "edgeGlow");
    // The copy is const yet setString works on it, so the setters can be called on const objects;
    // the copy and the original share one reading, while other, built on its own, rereads the
    // replaced file.
    const UserDefaults copy = defaults;
    const UserDefaults other(file);
    EXPECT_EQ(other.string("style"), "edgeGlow");

    copy.setString("style", "soundOnly");
    EXPECT_EQ(defaults.string("style"), "soundOnly");
    EXPECT_EQ(other.string("style"), "soundOnly") << "another reader sees the file replaced";
}

TEST_F(UserDefaultsTest, UnwritableFolderThrowsWithTheReason) {
    // A regular file where the config folder should be makes creating the folder fail.
    writeFile(home.path() / "config", "a file where a folder should be");
    EXPECT_THROW(defaults.setData("k", bytesOf("x")), std::system_error);
}

class BookmarkTest : public PreferencesTest {};

TEST_F(BookmarkTest, PreferencesReadTheSoundBookmarkFromTheUserDefaults) {
    // The preferences are made before the entry exists and still see it later, so they do not keep
    // a reading from when they were made.
    const auto preferences = makePreferences();
    const UserDefaults defaults(userDefaultsFile());
    EXPECT_FALSE(preferences->notificationSoundBookmark());

    defaults.setData("notificationSoundSecurityBookmarkKey", bytesOf("/home/u/Music/ding.ogg"));
    EXPECT_EQ(preferences->notificationSoundBookmark(), bytesOf("/home/u/Music/ding.ogg"));

    // This time the value is a plain JSON string, not a base64 object.
    writeFile(userDefaultsFile(), R"({"notificationSoundSecurityBookmarkKey": "/home/u/Music/ding.ogg"})");
    EXPECT_FALSE(preferences->notificationSoundBookmark()) << "a string is not raw bytes";
}

TEST_F(UserDefaultsTest, TheCalibratedFaceReadsBackAndAnythingElseUnderItsKeyIsNone) {
    EXPECT_EQ(calibratedFace(defaults), std::nullopt) << "no file yet";
    defaults.setData("other", bytesOf("kept"));
    const FacePlacement placed{0.25, 0.5, 0.2, 0.3};
    storeCalibratedFace(defaults, placed);
    EXPECT_EQ(calibratedFace(defaults), placed);
    EXPECT_EQ(defaults.data("other"), bytesOf("kept"));

    // Each case is stored as JSON under the key; a placement needs all four members as numbers,
    // with width and height above zero.
    const struct {
        const char* name;
        nlohmann::json stored;
    } notPlacements[] = {
        {"a number", 3},
        {"a member missing", {{"centreX", 0.2}, {"centreY", 0.5}, {"width", 0.2}}},
        {"a member as text", {{"centreX", "0.2"}, {"centreY", 0.5}, {"width", 0.2}, {"height", 0.3}}},
        {"no width", {{"centreX", 0.2}, {"centreY", 0.5}, {"width", 0}, {"height", 0.3}}},
        {"a negative height", {{"centreX", 0.2}, {"centreY", 0.5}, {"width", 0.2}, {"height", -0.3}}},
    };
    for (const auto& [name, stored] : notPlacements) {
        SCOPED_TRACE(name);
        defaults.setValue(kCalibratedFaceKey, stored);
        EXPECT_EQ(calibratedFace(defaults), std::nullopt);
    }
    // Zero and one written as integers, at the edges of the range, still read as a placement.
    defaults.setValue(kCalibratedFaceKey, {{"centreX", 0}, {"centreY", 1}, {"width", 1}, {"height", 1}});
    EXPECT_EQ(calibratedFace(defaults), (FacePlacement{0, 1, 1, 1})) << "whole numbers are numbers";
}

}  // namespace
}  // namespace spinewise::testing
