#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spinewise::testing {

/// Writes binary property lists object by object, damaged ones included: each
/// call appends one object and returns its index, which later objects may
/// refer to (also ahead of time). References are `referenceWidth` bytes.
class BinaryPlistBuilder {
public:
    explicit BinaryPlistBuilder(std::size_t referenceWidth = 1) : referenceWidth_(referenceWidth) {}

    /// An object given as its encoded bytes, marker first.
    std::uint64_t raw(std::string encoded) {
        objects_.push_back(std::move(encoded));
        return objects_.size() - 1;
    }
    std::uint64_t integer(std::uint8_t value) { return raw(std::string{'\x10', static_cast<char>(value)}); }
    std::uint64_t ascii(std::string_view text) { return raw(marker(0x50, text.size()) + std::string(text)); }
    std::uint64_t utf16(std::u16string_view text) {
        auto encoded = marker(0x60, text.size());
        for (const auto unit : text) encoded += bigEndian(unit, 2);
        return raw(encoded);
    }
    std::uint64_t array(const std::vector<std::uint64_t>& elements) {
        return raw(marker(0xA0, elements.size()) + references(elements));
    }
    std::uint64_t dictionary(const std::vector<std::uint64_t>& keys, const std::vector<std::uint64_t>& values) {
        return raw(marker(0xD0, keys.size()) + references(keys) + references(values));
    }

    /// The whole file with `top` as its top object.
    std::string bytes(std::uint64_t top) const {
        std::string file = "bplist00";
        std::vector<std::uint64_t> offsets;
        for (const auto& object : objects_) {
            offsets.push_back(file.size());
            file += object;
        }
        const std::size_t offsetWidth = file.size() < 0x100 ? 1 : file.size() < 0x10000 ? 2 : 4;
        const auto tableOffset = file.size();
        for (const auto offset : offsets) file += bigEndian(offset, offsetWidth);
        file += std::string(6, '\0');
        file += static_cast<char>(offsetWidth);
        file += static_cast<char>(referenceWidth_);
        file += bigEndian(objects_.size(), 8) + bigEndian(top, 8) + bigEndian(tableOffset, 8);
        return file;
    }

    /// The trailer's fields, counted from the end of the file.
    static constexpr std::size_t kObjectCountField = 24;
    static constexpr std::size_t kTopObjectField = 16;
    static constexpr std::size_t kOffsetTableField = 8;
    /// `file` with an 8-byte trailer field replaced.
    static std::string withTrailerField(std::string file, std::size_t field, std::uint64_t value) {
        file.replace(file.size() - field, 8, bigEndian(value, 8));
        return file;
    }

    static std::string bigEndian(std::uint64_t value, std::size_t width) {
        std::string bytes(width, '\0');
        for (std::size_t index = width; index-- > 0; value >>= 8) bytes[index] = static_cast<char>(value & 0xFF);
        return bytes;
    }

private:
    /// A marker with the count in its low nibble, or after it as an integer object.
    static std::string marker(unsigned type, std::size_t count) {
        if (count < 0x0F) return std::string(1, static_cast<char>(type | count));
        return std::string{static_cast<char>(type | 0x0F), '\x13'} + bigEndian(count, 8);
    }

    std::string references(const std::vector<std::uint64_t>& indexes) const {
        std::string bytes;
        for (const auto index : indexes) bytes += bigEndian(index, referenceWidth_);
        return bytes;
    }

    std::size_t referenceWidth_;
    std::vector<std::string> objects_;
};

/// `levels` arrays, each holding the next one; the last is empty.
inline std::string nestedArrays(std::size_t levels) {
    BinaryPlistBuilder builder(4);
    for (std::uint64_t level = 0; level + 1 < levels; ++level) builder.array({level + 1});
    builder.array({});
    return builder.bytes(0);
}

/// `levels` arrays, each holding the next one twice: 2^levels arrays once expanded.
inline std::string doubledArrays(std::size_t levels) {
    BinaryPlistBuilder builder;
    for (std::uint64_t level = 0; level + 1 < levels; ++level) builder.array({level + 1, level + 1});
    builder.array({});
    return builder.bytes(0);
}

}  // namespace spinewise::testing
