/*
 * Converts State to and from the settings file's JSON object, driving both directions from the
 * kSettings table so that each setting is written and read under the same key. Overloads of
 * encoded, store and read pick the conversion by member type. Reading checks types through
 * JsonObjectReader, decodes the history entry by entry, then passes the record through
 * withValuesInRange.
 */
#include "settings/JsonObjectReader.hpp"
#include "settings/SettingRanges.hpp"
#include "settings/State.hpp"

#include <nlohmann/json.hpp>

namespace spinewise {
namespace {

nlohmann::json encoded(double value) { return value; }
nlohmann::json encoded(bool value) { return value; }
nlohmann::json encoded(const std::string& value) { return value; }
nlohmann::json encoded(const KeyShortcut& shortcut) { return toJson(shortcut); }
nlohmann::json encoded(const Color& color) {
    return {{"red", color.red}, {"green", color.green}, {"blue", color.blue}, {"alpha", color.alpha}};
}

/// Stores a setting under its key; an absent optional one is left out.
template <class Value>
void store(nlohmann::json& json, std::string_view key, const Value& value) {
    json[key] = encoded(value);
}
template <class Value>
void store(nlohmann::json& json, std::string_view key, const std::optional<Value>& value) {
    // An absent optional is not written at all, not even as null.
    if (value) json[key] = encoded(*value);
}

void read(const JsonObjectReader& reader, std::string_view key, double& value) { value = reader.number(key); }
void read(const JsonObjectReader& reader, std::string_view key, bool& value) { value = reader.boolean(key); }
void read(const JsonObjectReader& reader, std::string_view key, std::string& value) { value = reader.string(key); }
void read(const JsonObjectReader& reader, std::string_view key, std::optional<std::string>& value) {
    value = reader.optionalString(key);
}
void read(const JsonObjectReader& reader, std::string_view key, std::optional<KeyShortcut>& value) {
    const auto* member = reader.optionalMember(key);
    // A present key shortcut is decoded by keyShortcutFromJson, whose errors pass through
    // unchanged.
    value = member ? std::optional(keyShortcutFromJson(*member)) : std::nullopt;
}
void read(const JsonObjectReader& reader, std::string_view key, Color& value) {
    const JsonObjectReader color(reader.object(key), std::string(key));
    // Each channel takes the same number check as a top-level setting; their ranges are checked
    // later by withValuesInRange.
    value = {color.number("red"), color.number("green"), color.number("blue"), color.number("alpha")};
}

std::vector<Posture> historyFromJson(const nlohmann::json& json) {
    std::vector<Posture> history;
    history.reserve(json.size());
    for (const auto& element : json) {
        try {
            history.push_back(postureFromJson(element));
        } catch (const PostureDecodingError& error) {
            // The count pushed so far is the failing element's index: if the fourth element fails,
            // three are in and the message says "history element 3".
            throw PostureDecodingError("history element " + std::to_string(history.size()) + ": " + error.what());
        }
    }
    return history;
}

}  // namespace

nlohmann::json toJson(const State& state) {
    auto json = nlohmann::json::object();
    forEachSetting([&]<auto member>(Setting<member> setting) { store(json, setting.key, state.*member); });
    // Written after the settings, as the last member of the object.
    auto& history = json["history"] = nlohmann::json::array();
    for (const auto& posture : state.history) history.push_back(toJson(posture));
    return json;
}

State stateFromJson(const nlohmann::json& json) {
    const JsonObjectReader reader(json, "");
    State state;
    forEachSetting([&]<auto member>(Setting<member> setting) { read(reader, setting.key, state.*member); });
    state.history = historyFromJson(reader.array("history"));
    // Out-of-range numbers take their defaults here rather than throwing.
    return withValuesInRange(std::move(state));
}

}  // namespace spinewise
