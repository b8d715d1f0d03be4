/*
 * Reads typed members of one JSON object and throws JsonDecodingError, naming the member by its
 * dotted path, when a member is missing or has the wrong type. Each typed getter finds the member
 * through required() and reports a wrong type through fail(). path_ prefixes every key, so a
 * reader made for a nested object reports "a.b" rather than "b".
 */
#include "settings/JsonObjectReader.hpp"

#include <cmath>
#include <limits>

namespace spinewise {

JsonObjectReader::JsonObjectReader(const nlohmann::json& json, std::string path) : json_(json), path_(std::move(path)) {
    // A value that is not an object is refused here, so every getter can call find on json_; an
    // empty path is named "the top level" in the message.
    if (!json_.is_object())
        throw JsonDecodingError((path_.empty() ? std::string("the top level") : "\"" + path_ + "\"") +
                                " is not a JSON object");
}

double JsonObjectReader::number(std::string_view key) const {
    const auto& value = required(key);
    if (!value.is_number()) fail(key, "a number");
    return value.get<double>();
}

int JsonObjectReader::integer(std::string_view key) const {
    const auto& value = required(key);
    if (!value.is_number()) fail(key, "a whole number");
    // A float is accepted only when it has no fraction and fits in int: 3.0 gives 3, while 3.5 and
    // 1e10 fail.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
            number > std::numeric_limits<int>::max())
            fail(key, "a whole number");
        return static_cast<int>(number);
    }
    // Unsigned values are compared as uint64, so values above the int64 range are refused too.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            fail(key, "a whole number");
        return static_cast<int>(value.get<std::uint64_t>());
    }
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        fail(key, "a whole number");
    return static_cast<int>(number);
}

bool JsonObjectReader::boolean(std::string_view key) const {
    const auto& value = required(key);
    if (!value.is_boolean()) fail(key, "true or false");
    return value.get<bool>();
}

std::string JsonObjectReader::string(std::string_view key) const {
    const auto& value = required(key);
    if (!value.is_string()) fail(key, "a string");
    return value.get<std::string>();
}

const nlohmann::json& JsonObjectReader::object(std::string_view key) const {
    const auto& value = required(key);
    if (!value.is_object()) fail(key, "an object");
    return value;
}

const nlohmann::json& JsonObjectReader::array(std::string_view key) const {
    const auto& value = required(key);
    if (!value.is_array()) fail(key, "an array");
    return value;
}

const nlohmann::json* JsonObjectReader::optionalMember(std::string_view key) const {
    const auto member = json_.find(key);
    // A member set to null counts as absent, so optionalString returns nothing for it instead of
    // failing with "is not a string".
    if (member == json_.end() || member->is_null()) return nullptr;
    return &*member;
}

std::optional<std::string> JsonObjectReader::optionalString(std::string_view key) const {
    if (!optionalMember(key)) return std::nullopt;
    return string(key);
}

std::string JsonObjectReader::pathOf(std::string_view key) const {
    // Example: path "a" and key "b" give "a.b"; with an empty path the result is just "b".
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

const nlohmann::json& JsonObjectReader::required(std::string_view key) const {
    const auto member = json_.find(key);
    if (member == json_.end()) throw JsonDecodingError("missing key \"" + pathOf(key) + "\"");
    return *member;
}

void JsonObjectReader::fail(std::string_view key, std::string_view expectation) const {
    throw JsonDecodingError("\"" + pathOf(key) + "\" is not " + std::string(expectation));
}

}  // namespace spinewise
