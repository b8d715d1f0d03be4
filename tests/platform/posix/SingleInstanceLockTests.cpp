/*
 * Tests the per-user single-instance lock: where its file lives, who may hold it, and what happens
 * when a folder is unsafe. A second process comes from LockHolder, which spawns the helper program
 * with pipes on its standard input and output, reads its held or busy answer, and can kill it
 * without cleanup. Fixtures point XDG_RUNTIME_DIR, XDG_CACHE_HOME, HOME and TMPDIR at fresh
 * temporary folders and restore them afterwards. The spawned helper inherits these variables, so
 * it looks for the lock in the same place. The folders are tried in order: the runtime folder,
 * then a private folder in the cache, then one under the temporary base.
 */
#include "platform/posix/SingleInstanceLock.hpp"

#include "support/CommonTestSupport.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

// posix_spawn is handed this so the helper inherits the variables the fixtures have just set.
extern char** environ;

namespace spinewise {
namespace {

using ::testing::HasSubstr;

/// The lock-holding helper program, with its standard input and output on pipes.
class LockHolder {
public:
    // Both pipes are close-on-exec, so the helper gets only the two ends that dup2 installs as its
    // standard input and output; dup2 clears the flag on those copies.
    LockHolder() {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        char* arguments[] = {const_cast<char*>(INSTANCE_LOCK_HOLDER), nullptr};
        const int failed = ::posix_spawn(&pid_, INSTANCE_LOCK_HOLDER, &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        // The child's ends are already closed here. The helper therefore sees end of file when
        // toChild_ closes, and answer sees end of file once the helper exits.
        toChild_ = input[1];
        fromChild_ = output[0];
        if (failed) throw std::runtime_error("cannot start the lock holder");
    }
    // A helper still running is killed and reaped before the pipes close, so no child outlives its
    // test.
    ~LockHolder() {
        if (pid_ > 0) kill();
        ::close(toChild_);
        ::close(fromChild_);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    /// The helper's answer, "held" or "busy", after the lines it logged; empty when it ended without one.
    std::string answer() {
        // Lines other than held or busy are the helper's log output and are skipped. On end of
        // file or a read error the partial line, possibly empty, is returned, so the loop ends
        // when the helper does.
        for (;;) {
            std::string line;
            char byte = 0;
            ssize_t got = 0;
            while ((got = ::read(fromChild_, &byte, 1)) == 1 && byte != '\n') line += byte;
            if (line == "held" || line == "busy" || got != 1) return line;
        }
    }

    /// Waits until the helper pauses between two tries for the lock.
    bool waitUntilPausing() const {
        // The first field of /proc/<pid>/syscall is the number of the system call the process is
        // blocked in. A nanosleep there means the helper is waiting before another try. This check
        // works only on Linux.
        const auto syscallFile = "/proc/" + std::to_string(pid_) + "/syscall";
        // 5000 polls about one millisecond apart give the helper roughly five seconds to reach its
        // pause.
        for (int poll = 0; poll < 5000; ++poll) {
            std::ifstream current(syscallFile);
            long number = -1;
            if (current >> number && (number == SYS_clock_nanosleep || number == SYS_nanosleep)) return true;
            ::usleep(1000);
        }
        return false;
    }

    /// Ends the helper the hard way: no destructor of its runs.
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Resetting pid_ stops the destructor from signalling a process that has already been
        // reaped.
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};

/// Points XDG_RUNTIME_DIR at a fresh folder, for this process and its children.
class SingleInstanceLockTest : public ::testing::Test {
protected:
    // runtime is a member built before this body runs, so its folder already exists when the
    // variable names it.
    SingleInstanceLockTest() {
        if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) previous_ = previous;
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    }
    // A variable that was unset before is unset again rather than set to empty.
    ~SingleInstanceLockTest() override {
        if (previous_) {
            ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }

    testing::TemporaryDirectory runtime;

private:
    std::optional<std::string> previous_;
};

// The helper dies by SIGKILL, so only the kernel releasing its lock on exit can free it; the last
// two checks show that is enough.
TEST_F(SingleInstanceLockTest, AnotherProcessHoldingTheLockKeepsUsOutUntilItDies) {
    EXPECT_FALSE(SingleInstanceLock::isHeldByAnotherProcess());
    LockHolder holder;
    ASSERT_EQ(holder.answer(), "held");

    EXPECT_TRUE(SingleInstanceLock::isHeldByAnotherProcess());
    EXPECT_FALSE(SingleInstanceLock::acquire());

    holder.kill();
    EXPECT_FALSE(SingleInstanceLock::isHeldByAnotherProcess());
    EXPECT_TRUE(SingleInstanceLock::acquire());
}

// The lock moves into moved, and resetting the optional destroys the moved-from object. A third
// helper still finds the lock busy, so the move carries the held lock and the emptied source does
// not release it.
TEST_F(SingleInstanceLockTest, TheLockIsHeldWhileTheObjectLivesAndItsMovesToo) {
    std::optional<SingleInstanceLock> lock = SingleInstanceLock::acquire();
    ASSERT_TRUE(lock);
    {
        LockHolder second;
        EXPECT_EQ(second.answer(), "busy");
    }
    const SingleInstanceLock moved = std::move(*lock);
    lock.reset();
    {
        LockHolder third;
        EXPECT_EQ(third.answer(), "busy");
    }
}

TEST_F(SingleInstanceLockTest, AQuickLookDoesNotTurnAStartingProgramAway) {
    // The launcher's look and the program's start may meet: the program tries
    // again while the look holds the lock.
    const auto lockPath = SingleInstanceLock::path();
    { const auto created = SingleInstanceLock::acquire(); }
    // The acquire above, dropped at once, leaves the lock file behind so it can be opened
    // read-only here. The shared flock stands for the launcher's look and makes the helper's
    // exclusive try fail.
    const int look = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(look, 0);
    ASSERT_EQ(::flock(look, LOCK_SH | LOCK_NB), 0);
    LockHolder holder;
    // The look is closed only once the helper sits in its retry pause, which shows it retries
    // instead of answering busy on the first failure.
    ASSERT_TRUE(holder.waitUntilPausing());
    ::close(look);
    EXPECT_EQ(holder.answer(), "held");
}

// The file sits directly in the runtime folder, and it must have mode 0600.
TEST_F(SingleInstanceLockTest, LivesInTheRuntimeFolderReadableByTheUserAlone) {
    EXPECT_EQ(SingleInstanceLock::path(), runtime.path() / "com.brightfold.spinewise.lock");
    const auto lock = SingleInstanceLock::acquire();
    struct stat status {};
    ASSERT_EQ(::stat(SingleInstanceLock::path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);
}

/// Sets or (with nothing) unsets one environment variable while it lives.
class ScopedVariable {
public:
    // name is kept as a pointer, so it must outlive the object; every use here passes a string
    // literal.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* previous = std::getenv(name)) previous_ = previous;
        set(value);
    }
    // Restores the value seen at construction, or unsets the variable if there was none.
    ~ScopedVariable() { set(previous_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<std::string>& value) const {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> previous_;
};

// lstat does not follow a link, so a link in place of the folder reports the link's own mode. The
// 07777 mask keeps the set-id and sticky bits, so a stray one fails a 0700 check.
mode_t folderMode(const std::filesystem::path& folder) {
    struct stat status {};
    EXPECT_EQ(::lstat(folder.c_str(), &status), 0) << folder;
    return status.st_mode & 07777;
}

/// No usable runtime folder: XDG_CACHE_HOME (or HOME) points at a fresh folder.
class WithoutRuntimeFolderTest : public ::testing::TestWithParam<std::optional<std::string>> {
protected:
    // Members are built in declaration order: cache exists before XDG_CACHE_HOME names it, and the
    // variables are restored before the folder is removed.
    testing::TemporaryDirectory cache;
    ScopedVariable runtime_{"XDG_RUNTIME_DIR", GetParam()};
    ScopedVariable cacheHome_{"XDG_CACHE_HOME", cache.path().string()};
};

TEST_P(WithoutRuntimeFolderTest, TheLockLivesInAPrivateFolderOfTheUsersCache) {
    // The parameter leaves XDG_RUNTIME_DIR unset, empty, relative or naming a missing absolute
    // path. Each of these is unusable, so the lock falls back to the com.brightfold.spinewise
    // folder in the cache.
    const auto folder = cache.path() / "com.brightfold.spinewise";
    EXPECT_EQ(SingleInstanceLock::path(), folder / "com.brightfold.spinewise.lock");

    auto lock = SingleInstanceLock::acquire();

    ASSERT_TRUE(lock);
    EXPECT_EQ(folderMode(folder), 0700U);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "com.brightfold.spinewise.lock"));
    // The probe opens the file afresh, so it sees this process's own lock as held.
    EXPECT_TRUE(SingleInstanceLock::isHeldByAnotherProcess()) << "the launcher looks at the same file";
    LockHolder second;
    EXPECT_EQ(second.answer(), "busy");
}

// The name generator gives each parameter a readable suffix: Unset, Empty, Missing for an absolute
// path, and Relative otherwise.
INSTANTIATE_TEST_SUITE_P(RuntimeFolders, WithoutRuntimeFolderTest,
                         ::testing::Values(std::nullopt, "", "relative/run", "/nonexistent/run/user/1000"),
                         [](const auto& testCase) {
                             if (!testCase.param) return std::string("Unset");
                             if (testCase.param->empty()) return std::string("Empty");
                             return std::string(testCase.param->front() == '/' ? "Missing" : "Relative");
                         });

// With no runtime folder, cache, HOME or TMPDIR, the last fallback is /tmp/spinewise- followed by
// the effective user id.
TEST(SingleInstanceLockPath, WithoutRuntimeFolderAndCacheTheLockLivesInAPrivateFolderUnderTmp) {
    const ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
    const ScopedVariable cache("XDG_CACHE_HOME", std::nullopt);
    const ScopedVariable home("HOME", std::nullopt);
    const ScopedVariable temporaryBase("TMPDIR", std::nullopt);
    const std::filesystem::path folder = "/tmp/spinewise-" + std::to_string(::geteuid());
    EXPECT_EQ(SingleInstanceLock::path(), folder / "com.brightfold.spinewise.lock");
}

/// Every folder the lock may live in is a fresh folder of the test's.
class LockFoldersTest : public ::testing::Test {
protected:
    // Each accessor gives the path one folder level would use: the lock straight in the runtime
    // folder, a named subfolder of the cache, and spinewise-<euid> under TMPDIR.
    std::filesystem::path runtimeLock() const { return runtime.path() / "com.brightfold.spinewise.lock"; }
    std::filesystem::path cacheFolder() const { return cache.path() / "com.brightfold.spinewise"; }
    std::filesystem::path temporaryFolder() const {
        return temporary.path() / ("spinewise-" + std::to_string(::geteuid()));
    }

    testing::TemporaryDirectory runtime;
    testing::TemporaryDirectory cache;
    testing::TemporaryDirectory temporary;
    // elsewhere is the target of every planted link. It must stay empty, which shows nothing was
    // made through a link.
    testing::TemporaryDirectory elsewhere;
    ScopedVariable runtime_{"XDG_RUNTIME_DIR", runtime.path().string()};
    ScopedVariable cacheHome_{"XDG_CACHE_HOME", cache.path().string()};
    ScopedVariable temporaryBase_{"TMPDIR", temporary.path().string()};
};

// A runtime folder open to all is passed over and left as it is. The cache subfolder, being ours,
// is narrowed from 0777 to 0700 and used.
TEST_F(LockFoldersTest, AnOpenPrivateFolderOfOursIsClosedToOthers) {
    ::chmod(runtime.path().c_str(), 0777);
    std::filesystem::create_directory(cacheFolder());
    ::chmod(cacheFolder().c_str(), 0777);

    EXPECT_TRUE(SingleInstanceLock::acquire());
    EXPECT_EQ(folderMode(cacheFolder()), 0700U);
    EXPECT_EQ(folderMode(runtime.path()), 0777U) << "the session's runtime folder is not ours to change";
}

TEST_F(LockFoldersTest, AFolderOrLockFileOthersCouldHoldIsPassedOverForTheNextFolder) {
    // Cases that give files away with chown need root, and they are skipped otherwise.
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::filesystem::path lockFolder;
        const char* reason;
    } cases[] = {
        {"runtime folder open to others' writes", [&] { ::chmod(runtime.path().c_str(), 0777); }, cacheFolder(),
         "is open to other users' writes"},
        {"link in place of the runtime lock",
         [&] { std::filesystem::create_symlink(elsewhere.path() / "lock", runtimeLock()); }, cacheFolder(),
         "cannot open the lock"},
        {"link in place of the cache folder",
         [&] {
             ::chmod(runtime.path().c_str(), 0777);
             std::filesystem::create_directory_symlink(elsewhere.path(), cacheFolder());
         },
         temporaryFolder(), "is not a private folder"},
        {"runtime lock of another user",
         [&] {
             std::ofstream(runtimeLock()).put('\n');
             ASSERT_EQ(::chown(runtimeLock().c_str(), 65534, 65534), 0);
         },
         cacheFolder(), "belongs to another user"},
        {"cache folder of another user",
         [&] {
             ::chmod(runtime.path().c_str(), 0777);
             std::filesystem::create_directory(cacheFolder());
             ::chmod(cacheFolder().c_str(), 0700);
             ASSERT_EQ(::chown(cacheFolder().c_str(), 65534, 65534), 0);
         },
         temporaryFolder(), "belongs to another user"},
    };
    // Each case spoils one folder and expects the lock in the next folder, with the reason logged.
    // It then clears all three folders so the next case starts fresh.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.reason) == "belongs to another user" && !root) continue;  // giving files away needs root
        c.spoil();
        testing::LogRecorder log;

        auto lock = SingleInstanceLock::acquire();

        ASSERT_TRUE(lock);
        EXPECT_TRUE(std::filesystem::is_regular_file(c.lockFolder / "com.brightfold.spinewise.lock"));
        EXPECT_THAT(log.lines(), ::testing::Contains(HasSubstr(c.reason)));
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path())) << "nothing made through a link";
        LockHolder second;
        EXPECT_EQ(second.answer(), "busy") << "a second program finds the lock in the same folder";
        // The lock is released before the folders are emptied, so its file can be removed.
        lock.reset();

