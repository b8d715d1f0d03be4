#pragma once

#include "settings/SettingsStore.hpp"

#include <utility>

namespace spinewise {

/// A record kept in memory only: load gives the last record saved, at first
/// the one it was made with.
class InMemorySettingsStore final : public SettingsStore {
public:
    explicit InMemorySettingsStore(std::optional<State> record) : record_(std::move(record)) {}

    std::optional<State> load() const override { return record_; }
    void save(const State& state) override { record_ = state; }

private:
    std::optional<State> record_;
};

}  // namespace spinewise
