/*
 * Rejects JSON that nests too deep, using a scan of brackets that skips string contents, before
 * nlohmann parses it.
 */
#include "settings/BoundedJson.hpp"

#include "settings/JsonObjectReader.hpp"

namespace spinewise {

void refuseDeepJsonNesting(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // A backslash escapes only the next character. So in "a\"b" the quote after the
            // backslash stays inside the string, while in "\\" the second backslash is the escaped
            // one and the quote that follows ends the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            // For example, with kMaxJsonDepth at 64, the 65th open bracket throws.
            if (++depth > kMaxJsonDepth)
                throw JsonDecodingError("objects and arrays nest deeper than " + std::to_string(kMaxJsonDepth));
            break;
        case ']':
        case '}':
            // An extra closing bracket does not push the depth below zero. The parser rejects such
            // text.
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
}

nlohmann::json parseBoundedJson(std::string_view text) {
    // A parse callback would make nlohmann's parser quadratic on long arrays; the depth is checked first instead.
    refuseDeepJsonNesting(text);
    return nlohmann::json::parse(text);
}

}  // namespace spinewise
