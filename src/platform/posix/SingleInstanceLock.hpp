#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace spinewise {

/// No folder could hold the instance lock; the message gives each one's reason.
struct InstanceLockUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// One running program per user: an exclusive flock() on the file
/// "com.brightfold.spinewise.lock", held while the lock object lives. The
/// kernel drops it when the process ends, however it ends. The file lives in
/// the first usable of these folders: the user's runtime folder
/// ($XDG_RUNTIME_DIR, when it is ours and closed to others' writes), then
/// private folders of ours that nobody else can pre-empt:
/// "$XDG_CACHE_HOME/com.brightfold.spinewise" (else
/// "$HOME/.cache/com.brightfold.spinewise"), then "spinewise-<uid>" in $TMPDIR
/// or /tmp. A folder, or a lock file in it, that is a link, belongs to another
/// user or cannot be opened is passed over with one log line.
class SingleInstanceLock {
public:
    /// Takes the lock, or nothing when another process holds it. Private
    /// folders are created with mode 0700, and closed to others when open.
    /// Throws InstanceLockUnavailable when no folder can hold the lock.
    static std::optional<SingleInstanceLock> acquire();

    /// Whether another process holds the lock in any of the folders; takes no
    /// lock of its own beyond an instant's look.
    static bool isHeldByAnotherProcess();

    /// The lock file in the first folder, usable or not; creates nothing.
    static std::filesystem::path path();

    SingleInstanceLock(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock& operator=(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
    ~SingleInstanceLock();

private:
    explicit SingleInstanceLock(int descriptor) : descriptor_(descriptor) {}

    int descriptor_ = -1;
};

}  // namespace spinewise