        // Modes go back to 0700 first, since a case may have opened the runtime folder to 0777 and
        // the next case expects it private.
        for (const auto& folder : {runtime.path(), cache.path(), temporary.path()}) {
            ::chmod(folder.c_str(), 0700);
            for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry);
        }
    }
}

// A lock file owned by another user does not count as a running instance: the probe reports false
// and logs the reason exactly once.
TEST_F(LockFoldersTest, ALockFileOfAnotherUserIsNoInstance) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
    std::ofstream(runtimeLock()).put('\n');
    ASSERT_EQ(::chown(runtimeLock().c_str(), 65534, 65534), 0);

    testing::LogRecorder log;
    EXPECT_FALSE(SingleInstanceLock::isHeldByAnotherProcess());
    EXPECT_THAT(log.lines(), ::testing::ElementsAre(HasSubstr("belongs to another user")));
}

// All three folders are spoiled, so acquire throws InstanceLockUnavailable with a message that
// gathers the reasons, and each folder passed over logs one line.
TEST_F(LockFoldersTest, WithNoUsableFolderTheProgramIsToldWhyAndNothingStops) {
    ::chmod(runtime.path().c_str(), 0777);
    std::filesystem::create_directory_symlink(elsewhere.path(), cacheFolder());
    std::filesystem::create_directory_symlink(elsewhere.path(), temporaryFolder());
    testing::LogRecorder log;

    try {
        SingleInstanceLock::acquire();
        ADD_FAILURE() << "a lock was taken";
    } catch (const InstanceLockUnavailable& unavailable) {
        EXPECT_THAT(unavailable.what(), HasSubstr("is open to other users' writes"));
        EXPECT_THAT(unavailable.what(), HasSubstr("is not a private folder"));
    }
    EXPECT_EQ(log.lines().size(), 3U) << "one line per folder passed over";
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

}  // namespace
}  // namespace spinewise
