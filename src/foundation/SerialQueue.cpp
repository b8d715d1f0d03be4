/*
 * Runs a TaskLoop on a dedicated, named thread, and stops it by posting a quit task and joining
 * the thread.
 */
#include "foundation/SerialQueue.hpp"

#include "foundation/Fatal.hpp"

#include <pthread.h>
#include <future>

namespace spinewise {
namespace {

constexpr std::size_t kThreadNameLength = 15;

}  // namespace

SerialQueue::SerialQueue(std::string label, std::string threadName)
    : label_(std::move(label)), threadName_(threadName.empty() ? label_ : std::move(threadName)),
      thread_([this] { serve(); }) {}

SerialQueue::~SerialQueue() {
    if (isCurrent()) fatalError("SerialQueue \"" + label_ + "\" destroyed on its own thread");
    // Posted like any other task, so tasks queued before it run before the loop quits.
    loop_.post(0, [this] { loop_.quit(); });
    thread_.join();
}

void SerialQueue::sync(const Task& task) {
    if (isCurrent()) fatalError("SerialQueue \"" + label_ + "\": sync called on its own thread");
    std::promise<void> done;
    loop_.post(0, [&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

void SerialQueue::serve() {
    pthread_setname_np(pthread_self(), threadName_.substr(0, kThreadNameLength).c_str());
    loop_.serve();
}

}  // namespace spinewise
