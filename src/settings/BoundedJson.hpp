#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace spinewise {

/// Objects and arrays nested deeper than this are refused: the tree is later
/// copied and written by recursive code.
inline constexpr std::size_t kMaxJsonDepth = 64;

/// Throws JsonDecodingError when objects and arrays of `text` nest deeper than
/// kMaxJsonDepth. One pass over the bytes: brackets inside strings are skipped,
/// anything else that is not JSON is left to the parser.
void refuseDeepJsonNesting(std::string_view text);

/// The JSON value of `text`. Throws nlohmann::json::exception when it is not
/// JSON, and JsonDecodingError when objects and arrays nest deeper than kMaxJsonDepth.
nlohmann::json parseBoundedJson(std::string_view text);

}  // namespace spinewise
