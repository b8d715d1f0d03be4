/*
 * Tasks from async and asyncAfter go into one deadline-ordered store under the mutex, stamped with
 * the virtual clock's time plus their delay. advance then pops them one at a time on the owning
 * thread and runs each with the lock released. A task may therefore submit more work, and that
 * work still runs in the same advance if it falls due before the end.
 */
#include "support/VirtualMainQueue.hpp"

#include "foundation/Fatal.hpp"

#include <algorithm>

namespace spinewise {

void VirtualMainQueue::async(Task task) { push(0, std::move(task)); }

DelayedTask VirtualMainQueue::asyncAfter(TimeInterval delay, Task task) {
    auto [handle, guarded] = DelayedTask::make(std::move(task));
    push(delay, std::move(guarded));
    return handle;
}

void VirtualMainQueue::push(TimeInterval delay, Task task) {
    const std::lock_guard lock(mutex_);
    // A negative delay counts as zero, so no task is stamped earlier than now: at time 5 with
    // delay -2 the deadline is 5.
    tasks_.push(clock_.now() + std::max(delay, 0.0), std::move(task));
}

std::size_t VirtualMainQueue::pendingTaskCount() const {
    const std::lock_guard lock(mutex_);
    return tasks_.size();
}

void VirtualMainQueue::advance(TimeInterval seconds) {
    if (!isCurrent()) fatalError("VirtualMainQueue advanced off the thread that created it");
    const TimeInterval end = clock_.now() + std::max(seconds, 0.0);
    while (true) {
        std::unique_lock lock(mutex_);
        auto due = tasks_.popDue(end);
        // The lock is released before the task runs, so the task can call async without
        // deadlocking; work it adds that is due by the end is popped on a later pass.
        lock.unlock();
        if (!due) break;
        clock_.set(due->first);
        Task task = std::move(due->second);
        task();
    }
    clock_.set(end);
}

}  // namespace spinewise
