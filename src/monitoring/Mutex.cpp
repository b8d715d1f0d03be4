/*
 * Wraps a recursive pthread mutex. Any nonzero pthread result is turned into a fatal stop, with a
 * message that mutexFailureMessage builds from the operation and the error code. Each operation's
 * message function names the errno values it knows and falls back to printing the number for any
 * other value.
 */
#include "monitoring/Mutex.hpp"

#include "foundation/Fatal.hpp"

#include <cerrno>

namespace spinewise {
namespace {

// Zero is the pthread success result, and every other value stops the program.
void stopOnFailure(MutexOperation operation, int code) {
    if (code != 0) fatalError(mutexFailureMessage(operation, code));
}

std::string createFailureMessage(int code) {
    switch (code) {
    case ENOMEM: return "Could not create mutex: no memory";
    case EINVAL: return "Could not create mutex: invalid attributes";
    case EAGAIN:
        return "Could not create mutex: EAGAIN (The system temporarily lacks the resources to create another mutex.)";
    default: return "Could not create mutex, unspecified error " + std::to_string(code);
    }
}

std::string lockFailureMessage(int code) {
    switch (code) {
    case EDEADLK: return "Could not lock mutex: a deadlock would have occurred";
    case EINVAL: return "Could not lock mutex: the mutex is invalid";
    default: return "Could not lock mutex: unspecified error " + std::to_string(code);
    }
}

std::string unlockFailureMessage(int code) {
    switch (code) {
    case EPERM: return "Could not unlock mutex: thread does not hold this mutex";
    case EINVAL: return "Could not unlock mutex: the mutex is invalid";
    default: return "Could not unlock mutex: unspecified error " + std::to_string(code);
    }
}

}  // namespace

std::string mutexFailureMessage(MutexOperation operation, int code) {
    switch (operation) {
    case MutexOperation::create: return createFailureMessage(code);
    case MutexOperation::lock: return lockFailureMessage(code);
    case MutexOperation::unlock: return unlockFailureMessage(code);
    }
    // Reached only for a value outside the enumerators; it yields an empty message.
    return {};
}

Mutex::Mutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // The recursive type lets the holding thread relock, and pthread counts the levels.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    const int result = pthread_mutex_init(&mutex_, &attributes);
    // Destroying the attributes does not affect the mutex already initialised from them.
    pthread_mutexattr_destroy(&attributes);
    // The program is stopped only after the attributes have been released.
    stopOnFailure(MutexOperation::create, result);
}

Mutex::~Mutex() { pthread_mutex_destroy(&mutex_); }

void Mutex::lock() { stopOnFailure(MutexOperation::lock, pthread_mutex_lock(&mutex_)); }

bool Mutex::try_lock() {
    const int result = pthread_mutex_trylock(&mutex_);
    // EBUSY means another thread holds the lock. When this thread holds it, the call succeeds and
    // adds a level, and other errors stop the program with the lock message.
    if (result == EBUSY) return false;
    stopOnFailure(MutexOperation::lock, result);
    return true;
}

void Mutex::unlock() { stopOnFailure(MutexOperation::unlock, pthread_mutex_unlock(&mutex_)); }

}  // namespace spinewise
