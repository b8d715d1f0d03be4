/*
 * Decodes the protocol buffers wire format one field at a time. next reads a key varint, splits it
 * into field number and wire type, then reads the payload. varint decodes base-128 numbers, and
 * take hands out bounds-checked subspans and advances the position.
 */
#include "detection/ProtobufReader.hpp"

namespace spinewise {
namespace {

constexpr int kMaxVarintBytes = 10;

}  // namespace

ProtobufReader::Field ProtobufReader::next() {
    const std::uint64_t key = varint();
    Field field;
    // Valid field numbers run from 1 to 2^29 - 1; zero or anything larger is malformed.
    if (key >> 3 == 0 || key >> 3 > 0x1fffffff) throw ModelFormatError("field number out of range");
    field.number = static_cast<std::uint32_t>(key >> 3);
    field.type = static_cast<WireType>(key & 7);
    switch (field.type) {
    case WireType::varint: field.value = varint(); break;
    case WireType::fixed64:
    case WireType::fixed32: {
        const auto raw = take(field.type == WireType::fixed64 ? 8 : 4);
        // Fixed-width values are little-endian: the last byte is shifted in first, so bytes 01 00
        // 00 00 give 1.
        for (std::size_t i = raw.size(); i-- > 0;) field.value = field.value << 8 | raw[i];
        break;
    }
    case WireType::lengthDelimited: field.bytes = take(varint()); break;
    default: throw ModelFormatError("unknown wire type " + std::to_string(key & 7));
    }
    return field;
}

std::uint64_t ProtobufReader::varint() {
    std::uint64_t value = 0;
    for (int index = 0; index < kMaxVarintBytes; ++index) {
        if (atEnd()) throw ModelFormatError("message ends inside a number");
        const std::uint8_t byte = bytes_[position_++];
        value |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * index);
        if (!(byte & 0x80)) return value;
    }
    throw ModelFormatError("number longer than ten bytes");
}

std::span<const std::uint8_t> ProtobufReader::take(std::uint64_t count) {
    // Comparing against the bytes left, rather than adding count to the position, cannot overflow
    // for a huge declared length.
    if (count > bytes_.size() - position_) throw ModelFormatError("field reaches past the end of its message");
    const auto taken = bytes_.subspan(position_, static_cast<std::size_t>(count));
    position_ += static_cast<std::size_t>(count);
    return taken;
}

}  // namespace spinewise
