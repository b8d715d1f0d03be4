#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace spinewise {

/// What readFileContents accepts of one kind of file.
struct FileReadRules {
    /// Larger files are refused before a byte is read.
    std::size_t maxBytes;
    /// Whether the path may be a symbolic link, followed to a regular file.
    bool followsLinks = false;
};

/// The whole content of a regular file, read in one pass. The file is opened
/// without waiting (a FIFO never blocks the caller) and, unless `rules` say so,
/// without following a link; a file that is not regular, or is larger than
/// `rules.maxBytes`, is refused before it is read. Throws std::system_error,
/// whose description names the path and the cause.
std::string readFileContents(const std::filesystem::path& path, FileReadRules rules);

/// The first `count` bytes of a file (fewer when it is shorter), opened and
/// checked as readFileContents does.
std::string readFileStart(const std::filesystem::path& path, std::size_t count, FileReadRules rules);

/// Whether an error of readFileContents means that there is no such file.
bool isMissingFile(const std::system_error& error);

/// Checks the bytes of a file read back from the disk; throws any
/// std::exception, whose description says what is wrong, when they are not usable.
using ReadBackCheck = std::function<void(std::string_view bytes)>;

/// Replaces a file's content so that the file holds either its old or its new
/// bytes whatever happens: the bytes go to a temporary file beside it (its
/// name + ".tmp-" + six letters or digits), are flushed to the disk, read back
/// and compared with `bytes`, given to `check` (when set), and renamed over it. A failure throws
/// std::system_error (description names the path and the cause), removes the
/// temporary file and leaves the old file as it was.
void replaceFileContents(const std::filesystem::path& path, std::string_view bytes, const ReadBackCheck& check = {});

/// Whether `name` is a temporary name replaceFileContents gives a file named `target`.
bool isTemporaryFileNameFor(std::string_view name, std::string_view target);

/// Removes the temporary files of saves of `path` that never ended (the
/// program was killed while saving): regular files with such a name beside
/// it; links and folders stay. Logs each file removed. Never throws.
void removeStaleTemporaryFiles(const std::filesystem::path& path);

/// Creates a directory and every missing parent with mode 0700, as the XDG
/// rules ask of the directories a program makes; existing ones stay as they are.
std::error_code createPrivateDirectories(const std::filesystem::path& directory);

}  // namespace spinewise
