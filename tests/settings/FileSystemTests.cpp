/*
 * Tests replaceFileContents, which writes new bytes through a temporary file and replaces the
 * target only once a caller's check accepts the bytes read back from disk, and
 * isTemporaryFileNameFor, which recognises those temporary names.
 */
#include "support/SettingsTestSupport.hpp"

#include "settings/FileSystem.hpp"

namespace spinewise::testing {
namespace {

using ::testing::HasSubstr;

// Each test gets a fresh temporary directory; file() is the target inside it.
class ReplaceFileContentsTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return folder.path() / "presets.data"; }

    TemporaryDirectory folder;
};

TEST_F(ReplaceFileContentsTest, NewFileThatDoesNotReadBackLeavesTheOldOne) {
    writeFile(file(), "old");
    std::string readBack;

    try {
        // The check throws, so the replacement must fail and the target keep its bytes.
        replaceFileContents(file(), "new", [&](std::string_view bytes) {
            readBack = bytes;
            throw std::runtime_error("not an archive");
        });
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write " + file().string() + ": the new file does not read back: not an archive");
    }

    EXPECT_EQ(readBack, "new") << "the check sees the bytes on the disk";
    EXPECT_EQ(readFile(file()), "old");
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"presets.data"}) << "no temporary file is left";
}

TEST_F(ReplaceFileContentsTest, NewFileThatReadsBackReplacesTheOldOne) {
    writeFile(file(), "old");
    int checks = 0;

    // The check runs exactly once and counts only when it saw "new".
    replaceFileContents(file(), "new", [&](std::string_view bytes) { checks += bytes == "new"; });

    EXPECT_EQ(checks, 1);
    EXPECT_EQ(readFile(file()), "new");
}

// Only the exact, case-sensitive target name plus ".tmp-" plus exactly six ASCII letters or digits
// matches; five or seven characters, a space, slash or dot, an empty suffix, another prefix or
// ".bak-" all fail.
TEST(TemporaryFileName, IsTheTargetsNameAndSixLettersOrDigits) {
    for (const auto* name : {"presets.data.tmp-Ab12Cd", "presets.data.tmp-000000", "presets.data.tmp-zzzzzz"})
        EXPECT_TRUE(isTemporaryFileNameFor(name, "presets.data")) << name;
    for (const auto* name : {"presets.data.tmp-Ab12C", "presets.data.tmp-Ab12Cde", "presets.data.tmp-Ab 2Cd",
                             "presets.data.tmp-Ab/2Cd", "presets.data.tmp-Ab.2Cd", "presets.data", "presets.data.tmp-",
                             "Presets.data.tmp-Ab12Cd", "xpresets.data.tmp-Ab12Cd", "presets.data.bak-Ab12Cd"})
        EXPECT_FALSE(isTemporaryFileNameFor(name, "presets.data")) << name;
}

}  // namespace
}  // namespace spinewise::testing
