#pragma once

#include "foundation/Queue.hpp"
#include "settings/SettingsStore.hpp"
#include "settings/State.hpp"

#include <memory>
#include <optional>

namespace spinewise {

/// A store that also writes in the background: saveInBackground hands a
/// record to `queue`, which writes it to the wrapped store, so that the caller
/// never waits for the disk. Records handed over while one is being written
/// are coalesced: only the newest is written next. save() is the save at
/// termination: it drops the record still waiting, waits for the one being
/// written and writes its own on the calling thread, so that it is the last
/// write; records handed over afterwards are ignored.
class SettingsWriter final : public SettingsStore {
public:
    SettingsWriter(std::unique_ptr<SettingsStore> store, Queue& queue);
    /// Drops the record still waiting and waits for the one being written.
    ~SettingsWriter() override;
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    std::optional<State> load() const override;
    void save(const State& state) override;

    /// Writes `state` on the queue, unless a newer record comes first or save() came before.
    void saveInBackground(State state);

private:
    struct Shared;
    /// Stops background writes: drops the record still waiting, waits for the one being written.
    void close();
    static void writeWaiting(Shared& shared);

    std::shared_ptr<Shared> shared_;
    Queue& queue_;
};

}  // namespace spinewise
