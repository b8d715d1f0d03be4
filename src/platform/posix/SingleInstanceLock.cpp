/*
 * Keeps one running instance per user by holding an exclusive flock() on a lock file. lockFolders
 * lists the candidate folders in order of preference. openLockFile opens a folder through
 * openFolder, which checks ownership and permissions, and then opens the file in it. acquire locks
 * the first file that opens. isHeldByAnotherProcess walks the same folders with a non-blocking
 * shared lock. The lock object owns its descriptor, and closing the descriptor releases the lock.
 */
#include "platform/posix/SingleInstanceLock.hpp"

#include "foundation/BundleIdentifier.hpp"
#include "foundation/FileSystem.hpp"
#include "foundation/Log.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace spinewise {
namespace {

std::string describeErrno(const std::filesystem::path& path, int error) {
    return path.string() + ": " + std::strerror(error);
}

bool isOwnedByUs(int descriptor) {
    struct stat status {};
    // The file must belong to the effective user; a failed fstat also counts as not ours.
    return ::fstat(descriptor, &status) == 0 && status.st_uid == ::geteuid();
}

/// flock(), tried again when a signal interrupts it.
int flockUninterrupted(int descriptor, int operation) {
    int result = 0;
    // Retried only while the failure is EINTR; any other failure returns with errno still set, and
    // callers read errno right after.
    do {
        result = ::flock(descriptor, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

std::string lockFileName() { return std::string(kBundleIdentifier) + ".lock"; }

/// The value of an environment variable that holds an absolute path.
std::optional<std::filesystem::path> absolutePathIn(const char* variable) {
    const char* value = std::getenv(variable);
    // Unset, empty and relative values all give nothing, so every folder built from these is
    // absolute.
    if (!value || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

/// $XDG_RUNTIME_DIR, when it names a folder.
std::optional<std::filesystem::path> runtimeFolder() {
    const auto folder = absolutePathIn("XDG_RUNTIME_DIR");
    struct stat status {};
    if (!folder || ::stat(folder->c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
    return folder;
}

/// A folder the lock may live in. A private one is ours to make and to close
/// to others; the runtime folder is the session's and is only checked.
struct LockFolder {
    std::filesystem::path path;
    bool isPrivate = true;
};

/// The folders, in order of preference.
std::vector<LockFolder> lockFolders() {
    std::vector<LockFolder> folders;
    if (const auto runtime = runtimeFolder()) folders.push_back({*runtime, false});
    if (const auto cache = absolutePathIn("XDG_CACHE_HOME")) {
        folders.push_back({*cache / kBundleIdentifier});
    } else if (const auto home = absolutePathIn("HOME")) {
        folders.push_back({*home / ".cache" / kBundleIdentifier});
    }
    const auto temporary = absolutePathIn("TMPDIR").value_or("/tmp");
    folders.push_back({temporary / ("spinewise-" + std::to_string(::geteuid()))});
    return folders;
}

/// A descriptor, or why the folder or file cannot hold the lock.
using Opened = std::variant<int, std::string>;

/// Opens the folder, created when private and missing, and checks it: a real
/// folder of ours that nobody else can write to.
Opened openFolder(const LockFolder& folder) {
    if (folder.isPrivate) {
        if (const auto error = createPrivateDirectories(folder.path)) return "cannot be created: " + error.message();
    }
    // O_NOFOLLOW makes a link in the last component fail with ELOOP, and O_DIRECTORY makes a
    // non-folder fail with ENOTDIR; both are reported as not a private folder.
    const int descriptor = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        return errno == ELOOP || errno == ENOTDIR ? std::string("is not a private folder") : std::strerror(errno);
    }
    struct stat status {};
    std::optional<std::string> refusal;
    if (::fstat(descriptor, &status) != 0) {
        refusal = std::strerror(errno);
    } else if (status.st_uid != ::geteuid()) {
        refusal = "belongs to another user";
    } else if (!folder.isPrivate && (status.st_mode & 022) != 0) {
        refusal = "is open to other users' writes";
    } else if (folder.isPrivate && (status.st_mode & 077) != 0 && ::fchmod(descriptor, 0700) != 0) {
        refusal = std::string("cannot be closed to other users: ") + std::strerror(errno);
    }
    if (!refusal) return descriptor;
    ::close(descriptor);
    return *refusal;
}

/// Opens (creating) the lock file in the folder: a file of ours, no link.
Opened openLockFile(const LockFolder& folder) {
    const Opened opened = openFolder(folder);
    if (const auto* reason = std::get_if<std::string>(&opened))
        return "the folder " + folder.path.string() + " " + *reason;
    const int directory = std::get<int>(opened);
    const int descriptor =
        ::openat(directory, lockFileName().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    ::close(directory);
    const auto lockPath = folder.path / lockFileName();
    if (descriptor < 0) return "cannot open the lock " + describeErrno(lockPath, error);
    // O_CREAT opens an existing file as it is, so a file that another user left in the folder is
    // caught here.
    if (!isOwnedByUs(descriptor)) {
        ::close(descriptor);
        return "the lock " + lockPath.string() + " belongs to another user";
    }
    return descriptor;
}

}  // namespace

// The list is never empty, because the temporary folder is always pushed last.
std::filesystem::path SingleInstanceLock::path() { return lockFolders().front().path / lockFileName(); }

std::optional<SingleInstanceLock> SingleInstanceLock::acquire() {
    std::string refusals;
    for (const LockFolder& folder : lockFolders()) {
        const Opened opened = openLockFile(folder);
        if (const auto* reason = std::get_if<std::string>(&opened)) {
            logLine("The instance lock cannot live in " + folder.path.string() + ": " + *reason);
            refusals += (refusals.empty() ? "" : "; ") + *reason;
            continue;
        }
        SingleInstanceLock lock(std::get<int>(opened));
        // isHeldByAnotherProcess() holds a shared lock for an instant: a few
        // tries tell that look from a running program.
        constexpr int kAttempts = 10;
        int error = 0;
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            if (flockUninterrupted(lock.descriptor_, LOCK_EX | LOCK_NB) == 0) return lock;
            error = errno;
            // Only EWOULDBLOCK, meaning another holder, is retried: 10 tries with 5 ms sleeps
            // between them span about 45 ms.
            if (error != EWOULDBLOCK) break;
            if (attempt < kAttempts) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Still blocked after every try means another instance runs, so nothing is returned and no
        // later folder is tried.
        if (error == EWOULDBLOCK) return std::nullopt;
        const std::string reason = "cannot take the lock " + describeErrno(folder.path / lockFileName(), error);
        logLine("The instance lock cannot live in " + folder.path.string() + ": " + reason);
        refusals += (refusals.empty() ? "" : "; ") + reason;
    }
    // Reached only when every folder was refused for reasons other than another holder.
    throw InstanceLockUnavailable("No folder can hold the instance lock: " + refusals);
}

bool SingleInstanceLock::isHeldByAnotherProcess() {
    for (const LockFolder& folder : lockFolders()) {
        const auto lockPath = folder.path / lockFileName();
        const int descriptor = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor < 0) {
            // A missing file or folder stays silent; other open failures are logged and skipped.
            if (errno != ENOENT && errno != ENOTDIR)
                logLine("Cannot read the instance lock " + describeErrno(lockPath, errno));
            continue;
        }
        // Wraps the descriptor only so that it closes on every path out of this iteration.
        const SingleInstanceLock closesDescriptor(descriptor);
        if (!isOwnedByUs(descriptor)) {
            logLine("The instance lock " + lockPath.string() + " belongs to another user");
            continue;
        }
        // A shared lock taken here goes when the descriptor closes. Only EWOULDBLOCK counts as
        // held; other errors move on to the next folder.
        if (flockUninterrupted(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) return true;
    }
    return false;
}

SingleInstanceLock::SingleInstanceLock(SingleInstanceLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

SingleInstanceLock& SingleInstanceLock::operator=(SingleInstanceLock&& other) noexcept {
    if (this != &other) {
        // Closing the old descriptor releases any lock it held before it takes over the other's.
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

SingleInstanceLock::~SingleInstanceLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace spinewise
