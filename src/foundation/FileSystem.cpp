/*
 * Reads and replaces files through POSIX calls and reports failures as std::system_error. A read
 * opens the file once, checks with fstat that it is regular and within the size limit, and reads
 * at most the size it had then. replaceFileContents writes a temporary sibling named after the
 * target, syncs it, reads it back and runs the caller's check, then renames it over the target.
 * removeStaleTemporaryFiles deletes siblings with that naming, which an interrupted save leaves
 * behind. createPrivateDirectories creates each missing path component with owner-only
 * permissions.
 */
#include "foundation/FileSystem.hpp"

#include "foundation/DirectoryEntries.hpp"
#include "foundation/Log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace spinewise {
namespace {

/// What replaceFileContents puts between a file's name and mkostemp's six characters.
constexpr std::string_view kTemporaryInfix = ".tmp-";
// mkostemp needs the name to end in exactly six X characters, which it replaces.
constexpr std::size_t kTemporaryUniqueLength = 6;

/// A new file whose bytes do not pass their check.
class ReadBackError final : public std::system_error {
public:
    ReadBackError(const std::filesystem::path& path, std::string_view cause)
        : std::system_error(std::make_error_code(std::errc::io_error)),
          description_("Cannot write " + path.string() + ": the new file does not read back: " + std::string(cause)) {}
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::string description_;
};

/// A file that exists but is not read: not regular, a link where none belongs, too large.
class RefusedFile final : public std::system_error {
public:
    RefusedFile(const std::filesystem::path& path, std::string_view cause, std::errc code)
        : std::system_error(std::make_error_code(code)),
          description_("Cannot read " + path.string() + ": " + std::string(cause)) {}
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::string description_;
};

// Reads errno when it is called, so it must come before any other call that could change errno.
std::system_error systemError(const std::string& what) { return {errno, std::generic_category(), what}; }

/// Closes a file descriptor when it goes out of scope, unless closed explicitly.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        // A descriptor of -1, from a failed open, a move or close(), is left alone.
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&&) = delete;

    int get() const { return fd_; }
    /// Closes now; false (with errno set) when closing reports an error.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may accept fewer bytes than asked; the loop goes on after the written part and
        // retries after an interrupting signal.
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            // The empty message is replaced by replaceFileContents, which keeps only the error
            // code.
            throw systemError("");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

/// Makes a rename inside `directory` durable; a failure only weakens durability.
void syncDirectory(const std::filesystem::path& directory) {
    const FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failing open or fsync is ignored.
    if (fd.get() >= 0) ::fsync(fd.get());
}

/// An open regular file and its size when opened.
struct RegularFile {
    FileDescriptor fd;
    std::size_t size;
};

/// Opens `path` as readFileContents says, refusing what it refuses.
RegularFile openRegularFile(const std::filesystem::path& path, FileReadRules rules) {
    // O_NONBLOCK keeps open from waiting on a FIFO before fstat can refuse it; O_NOFOLLOW makes a
    // final symbolic link fail with ELOOP.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (rules.followsLinks ? 0 : O_NOFOLLOW);
    FileDescriptor fd(::open(path.c_str(), flags));
    if (fd.get() < 0) {
        // ELOOP becomes a refusal only when links are not followed; otherwise it is an ordinary
        // error.
        if (errno == ELOOP && !rules.followsLinks)
            throw RefusedFile(path, "it is a symbolic link", std::errc::too_many_symbolic_link_levels);
        throw systemError("Cannot read " + path.string());
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw systemError("Cannot read " + path.string());
    if (!S_ISREG(info.st_mode)) throw RefusedFile(path, "it is not a regular file", std::errc::invalid_argument);
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > rules.maxBytes)
        throw RefusedFile(path, "it is larger than " + std::to_string(rules.maxBytes) + " bytes",
                          std::errc::file_too_large);
    return {std::move(fd), static_cast<std::size_t>(size)};
}

/// At most `count` bytes from the start of `fd`, fewer when the file ends first.
std::string readUpTo(const FileDescriptor& fd, std::size_t count, const std::filesystem::path& path) {
    // The buffer size comes from fstat. If the file has shrunk, reading ends early and the string
    // is cut to what arrived; if it has grown, the rest is not read.
    std::string contents(count, '\0');
    std::size_t filled = 0;
    while (filled < contents.size()) {
        const auto read = ::read(fd.get(), contents.data() + filled, contents.size() - filled);
        if (read == 0) break;
        if (read < 0) {
            if (errno == EINTR) continue;
            throw systemError("Cannot read " + path.string());
        }
        filled += static_cast<std::size_t>(read);
    }
    contents.resize(filled);
    return contents;
}

}  // namespace

