#pragma once

#include "settings/State.hpp"

#include <optional>

namespace spinewise {

/// Where Preferences keeps its record between runs.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    /// The stored record, or nothing when there is none that can be used.
    virtual std::optional<State> load() const = 0;
    virtual void save(const State& state) = 0;
};

}  // namespace spinewise
