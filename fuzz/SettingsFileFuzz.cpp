// The settings file reader, as the load runs it: any text gives a record or
// an exception the load catches, and a record that was read encodes again.
#include "settings/BoundedJson.hpp"
#include "settings/State.hpp"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace spinewise;
    try {
        const auto state = stateFromJson(parseBoundedJson({reinterpret_cast<const char*>(data), size}));
        [[maybe_unused]] const auto text = toJson(state).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
        // The load keeps such a file aside.
    }
    return 0;
}
