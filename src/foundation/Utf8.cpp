/*
 * Validates UTF-8 and repairs invalid text by replacing each maximal ill-formed prefix with
 * kReplacementCharacter; both operations are built on sequenceAt's length for each sequence.
 */
#include "foundation/Utf8.hpp"

#include <cstddef>

namespace spinewise {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

/// The length of the well-formed sequence at the start of `bytes`, or of its
/// maximal ill-formed prefix as a negative number (at least one byte).
std::ptrdiff_t sequenceAt(std::string_view bytes) {
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // These second-byte bounds exclude overlong three-byte forms (E0) and surrogates (ED).
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // These bounds make F0 reject overlong four-byte forms and F4 reject code points above the
        // Unicode maximum.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Continuation bytes, C0, C1, and F5 and above cannot start a sequence.
        return -1;
    }
    for (std::size_t index = 1; index < length; ++index) {
        // A truncated sequence counts the bytes seen so far; for example, E2 82 at the end of the
        // input returns -2.
        if (index >= bytes.size()) return -static_cast<std::ptrdiff_t>(index);
        const unsigned char next = byte(index);
        if (next < (index == 1 ? low : 0x80) || next > (index == 1 ? high : 0xBF))
            return -static_cast<std::ptrdiff_t>(index);
    }
    return static_cast<std::ptrdiff_t>(length);
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto length = sequenceAt(bytes);
        if (length < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(length));
    }
    return true;
}

std::string validUtf8(std::string&& bytes) {
    // A valid string is moved out whole, with no copy.
    if (isValidUtf8(bytes)) return std::move(bytes);
    return validUtf8(std::string_view(bytes));
}

std::string validUtf8(std::string_view bytes) {
    if (isValidUtf8(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() + kReplacementCharacter.size());
    while (!bytes.empty()) {
        const auto length = sequenceAt(bytes);
        if (length > 0) {
            text.append(bytes.substr(0, static_cast<std::size_t>(length)));
            bytes.remove_prefix(static_cast<std::size_t>(length));
        } else {
            text.append(kReplacementCharacter);
            // A negative length skips the whole ill-formed prefix, so E2 82 41 becomes one
            // replacement followed by "A".
            bytes.remove_prefix(static_cast<std::size_t>(-length));
        }
    }
    return text;
}

}  // namespace spinewise
