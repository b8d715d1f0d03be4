/*
 * Tests the file helpers on files inside a TemporaryDirectory that each test makes.
 * replaceFileContents writes the new bytes, hands what is on the disk to a check callback, and
 * only then replaces the target. If the check throws, it reports a system_error and leaves the old
 * file and no temporary file behind. readFileContents and readFileStart obey FileReadRules, a byte
 * limit and whether links may be followed, and isMissingFile tells a missing file apart from a
 * refused one. isTemporaryFileNameFor accepts only the target's exact name, then ".tmp-", then six
 * letters or digits.
 */
#include "support/CommonTestSupport.hpp"

#include "foundation/FileSystem.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace spinewise::testing {
namespace {

using ::testing::HasSubstr;

class ReplaceFileContentsTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return folder.path() / "presets.data"; }

    TemporaryDirectory folder;
};

// The check throws a plain runtime_error. replaceFileContents reports it as a system_error that
// names the file and adds the check's message.
TEST_F(ReplaceFileContentsTest, NewFileThatDoesNotReadBackLeavesTheOldOne) {
    writeFile(file(), "old");
    std::string readBack;

    try {
        replaceFileContents(file(), "new", [&](std::string_view bytes) {
            readBack = bytes;
            throw std::runtime_error("not an archive");
        });
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write " + file().string() + ": the new file does not read back: not an archive");
    }

    // The callback receives the bytes read back from the written file.
    EXPECT_EQ(readBack, "new") << "the check sees the bytes on the disk";
    EXPECT_EQ(readFile(file()), "old");
    // Only the target remains: the temporary file is removed after the failed check.
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"presets.data"}) << "no temporary file is left";
}

TEST_F(ReplaceFileContentsTest, NewFileThatReadsBackReplacesTheOldOne) {
    writeFile(file(), "old");
    int checks = 0;

    // Adds one for each call that saw exactly "new", so 1 means one call with the right bytes.
    replaceFileContents(file(), "new", [&](std::string_view bytes) { checks += bytes == "new"; });

    EXPECT_EQ(checks, 1);
    EXPECT_EQ(readFile(file()), "new");
}

TEST(ReadFileContents, RefusesSpecialAndOversizedFilesAtOnceWithTheCause) {
    for (const auto& special : specialFiles()) {
        SCOPED_TRACE(special.name);
        const TemporaryDirectory folder;
        const auto path = folder.path() / "data";
        // Each kind of special file is made for the same 1 MiB limit that the read uses.
        special.make(path, 1u << 20);
        try {
            readFileContents(path, {.maxBytes = 1u << 20});
            ADD_FAILURE() << "read";
        } catch (const std::system_error& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot read " + path.string() + ": " + special.cause(1u << 20));
            // A refused file is an error of its own kind, not a missing file.
            EXPECT_FALSE(isMissingFile(error));
        }
    }
}

TEST(ReadFileContents, FollowsALinkOnlyWhenAllowedAndThenToARegularFileOnly) {
    const TemporaryDirectory folder;
    writeFile(folder.path() / "sound.wav", "RIFF");
    std::filesystem::create_symlink(folder.path() / "sound.wav", folder.path() / "linked.wav");
    std::filesystem::create_symlink("/dev/zero", folder.path() / "zero.wav");
    const FileReadRules following{.maxBytes = 16, .followsLinks = true};

    // With followsLinks a link to a regular file is read, and readFileStart returns just the first
    // two bytes.
    EXPECT_EQ(readFileContents(folder.path() / "linked.wav", following), "RIFF");
    EXPECT_EQ(readFileStart(folder.path() / "linked.wav", 2, following), "RI");
    // The same link is refused when links may not be followed.
    EXPECT_THROW(readFileContents(folder.path() / "linked.wav", {.maxBytes = 16}), std::system_error);
    // Following a link still requires a regular file at its end; /dev/zero is refused.
    EXPECT_THROW(readFileContents(folder.path() / "zero.wav", following), std::system_error);
    // Four bytes against a limit of three.
    EXPECT_THROW(readFileContents(folder.path() / "sound.wav", {.maxBytes = 3}), std::system_error);
    try {
        readFileContents(folder.path() / "missing.wav", following);
        ADD_FAILURE() << "read";
    } catch (const std::system_error& error) {
        EXPECT_TRUE(isMissingFile(error));
    }
}

TEST(TemporaryFileName, IsTheTargetsNameAndSixLettersOrDigits) {
    // The exact target name, ".tmp-", then exactly six ASCII letters or digits.
    for (const auto* name : {"presets.data.tmp-Ab12Cd", "presets.data.tmp-000000", "presets.data.tmp-zzzzzz"})
        EXPECT_TRUE(isTemporaryFileNameFor(name, "presets.data")) << name;
    // Refused: five or seven characters, a space, slash or dot in the suffix, no suffix, another
    // case or prefix of the name, and ".bak-".
    for (const auto* name : {"presets.data.tmp-Ab12C", "presets.data.tmp-Ab12Cde", "presets.data.tmp-Ab 2Cd",
                             "presets.data.tmp-Ab/2Cd", "presets.data.tmp-Ab.2Cd", "presets.data", "presets.data.tmp-",
                             "Presets.data.tmp-Ab12Cd", "xpresets.data.tmp-Ab12Cd", "presets.data.bak-Ab12Cd"})
        EXPECT_FALSE(isTemporaryFileNameFor(name, "presets.data")) << name;
}

}  // namespace
}  // namespace spinewise::testing
