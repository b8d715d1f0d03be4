// The settings file reader, as the load runs it: any text gives a record or
// an exception the load catches; the one-pass reader of the history agrees
// with the JSON tree on every text, and a record that was read is written as
// the tree would write it and reads back as itself.
#include "FuzzCheck.hpp"

#include "settings/BoundedJson.hpp"
#include "settings/SettingsFileText.hpp"
#include "settings/State.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>

namespace {

using namespace spinewise;

std::string treeText(const State& state) {
    return toJson(state).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> treeReading(std::string_view text) {
    try {
        return treeText(stateFromJson(parseBoundedJson(text)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<State> state;
    try {
        state = stateFromSettingsFileText(text);
    } catch (const std::exception&) {
        // The load keeps such a file aside.
    }
    const auto tree = treeReading(text);
    fuzz::require(state.has_value() == tree.has_value(), "both readers accept the same texts");
    if (!state) return 0;
    const auto written = settingsFileText(*state);
    fuzz::require(written == *tree, "both readers read the same record, written as the tree writes it");
    fuzz::require(settingsFileText(stateFromSettingsFileText(written)) == written, "a written record reads back");
    return 0;
}
