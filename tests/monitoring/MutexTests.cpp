/*
 * Tests a mutex that its holder may lock again and that passes to another thread only after every
 * lock is matched by an unlock. A death test checks that unlock by a thread that does not hold it
 * ends the process with a fatal message. A table test maps each operation and error code to the
 * text mutexFailureMessage gives, including codes it has no wording for. Promises order the two
 * threads so the other thread tries the lock while one lock is still held.
 */
#include "monitoring/Mutex.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <ostream>
#include <string>
#include <thread>

namespace spinewise {
namespace {

TEST(Mutex, HolderMayLockAgainAndReleasesOnlyAfterTheLastUnlock) {
    Mutex mutex;
    std::promise<void> firstUnlocked;
    std::promise<void> release;

    // Three locks and two unlocks leave one lock held while the holder waits for release.
    std::thread holder([&] {
        mutex.lock();
        mutex.lock();
        EXPECT_TRUE(mutex.try_lock()) << "the holder takes it once more without waiting";
        mutex.unlock();
        mutex.unlock();
        firstUnlocked.set_value();
        release.get_future().wait();
        mutex.unlock();
    });
    firstUnlocked.get_future().wait();
    // The holder still has one lock, so try_lock must fail; if it succeeds it is undone so the
    // test can go on.
    if (mutex.try_lock()) {
        ADD_FAILURE() << "another thread took the lock while one lock of the holder was not matched";
        mutex.unlock();
    }
    release.set_value();
    holder.join();

    ASSERT_TRUE(mutex.try_lock()) << "the last unlock releases it";
    mutex.unlock();
}

TEST(MutexDeathTest, UnlockByAThreadThatDoesNotHoldItStopsTheProgram) {
    // The statements start threads, so the death test runs them in a freshly started copy of the
    // test program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* expected = "Fatal error: Could not unlock mutex: thread does not hold this mutex";
    EXPECT_DEATH(
        {
            Mutex mutex;
            mutex.lock();
            std::thread([&] { mutex.unlock(); }).join();
        },
        expected);
    // A mutex that was never locked fails in the same way.
    EXPECT_DEATH(Mutex().unlock(), expected);
}

struct FailureCase {
    MutexOperation operation;
    int code;
    std::string message;
};

// Names each case after its message in test listings.
void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.message; }

class MutexFailureMessage : public testing::TestWithParam<FailureCase> {};

TEST_P(MutexFailureMessage, NamesTheFailure) {
    EXPECT_EQ(mutexFailureMessage(GetParam().operation, GetParam().code), GetParam().message);
}

// Codes with no wording give "unspecified error" and the number; for create this follows a comma
// instead of a colon.
INSTANTIATE_TEST_SUITE_P(
    EveryOperation, MutexFailureMessage,
    testing::Values(
        FailureCase{MutexOperation::create, ENOMEM, "Could not create mutex: no memory"},
        FailureCase{MutexOperation::create, EINVAL, "Could not create mutex: invalid attributes"},
        FailureCase{MutexOperation::create, EAGAIN,
                    "Could not create mutex: EAGAIN (The system temporarily lacks the resources to create another "
                    "mutex.)"},
        FailureCase{MutexOperation::create, EBUSY,
                    "Could not create mutex, unspecified error " + std::to_string(EBUSY)},
        FailureCase{MutexOperation::lock, EDEADLK, "Could not lock mutex: a deadlock would have occurred"},
        FailureCase{MutexOperation::lock, EINVAL, "Could not lock mutex: the mutex is invalid"},
        FailureCase{MutexOperation::lock, EAGAIN, "Could not lock mutex: unspecified error " + std::to_string(EAGAIN)},
        FailureCase{MutexOperation::unlock, EPERM, "Could not unlock mutex: thread does not hold this mutex"},
        FailureCase{MutexOperation::unlock, EINVAL, "Could not unlock mutex: the mutex is invalid"},
        FailureCase{MutexOperation::unlock, 4242, "Could not unlock mutex: unspecified error 4242"}));

}  // namespace
}  // namespace spinewise
