#include "platform/posix/SingleInstanceLock.hpp"

#include "foundation/BundleIdentifier.hpp"
#include "foundation/Fatal.hpp"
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

namespace spinewise {
namespace {

std::string describeErrno(const std::filesystem::path& path, int error) {
    return path.string() + ": " + std::strerror(error);
}

bool isOwnedByUs(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && status.st_uid == ::geteuid();
}

/// flock(), tried again when a signal interrupts it.
int flockUninterrupted(int descriptor, int operation) {
    int result = 0;
    do {
        result = ::flock(descriptor, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

std::string lockFileName() { return std::string(kBundleIdentifier) + ".lock"; }

/// The value of an environment variable that holds an absolute path.
std::optional<std::filesystem::path> absolutePathIn(const char* variable) {
    const char* value = std::getenv(variable);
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

/// Where the lock lives without a runtime folder: a folder of ours in the
/// user's cache, or in /tmp when there is no home to find that in.
std::filesystem::path privateFolder() {
    if (const auto cache = absolutePathIn("XDG_CACHE_HOME")) return *cache / kBundleIdentifier;
    if (const auto home = absolutePathIn("HOME")) return *home / ".cache" / kBundleIdentifier;
    return std::filesystem::path("/tmp") / ("spinewise-" + std::to_string(::geteuid()));
}

/// The private folder, created when missing, opened and checked: a real
/// folder (no link) that belongs to us, closed to everyone else. Anything
/// else stops the program.
int openPrivateFolder(const std::filesystem::path& folder) {
    if (const auto error = createPrivateDirectories(folder))
        fatalError("Cannot create the instance lock's folder " + folder.string() + ": " + error.message());
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            fatalError("The instance lock's folder " + folder.string() + " is not a private folder");
        fatalError("Cannot open the instance lock's folder " + describeErrno(folder, errno));
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        fatalError("Cannot open the instance lock's folder " + describeErrno(folder, errno));
    if (status.st_uid != ::geteuid())
        fatalError("The instance lock's folder " + folder.string() + " belongs to another user");
    if ((status.st_mode & 077) != 0 && ::fchmod(descriptor, 0700) != 0)
        fatalError("Cannot close the instance lock's folder to other users " + describeErrno(folder, errno));
    return descriptor;
}

/// Opens (creating) the lock file: in the runtime folder when there is one,
/// else in the private folder.
int openLockFile() {
    constexpr int kFlags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    if (const auto runtime = runtimeFolder()) return ::open((*runtime / lockFileName()).c_str(), kFlags, 0600);
    const int folder = openPrivateFolder(privateFolder());
    const int descriptor = ::openat(folder, lockFileName().c_str(), kFlags, 0600);
    const int error = errno;
    ::close(folder);
    errno = error;
    return descriptor;
}

}  // namespace

std::filesystem::path SingleInstanceLock::path() { return runtimeFolder().value_or(privateFolder()) / lockFileName(); }

std::optional<SingleInstanceLock> SingleInstanceLock::acquire() {
    const auto lockPath = path();
    const int descriptor = openLockFile();
    if (descriptor < 0) fatalError("Cannot open the instance lock " + describeErrno(lockPath, errno));
    SingleInstanceLock lock(descriptor);
    if (!isOwnedByUs(descriptor)) fatalError("The instance lock " + lockPath.string() + " belongs to another user");

    // isHeldByAnotherProcess() holds a shared lock for an instant: a few tries
    // tell that look from a running program.
    constexpr int kAttempts = 10;
    for (int attempt = 1;; ++attempt) {
        if (flockUninterrupted(descriptor, LOCK_EX | LOCK_NB) == 0) return lock;
        if (errno != EWOULDBLOCK) fatalError("Cannot take the instance lock " + describeErrno(lockPath, errno));
        if (attempt == kAttempts) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool SingleInstanceLock::isHeldByAnotherProcess() {
    const auto lockPath = path();
    const int descriptor = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        if (errno != ENOENT) logLine("Cannot read the instance lock " + describeErrno(lockPath, errno));
        return false;
    }
    const SingleInstanceLock closesDescriptor(descriptor);
    if (!isOwnedByUs(descriptor)) {
        logLine("The instance lock " + lockPath.string() + " belongs to another user");
        return false;
    }
    return flockUninterrupted(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

SingleInstanceLock::SingleInstanceLock(SingleInstanceLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

SingleInstanceLock& SingleInstanceLock::operator=(SingleInstanceLock&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

SingleInstanceLock::~SingleInstanceLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace spinewise