std::string readFileContents(const std::filesystem::path& path, FileReadRules rules) {
    const auto file = openRegularFile(path, rules);
    return readUpTo(file.fd, file.size, path);
}

std::string readFileStart(const std::filesystem::path& path, std::size_t count, FileReadRules rules) {
    const auto file = openRegularFile(path, rules);
    // A count beyond the file's size reads the whole file.
    return readUpTo(file.fd, std::min(count, file.size), path);
}

bool isMissingFile(const std::system_error& error) {
    // ENOTDIR counts as missing, as when a component of the path is a regular file.
    return error.code() == std::errc::no_such_file_or_directory || error.code() == std::errc::not_a_directory;
}

void replaceFileContents(const std::filesystem::path& path, std::string_view bytes, const ReadBackCheck& check) {
    // The temporary sits in the target's directory so the rename stays on one filesystem and
    // replaces the target in one step.
    std::string temporary = path.string() + std::string(kTemporaryInfix) + std::string(kTemporaryUniqueLength, 'X');
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) throw systemError("Cannot write " + path.string());
    try {
        writeAll(fd.get(), bytes);
        // The data is flushed before the rename, and close() is checked as well, because it can
        // report a write failure too.
        if (::fsync(fd.get()) != 0 || !fd.close()) throw systemError("");
        // A maxBytes of the written size refuses a temporary that has grown.
        const auto written = readFileContents(temporary, {.maxBytes = bytes.size()});
        if (written != bytes) throw ReadBackError(path, "its bytes differ from those written");
        // Exceptions from the check are rewrapped as ReadBackError, so they name the path and
        // still remove the temporary.
        if (check) {
            try {
                check(written);
            } catch (const std::exception& error) {
                throw ReadBackError(path, error.what());
            }
        }
        if (std::rename(temporary.c_str(), path.c_str()) != 0) throw systemError("");
    } catch (const ReadBackError&) {
        ::unlink(temporary.c_str());
        throw;
    } catch (const std::system_error& error) {
        ::unlink(temporary.c_str());
        // Other failures keep their error code, but the message names the target, not the
        // temporary.
        throw std::system_error(error.code(), "Cannot write " + path.string());
    }
    // Runs only after a successful rename.
    syncDirectory(path.parent_path());
}

bool isTemporaryFileNameFor(std::string_view name, std::string_view target) {
    // For target "a.plist", a matching name such as "a.plist.tmp-Ab3xYz" is exactly 7 + 5 + 6 = 18
    // characters.
    if (name.size() != target.size() + kTemporaryInfix.size() + kTemporaryUniqueLength) return false;
    if (!name.starts_with(target) || name.substr(target.size(), kTemporaryInfix.size()) != kTemporaryInfix)
        return false;
    return std::ranges::all_of(name.substr(target.size() + kTemporaryInfix.size()),
                               [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

void removeStaleTemporaryFiles(const std::filesystem::path& path) {
    const auto target = path.filename().string();
    for (const auto& entry : directoryEntries(path.parent_path())) {
        if (!isTemporaryFileNameFor(entry.filename().string(), target)) continue;
        struct stat info {};
        // lstat keeps a symbolic link with a matching name from being followed or removed;
        // failures to stat or unlink are skipped silently.
        if (::lstat(entry.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlink(entry.c_str()) == 0)
            logLine("Removed the temporary file of an interrupted save: " + entry.string());
    }
}

std::error_code createPrivateDirectories(const std::filesystem::path& directory) {
    std::filesystem::path partial;
    // Components come from the root, so "/a/b" tries "/", then "/a", then "/a/b", and an existing
    // one takes the EEXIST branch.
    for (const auto& component : directory) {
        partial /= component;
        // 0700 applies only to directories made here, less any bits the umask removes; existing
        // ones keep their permissions.
        if (::mkdir(partial.c_str(), 0700) == 0) continue;
        if (errno != EEXIST) return {errno, std::generic_category()};
        struct stat info {};
        // stat follows links, so a link to a directory passes.
        if (::stat(partial.c_str(), &info) != 0) return {errno, std::generic_category()};
        if (!S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::not_a_directory);
    }
    return {};
}

}  // namespace spinewise
