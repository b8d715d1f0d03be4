#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace spinewise {

/// A model file that does not hold what its reader expects.
class ModelFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads the fields of one protocol buffers message in turn, checking every
/// length against the bytes there are: malformed input throws
/// ModelFormatError, never reads past `bytes`.
class ProtobufReader {
public:
    enum class WireType { varint = 0, fixed64 = 1, lengthDelimited = 2, fixed32 = 5 };

    struct Field {
        std::uint32_t number = 0;
        WireType type = WireType::varint;
        std::uint64_t value = 0;              ///< varint, fixed64 and fixed32 fields
        std::span<const std::uint8_t> bytes;  ///< length-delimited fields
    };

    explicit ProtobufReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool atEnd() const { return position_ >= bytes_.size(); }
    /// The next field; call only while not atEnd().
    Field next();

    /// A packed or single varint field's values appended to `values`.
    template <typename Integer, typename Container>
    static void appendVarints(const Field& field, Container& values);
    /// A packed or single fixed32 field's values, as floats.
    template <typename Container>
    static void appendFloats(const Field& field, Container& values);

    static std::string text(const Field& field) {
        return {reinterpret_cast<const char*>(field.bytes.data()), field.bytes.size()};
    }

private:
    std::uint64_t varint();
    std::span<const std::uint8_t> take(std::uint64_t count);

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

template <typename Integer, typename Container>
void ProtobufReader::appendVarints(const Field& field, Container& values) {
    if (field.type == WireType::varint) {
        values.push_back(static_cast<Integer>(field.value));
        return;
    }
    if (field.type != WireType::lengthDelimited) throw ModelFormatError("integer field of a wrong wire type");
    ProtobufReader packed(field.bytes);
    while (!packed.atEnd()) values.push_back(static_cast<Integer>(packed.varint()));
}

template <typename Container>
void ProtobufReader::appendFloats(const Field& field, Container& values) {
    const auto append = [&](std::uint32_t bits) { values.push_back(std::bit_cast<float>(bits)); };
    if (field.type == WireType::fixed32) {
        append(static_cast<std::uint32_t>(field.value));
        return;
    }
    if (field.type != WireType::lengthDelimited || field.bytes.size() % 4 != 0)
        throw ModelFormatError("float field of a wrong wire type or length");
    for (std::size_t i = 0; i < field.bytes.size(); i += 4)
        append(static_cast<std::uint32_t>(field.bytes[i]) | static_cast<std::uint32_t>(field.bytes[i + 1]) << 8 |
               static_cast<std::uint32_t>(field.bytes[i + 2]) << 16 |
               static_cast<std::uint32_t>(field.bytes[i + 3]) << 24);
}

}  // namespace spinewise
