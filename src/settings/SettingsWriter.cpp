/*
 * Wraps a SettingsStore so records are written on a queue while the caller moves on, with at most
 * one queued task at a time. Shared holds the waiting record and the writing and closed flags
 * under one mutex; queued tasks capture it, not the writer. close marks it closed, drops the
 * waiting record and blocks until a running write ends, which save and the destructor rely on.
 */
#include "settings/SettingsWriter.hpp"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace spinewise {

// Queued tasks hold this, not the writer: one that runs after the writer is gone finds nothing waiting.
struct SettingsWriter::Shared {
    explicit Shared(std::unique_ptr<SettingsStore> wrapped) : store(std::move(wrapped)) {}

    const std::unique_ptr<SettingsStore> store;
    std::mutex mutex;
    std::condition_variable writeEnded;
    std::optional<State> waiting;
    bool writing = false;
    bool closed = false;
};

SettingsWriter::SettingsWriter(std::unique_ptr<SettingsStore> store, Queue& queue)
    : shared_(std::make_shared<Shared>(std::move(store))), queue_(queue) {}

SettingsWriter::~SettingsWriter() { close(); }

std::optional<State> SettingsWriter::load() const { return shared_->store->load(); }

void SettingsWriter::save(const State& state) {
    close();
    shared_->store->save(state);
}

void SettingsWriter::close() {
    std::unique_lock lock(shared_->mutex);
    shared_->closed = true;
    shared_->waiting.reset();
    shared_->writeEnded.wait(lock, [&] { return !shared_->writing; });
}

void SettingsWriter::saveInBackground(State state) {
    {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->closed) return;
        // A waiting record means a task is already queued and will pick up this newer one: three
        // calls before the task runs give one task, which writes the third record.
        const bool taskQueued = shared_->waiting.has_value();
        shared_->waiting = std::move(state);
        if (taskQueued) return;
    }
    queue_.async([shared = shared_] { writeWaiting(*shared); });
}

void SettingsWriter::writeWaiting(Shared& shared) {
    State state;
    {
        const std::lock_guard lock(shared.mutex);
        if (!shared.waiting) return;
        state = std::move(*shared.waiting);
        shared.waiting.reset();
        shared.writing = true;
    }
    // Written outside the lock, so saveInBackground is not held up by the disk; writing lets close
    // wait for this write to end.
    shared.store->save(state);
    {
        const std::lock_guard lock(shared.mutex);
        shared.writing = false;
    }
    shared.writeEnded.notify_all();
}

}  // namespace spinewise
