/*
 * Checks where the application keeps its files and what happens when that place is unusable.
 * XdgBaseDirectories reads variables through a lookup function given to its constructor, so each
 * case supplies its own environment, and derives the data and config homes, the ordered data
 * directories and the first data folder holding a relative path. ApplicationDirectory takes such a
 * data home and creates its com.brightfold.spinewise folder; on a problem it raises one alert
 * through the shared RecordingAlerts and disables saving for the run, a state its copies share.
 * The last test shows preferences falling back to defaults and logging a single line however often
 * they are saved.
 */
#include "support/SettingsTestSupport.hpp"

#include "foundation/XdgBaseDirectories.hpp"
#include "settings/ApplicationDirectory.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace spinewise::testing {
namespace {

// One environment with the data and config homes it must give; nullopt means no home can be found.
struct XdgCase {
    const char* name;
    std::map<std::string, std::string> environment;
    std::optional<std::filesystem::path> dataHome;
    std::optional<std::filesystem::path> configHome;
};

class XdgBaseDirectoriesTest : public ::testing::TestWithParam<XdgCase> {};

TEST_P(XdgBaseDirectoriesTest, FollowsTheXdgRules) {
    const auto& environment = GetParam().environment;
    // A name missing from the map is nullopt, unlike a name set to an empty string.
    const XdgBaseDirectories directories([&](const char* name) -> std::optional<std::string> {
        const auto value = environment.find(name);
        if (value == environment.end()) return std::nullopt;
        return value->second;
    });
    EXPECT_EQ(directories.dataHome(), GetParam().dataHome);
    EXPECT_EQ(directories.configHome(), GetParam().configHome);
}

// Empty or relative values are ignored in favour of the defaults under HOME, and without a usable
// HOME only an absolute variable gives a home.
INSTANTIATE_TEST_SUITE_P(
    Environments, XdgBaseDirectoriesTest,
    ::testing::Values(
        XdgCase{"Set", {{"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}, {"HOME", "/home/u"}}, "/d", "/c"},
        XdgCase{"Unset", {{"HOME", "/home/u"}}, "/home/u/.local/share", "/home/u/.config"},
        XdgCase{"Empty",
                {{"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}},
                "/home/u/.local/share",
                "/home/u/.config"},
        XdgCase{"Relative",
                {{"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "./c"}, {"HOME", "/home/u"}},
                "/home/u/.local/share",
                "/home/u/.config"},
        XdgCase{"SetWithoutHome", {{"XDG_DATA_HOME", "/d"}}, "/d", std::nullopt},
        XdgCase{"NoHome", {}, std::nullopt, std::nullopt},
        XdgCase{"EmptyHome", {{"HOME", ""}}, std::nullopt, std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(XdgDataDirectories, TheDataHomeThenTheListedFoldersElseTheDefaultOnes) {
    // XDG_DATA_DIRS is split on colons and its relative and empty entries are dropped; when none
    // are left, or it is unset or empty, the defaults follow the data home.
    const struct {
        std::optional<std::string> listed;
        std::vector<std::filesystem::path> directories;
    } cases[] = {
        {std::nullopt, {"/home/u/.local/share", "/usr/local/share", "/usr/share"}},
        {"", {"/home/u/.local/share", "/usr/local/share", "/usr/share"}},
        {"/opt/share:relative::/usr/share", {"/home/u/.local/share", "/opt/share", "/usr/share"}},
        {"relative only", {"/home/u/.local/share", "/usr/local/share", "/usr/share"}},
    };
    for (const auto& [listed, directories] : cases) {
        const XdgBaseDirectories xdg([&](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == "HOME") return "/home/u";
            if (std::string_view(name) == "XDG_DATA_DIRS") return listed;
            return std::nullopt;
        });
        EXPECT_EQ(xdg.dataDirectories(), directories) << listed.value_or("(unset)");
    }
}

TEST(XdgDataDirectories, TheFirstFolderThatHoldsTheRelativeFolder) {
    TemporaryDirectory root;
    const auto home = root.path() / "home";
    const auto system = root.path() / "system";
    // Only XDG_DATA_HOME and XDG_DATA_DIRS are set, both absolute paths in the temporary folder,
    // so HOME is not needed.
    const XdgBaseDirectories xdg([&](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "XDG_DATA_HOME") return home.string();
        if (std::string_view(name) == "XDG_DATA_DIRS") return system.string();
        return std::nullopt;
    });
    EXPECT_EQ(xdg.dataFolder("sounds/theme"), std::nullopt);
    std::filesystem::create_directories(system / "sounds/theme");
    std::filesystem::create_directories(home / "sounds");
    // A file with the folder's name does not count, so the search goes on to the system folder.
    std::ofstream(home / "sounds/theme") << "a file, not a folder";
    EXPECT_EQ(xdg.dataFolder("sounds/theme"), system / "sounds/theme");
    std::filesystem::remove(home / "sounds/theme");
    // Once the home holds a real folder it wins, being searched first.
    std::filesystem::create_directories(home / "sounds/theme");
    EXPECT_EQ(xdg.dataFolder("sounds/theme"), home / "sounds/theme");
}

// Reports permission bits only: the mask keeps the permission, setuid, setgid and sticky bits and
// drops the file type, so 0700 can be compared directly; a failed stat is a test failure and gives
// 0.
mode_t permissionsOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class ApplicationDirectoryTest : public ::testing::Test {
protected:
    TemporaryDirectory home;
    // Shared with each directory made in the test, which records its alert texts here.
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
};

TEST_F(ApplicationDirectoryTest, CreatesTheFolderAndMissingParentsPrivately) {
    const auto dataHome = home.path() / ".local" / "share";
    const ApplicationDirectory directory(dataHome, alerts);

    EXPECT_EQ(directory.filePathWithin("preferences.plist"),
              dataHome / "com.brightfold.spinewise" / "preferences.plist");

    // Each level the constructor had to create, not just the application folder, is private to the
    // owner.
    for (const auto& created : {home.path() / ".local", dataHome, dataHome / "com.brightfold.spinewise"})
        EXPECT_EQ(permissionsOf(created), 0700U) << created;
    EXPECT_TRUE(alerts->texts.empty());
}

TEST_F(ApplicationDirectoryTest, LeavesAnExistingFolderAsItIs) {
    const auto folder = home.path() / "com.brightfold.spinewise";
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0755);

    // An existing folder that only its owner can write is used without touching its mode.
    EXPECT_EQ(ApplicationDirectory(home.path(), alerts).path(), folder);
    EXPECT_EQ(permissionsOf(folder), 0755U);
}

TEST_F(ApplicationDirectoryTest, CreationFailureIsAlertedAndThePathReturnedAnyway) {
    const auto blocker = home.path() / "share";
    writeFile(blocker, "a file where a folder should be");

    // The data home is a regular file, so the application folder inside it cannot be made.
    const ApplicationDirectory directory(blocker, alerts);

    EXPECT_EQ(directory.path(), blocker / "com.brightfold.spinewise");
    EXPECT_EQ(alerts->texts,
              std::vector<std::string>{"Cannot create the folder " + (blocker / "com.brightfold.spinewise").string() +
                                       ": Not a directory; nothing will be saved in this run"});
    EXPECT_TRUE(directory.savingDisabled());
}

TEST_F(ApplicationDirectoryTest, NoDataHomeGivesNoPathAndStopsFileLookups) {
    const ApplicationDirectory directory(std::nullopt, alerts);
    EXPECT_FALSE(directory.path());
    // filePathWithin ends the process with this message when there is no data home, so the call
    // runs in a death-test child.
    EXPECT_DEATH(directory.filePathWithin("preferences.plist"),
                 "Fatal error: filePathWithinApplicationDirectory == nil");
}

struct UnusableDataHome {
    const char* name;
    // Builds the unusable data home inside the test's home and returns it.
    std::function<std::filesystem::path(const std::filesystem::path& home)> make;
    const char* cause;
};

class UnusableDataHomeTest : public ApplicationDirectoryTest, public ::testing::WithParamInterface<UnusableDataHome> {};

TEST_P(UnusableDataHomeTest, GivesOneAlertDisablesSavingAndThrowsNothing) {
    const ApplicationDirectory directory(GetParam().make(home.path()), alerts);
    // Copied after the failure was found, to check that the copy reports the same outcome.
    const auto copy = directory;

    // Even with an unusable folder, path() is set and contains answers false rather than throwing.
    EXPECT_NO_THROW({
        EXPECT_TRUE(directory.path());
        EXPECT_TRUE(copy.path());
        EXPECT_FALSE(copy.contains("preferences.plist"));
    });

    EXPECT_TRUE(directory.savingDisabled());
    EXPECT_TRUE(copy.savingDisabled()) << "copies share the folder's state";
    ASSERT_EQ(alerts->texts.size(), 1U);
    EXPECT_THAT(alerts->texts[0], ::testing::HasSubstr(GetParam().cause));
    EXPECT_THAT(alerts->texts[0], ::testing::HasSubstr("nothing will be saved"));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnusableDataHomeTest,
    ::testing::Values(UnusableDataHome{"SymbolicLinkLoop",
                                       [](const std::filesystem::path& home) {
                                           // A link pointing at itself makes every lookup through
                                           // it fail with ELOOP.
                                           std::filesystem::create_symlink(home / "loop", home / "loop");
                                           return home / "loop";
                                       },
                                       "Too many levels of symbolic links"},
                      UnusableDataHome{"NameTooLong",
                                       [](const std::filesystem::path& home) { return home / std::string(300, 'd'); },
                                       "File name too long"},
                      UnusableDataHome{"WritableByOthers",
                                       [](const std::filesystem::path& home) {
                                           // The folder exists but mode 0777 lets group and others
                                           // write, which is refused.
                                           std::filesystem::create_directory(home / "com.brightfold.spinewise");
                                           ::chmod((home / "com.brightfold.spinewise").c_str(), 0777);
                                           return home;
                                       },
                                       "other users can write in it"},
                      UnusableDataHome{"WritableByTheGroup",
                                       [](const std::filesystem::path& home) {
                                           // Group write alone, mode 0770, is refused too.
                                           std::filesystem::create_directory(home / "com.brightfold.spinewise");
                                           ::chmod((home / "com.brightfold.spinewise").c_str(), 0770);
                                           return home;
                                       },
                                       "other users can write in it"},
                      UnusableDataHome{"FileInTheWay",
                                       [](const std::filesystem::path& home) {
                                           // A regular file takes the application folder's own
                                           // name.
                                           writeFile(home / "com.brightfold.spinewise",
                                                     "a file where our folder should be");
                                           return home;
                                       },
                                       "Not a directory"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ApplicationDirectoryTest, AnotherUsersFolderIsNotUsedAndNothingIsWrittenInIt) {
    const auto folder = home.path() / "com.brightfold.spinewise";
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0700);
    // Changing the owner needs privileges such as root's; without them the test is skipped.
    if (::chown(folder.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "cannot give a folder away";
    const ApplicationDirectory directory(home.path(), alerts);

    EXPECT_FALSE(directory.saveFile("preferences.plist", "{}", {}));

    EXPECT_TRUE(directory.savingDisabled());
    EXPECT_EQ(alerts->texts,
              std::vector<std::string>{"Cannot use the folder " + folder.string() +
                                       ": it belongs to another user; nothing will be saved in this run"});
    // The folder stays empty, so the refused save created no file.
    EXPECT_TRUE(entriesOf(folder).empty());
}

TEST_F(ApplicationDirectoryTest, UsableFolderKeepsSavingOnAndTellsWhichFilesItHolds) {
    const ApplicationDirectory directory(home.path(), alerts);
    // The file is written after the directory is built, so contains looks at the folder when asked
    // rather than at construction.
    writeFile(home.path() / "com.brightfold.spinewise" / "preferences.plist", "{}");

    EXPECT_FALSE(directory.savingDisabled());
    EXPECT_TRUE(directory.contains("preferences.plist"));
    EXPECT_FALSE(directory.contains("presets.data"));
    EXPECT_TRUE(alerts->texts.empty());
}

class UncreatableDirectoryTest : public PreferencesTest {
protected:
    // The data home is made a regular file before the preferences are created, so their folder can
    // never be made.
    void SetUp() override { writeFile(dataHome(), "a file where a folder should be"); }
};

TEST_F(UncreatableDirectoryTest, PreferencesGoOnWithTheDefaultsAndSaveNothingWithALogLine) {
    const auto preferences = makePreferences();

    EXPECT_EQ(alerts->texts.size(), 1U);
    EXPECT_EQ(toJson(stateOf(*preferences)), toJson(defaults()));
    // Reading fails with ENOTDIR and is logged as such, after the loading line.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Loading preferences from: " + preferencesFile().string(),
                               "Cannot read " + preferencesFile().string() + ": Not a directory",
                           }))
        << "a file that cannot exist is missing, not kept aside";

    // Cleared so that only lines from the two saves below are counted.
    log.clear();
    preferences->save();
    preferences->save();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Not saving " + preferencesFile().string() +
                                                    ": its folder cannot be used (said once per run)"})
        << "one line however often the settings are saved";
    EXPECT_EQ(alerts->texts.size(), 1U) << "no second alert";
}

}  // namespace
}  // namespace spinewise::testing
