#pragma once

#include <filesystem>
#include <optional>

namespace spinewise {

/// One running program per user: an exclusive flock() on the file
/// "com.brightfold.spinewise.lock", held while the lock object lives. The
/// kernel drops it when the process ends, however it ends. The file lives in
/// the user's runtime folder ($XDG_RUNTIME_DIR); when that is unset or missing,
/// in a private folder of ours that nobody else can pre-empt:
/// "$XDG_CACHE_HOME/com.brightfold.spinewise", else
/// "$HOME/.cache/com.brightfold.spinewise", else "/tmp/spinewise-<uid>".
class SingleInstanceLock {
public:
    /// Takes the lock, or nothing when another process holds it. The private
    /// folder is created with mode 0700 and must be a folder of ours (no link);
    /// a folder or lock file that cannot be opened, or that belongs to another
    /// user, stops the program.
    static std::optional<SingleInstanceLock> acquire();

    /// Whether another process holds the lock; takes no lock of its own beyond
    /// an instant's look.
    static bool isHeldByAnotherProcess();

    /// The lock file for the current environment; creates nothing.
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
