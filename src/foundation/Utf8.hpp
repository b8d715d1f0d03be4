#pragma once

#include <string>
#include <string_view>

namespace spinewise {

/// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
/// nothing beyond U+10FFFF).
bool isValidUtf8(std::string_view bytes);

/// `bytes` with each maximal ill-formed part replaced by U+FFFD, as Unicode
/// recommends; well-formed text comes back unchanged.
std::string validUtf8(std::string_view bytes);

/// The same, well-formed text handed back without a copy.
std::string validUtf8(std::string&& bytes);

}  // namespace spinewise
