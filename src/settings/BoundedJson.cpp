#include "settings/BoundedJson.hpp"

#include "settings/JsonObjectReader.hpp"

namespace spinewise {

nlohmann::json parseBoundedJson(std::string_view text) {
    // The parser itself keeps no recursion; `depth` counts the containers around the one starting.
    const auto refuseDeepNesting = [](int depth, nlohmann::json::parse_event_t event, const nlohmann::json&) {
        const bool opens =
            event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
        if (opens && static_cast<std::size_t>(depth) >= kMaxJsonDepth)
            throw JsonDecodingError("objects and arrays nest deeper than " + std::to_string(kMaxJsonDepth));
        return true;
    };
    return nlohmann::json::parse(text, refuseDeepNesting);
}

}  // namespace spinewise
