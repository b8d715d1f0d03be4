#pragma once

#include "foundation/ObserverRegistry.hpp"

#include <string>
#include <string_view>

namespace spinewise {

/// Named events without sender or payload, delivered synchronously on the
/// posting thread to every observer of the name. The program owns its centres
/// and hands them to whoever posts or observes.
class NotificationCenter {
public:
    [[nodiscard]] ObservationToken addObserver(std::string name, ObserverRegistry::Callback callback) {
        return observers_.add(std::move(name), std::move(callback));
    }
    void post(std::string_view name) const { observers_.notify(name); }

private:
    ObserverRegistry observers_;
};

}  // namespace spinewise
