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
#include <optional>
#include <string>

extern char** environ;

namespace spinewise {
namespace {

using ::testing::HasSubstr;

/// The lock-holding helper program, with its standard input and output on pipes.
class LockHolder {
public:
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
        toChild_ = input[1];
        fromChild_ = output[0];
        if (failed) throw std::runtime_error("cannot start the lock holder");
    }
    ~LockHolder() {
        if (pid_ > 0) kill();
        ::close(toChild_);
        ::close(fromChild_);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    /// The helper's one line: "held" or "busy".
    std::string answer() {
        std::string line;
        char byte = 0;
        while (::read(fromChild_, &byte, 1) == 1 && byte != '\n') line += byte;
        return line;
    }

    /// Waits until the helper pauses between two tries for the lock.
    bool waitUntilPausing() const {
        const auto syscallFile = "/proc/" + std::to_string(pid_) + "/syscall";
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
    SingleInstanceLockTest() {
        if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) previous_ = previous;
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    }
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
    const int look = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(look, 0);
    ASSERT_EQ(::flock(look, LOCK_SH | LOCK_NB), 0);
    LockHolder holder;
    ASSERT_TRUE(holder.waitUntilPausing());
    ::close(look);
    EXPECT_EQ(holder.answer(), "held");
}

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
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* previous = std::getenv(name)) previous_ = previous;
        set(value);
    }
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

mode_t folderMode(const std::filesystem::path& folder) {
    struct stat status {};
    EXPECT_EQ(::lstat(folder.c_str(), &status), 0) << folder;
    return status.st_mode & 07777;
}

/// No usable runtime folder: XDG_CACHE_HOME (or HOME) points at a fresh folder.
class WithoutRuntimeFolderTest : public ::testing::TestWithParam<std::optional<std::string>> {
protected:
    testing::TemporaryDirectory cache;
    ScopedVariable runtime_{"XDG_RUNTIME_DIR", GetParam()};
    ScopedVariable cacheHome_{"XDG_CACHE_HOME", cache.path().string()};
};

TEST_P(WithoutRuntimeFolderTest, TheLockLivesInAPrivateFolderOfTheUsersCache) {
    const auto folder = cache.path() / "com.brightfold.spinewise";
    EXPECT_EQ(SingleInstanceLock::path(), folder / "com.brightfold.spinewise.lock");

    auto lock = SingleInstanceLock::acquire();

    ASSERT_TRUE(lock);
    EXPECT_EQ(folderMode(folder), 0700U);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "com.brightfold.spinewise.lock"));
    EXPECT_TRUE(SingleInstanceLock::isHeldByAnotherProcess()) << "the launcher looks at the same file";
    LockHolder second;
    EXPECT_EQ(second.answer(), "busy");
}

INSTANTIATE_TEST_SUITE_P(RuntimeFolders, WithoutRuntimeFolderTest,
                         ::testing::Values(std::nullopt, "", "relative/run", "/nonexistent/run/user/1000"),
                         [](const auto& testCase) {
                             if (!testCase.param) return std::string("Unset");
                             if (testCase.param->empty()) return std::string("Empty");
                             return std::string(testCase.param->front() == '/' ? "Missing" : "Relative");
                         });

TEST(SingleInstanceLockPath, WithoutRuntimeFolderAndCacheTheLockLivesInAPrivateFolderUnderTmp) {
    const ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
    const ScopedVariable cache("XDG_CACHE_HOME", std::nullopt);
    const ScopedVariable home("HOME", std::nullopt);
    const std::filesystem::path folder = "/tmp/spinewise-" + std::to_string(::geteuid());
    EXPECT_EQ(SingleInstanceLock::path(), folder / "com.brightfold.spinewise.lock");
}

class PrivateLockFolderTest : public ::testing::Test {
protected:
    std::filesystem::path folder() const { return cache.path() / "com.brightfold.spinewise"; }

    testing::TemporaryDirectory cache;
    ScopedVariable runtime_{"XDG_RUNTIME_DIR", std::nullopt};
    ScopedVariable cacheHome_{"XDG_CACHE_HOME", cache.path().string()};
};

TEST_F(PrivateLockFolderTest, AnOpenFolderOfOursIsClosedToOthers) {
    std::filesystem::create_directory(folder());
    ::chmod(folder().c_str(), 0777);

    EXPECT_TRUE(SingleInstanceLock::acquire());
    EXPECT_EQ(folderMode(folder()), 0700U);
}

using PrivateLockFolderDeathTest = PrivateLockFolderTest;

TEST_F(PrivateLockFolderDeathTest, ASymbolicLinkInPlaceOfTheFolderIsRefused) {
    const testing::TemporaryDirectory elsewhere;
    std::filesystem::create_symlink(elsewhere.path(), folder());
    EXPECT_DEATH(SingleInstanceLock::acquire(), "Fatal error: The instance lock's folder .* is not a private folder");
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

TEST_F(PrivateLockFolderDeathTest, AFolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder away needs root";
    std::filesystem::create_directory(folder());
    ::chmod(folder().c_str(), 0700);
    ASSERT_EQ(::chown(folder().c_str(), 65534, 65534), 0);
    EXPECT_DEATH(SingleInstanceLock::acquire(), "Fatal error: The instance lock's folder .* belongs to another user");
}

using SingleInstanceLockDeathTest = SingleInstanceLockTest;

TEST_F(SingleInstanceLockDeathTest, ALockFileThatIsNotOursStopsTheProgramAndIsNoInstance) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
    const auto lockPath = SingleInstanceLock::path();
    { const auto created = SingleInstanceLock::acquire(); }
    ASSERT_EQ(::chown(lockPath.c_str(), 65534, 65534), 0);
    EXPECT_DEATH(SingleInstanceLock::acquire(), "Fatal error: The instance lock .* belongs to another user");

    testing::LogRecorder log;
    EXPECT_FALSE(SingleInstanceLock::isHeldByAnotherProcess());
    EXPECT_THAT(log.lines(), ::testing::ElementsAre(HasSubstr("belongs to another user")));
}

TEST_F(SingleInstanceLockDeathTest, ASymbolicLinkInPlaceOfTheLockFileStopsTheProgram) {
    const auto target = runtime.path() / "elsewhere";
    std::filesystem::create_symlink(target, SingleInstanceLock::path());
    EXPECT_DEATH(SingleInstanceLock::acquire(), "Fatal error: Cannot open the instance lock");
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace spinewise
