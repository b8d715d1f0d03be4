/*
 * Checks that makeSoundBookmark turns the URL of an existing local file into the bytes of that
 * file's path string. It gives a result that tests false for a missing file, a folder or a
 * non-local URL. The file name holds a space and an accented letter, so the path's encoding is
 * exercised as well.
 */
#include "support/CommonTestSupport.hpp"
#include "windows/SoundBookmark.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace spinewise {
namespace {

// Copies a string's raw bytes, the form a bookmark is compared in.
std::vector<std::byte> bytesOf(const std::string& text) {
    const auto* begin = reinterpret_cast<const std::byte*>(text.data());
    return {begin, begin + text.size()};
}

TEST(SoundBookmarkTest, IsTheLocalFilesPathAndNothingForAnythingElse) {
    testing::TemporaryDirectory folder;
    const auto sound = folder.path() / "Chime é.wav";
    std::ofstream(sound) << "RIFF";
    const auto url = [](const std::filesystem::path& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path.string()));
    };

    EXPECT_EQ(makeSoundBookmark(url(sound)), bytesOf(sound.string()));
    EXPECT_FALSE(makeSoundBookmark(url(folder.path() / "Missing.wav")));
    EXPECT_FALSE(makeSoundBookmark(url(folder.path())));
    EXPECT_FALSE(makeSoundBookmark(QUrl("sftp://host/sounds/Remote.wav")));
}

}  // namespace
}  // namespace spinewise
