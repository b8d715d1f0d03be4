/*
 * Turns a PlistNode tree into binary property-list bytes in two passes. The Serializer constructor
 * walks the tree depth first. It gives each new object an index, reuses the index of an equal
 * scalar seen before, and records each container's child indices as one run in a shared
 * references_ list. bytes() then writes the objects in index order and notes each one's offset. It
 * follows them with the offset table and the trailer, whose widths depend on the object count and
 * on the final size. The free append functions encode single markers, integers, reals, UIDs and
 * text.
 */
#include "foundation/BinaryPlistWriter.hpp"

#include "foundation/Fatal.hpp"
#include "foundation/Utf8.hpp"

#include <bit>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace spinewise {
namespace {

constexpr std::uint8_t kInteger = 0x10;
constexpr std::uint8_t kReal = 0x20;
constexpr std::uint8_t kAscii = 0x50;
constexpr std::uint8_t kUtf16 = 0x60;
constexpr std::uint8_t kUid = 0x80;
constexpr std::uint8_t kArray = 0xA0;
constexpr std::uint8_t kDictionary = 0xD0;
/// A marker's low nibble when the count follows as an integer object.
constexpr std::size_t kCountFollows = 0x0F;

/// The bytes references and offsets take: 1, 2, 3, 4 or 8.
std::size_t tableWidth(std::uint64_t value) {
    // The thresholds pick the smallest width that holds the value: 255 takes 1 byte, 256 takes 2,
    // 0x123456 takes 3, and anything at or above 2^32 takes 8.
    if (value < 0x100) return 1;
    if (value < 0x10000) return 2;
    if (value < 0x1000000) return 3;
    if (value < 0x100000000) return 4;
    return 8;
}

/// The bytes an integer or a UID takes: 1, 2, 4 or 8.
std::size_t integerWidth(std::uint64_t value) {
    const auto width = tableWidth(value);
    // Integer objects have no 3-byte form, so a value needing 3 bytes, such as 0x123456, is
    // written in 4.
    return width == 3 ? 4 : width;
}

/// log2 of a width of 1, 2, 4 or 8 bytes.
std::uint8_t widthExponent(std::size_t width) { return static_cast<std::uint8_t>(std::countr_zero(width)); }

void appendBigEndian(std::string& out, std::uint64_t value, std::size_t width) {
    // Writes the low `width` bytes of value, most significant first: 0x0102 with width 2 appends
    // 0x01 then 0x02. Bytes above `width` are dropped.
    for (std::size_t shift = width * 8; shift > 0; shift -= 8) out += static_cast<char>((value >> (shift - 8)) & 0xFF);
}

void appendInteger(std::string& out, std::uint64_t value) {
    const auto width = integerWidth(value);
    // The marker's low nibble is the width exponent: 300 needs 2 bytes, so it is written as 0x11,
    // 0x01, 0x2C.
    out += static_cast<char>(kInteger | widthExponent(width));
    appendBigEndian(out, value, width);
}

void appendMarker(std::string& out, std::uint8_t type, std::size_t count) {
    // Counts below 15 fit in the marker's low nibble. From 15 up, the nibble is 0x0F and the count
    // follows as an integer object, so a 20-element array starts 0xAF, 0x10, 0x14.
    out += static_cast<char>(type | (count < kCountFollows ? count : kCountFollows));
    if (count >= kCountFollows) appendInteger(out, count);
}

bool isAscii(std::string_view text) {
    for (const char byte : text)
        if (static_cast<unsigned char>(byte) >= 0x80) return false;
    return true;
}

/// The UTF-16 code units of UTF-8 text (ill-formed parts read as U+FFFD).
std::u16string utf16(std::string_view utf8) {
    // The decoding below takes each sequence's length from its lead byte alone, so it works on the
    // repaired text, not on the raw input.
    const std::string text = validUtf8(utf8);
    std::u16string units;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Keeps the lead byte's payload bits: 0x7F >> 2 is 0x1F for two-byte sequences, 0x0F for
        // three and 0x07 for four.
        char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t index = 1; index < length; ++index)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[at + index]) & 0x3F);
        at += length;
        if (codePoint < 0x10000) {
            units += static_cast<char16_t>(codePoint);
        } else {
            // Code points above U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
            // giving 0xD83D and then 0xDE00.
            codePoint -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (codePoint >> 10));
            units += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        }
    }
    return units;
}

void appendText(std::string& out, const std::string& text) {
    if (isAscii(text)) {
        appendMarker(out, kAscii, text.size());
        out += text;
        return;
    }
    const auto units = utf16(text);
    // The UTF-16 count is in code units, not bytes, so "é" has count 1 followed by two bytes.
    appendMarker(out, kUtf16, units.size());
    for (const char16_t unit : units) appendBigEndian(out, unit, 2);
}

void appendReal(std::string& out, std::uint64_t bits) {
    const auto value = std::bit_cast<double>(bits);
    const auto single = static_cast<float>(value);
    // A value that survives the trip through float takes 4 bytes: 0.5 is written with marker 0x22,
    // while 0.1 keeps all 8 bytes under 0x23. NaN never compares equal, so it always takes 8.
    if (static_cast<double>(single) == value) {
        out += static_cast<char>(kReal | widthExponent(4));
        appendBigEndian(out, std::bit_cast<std::uint32_t>(single), 4);
    } else {
        out += static_cast<char>(kReal | widthExponent(8));
        appendBigEndian(out, bits, 8);
    }
}

void appendUid(std::string& out, std::uint64_t value) {
    // Only the low 32 bits are kept, so a UID takes 1, 2 or 4 bytes.
    value &= 0xFFFFFFFF;
    const auto width = integerWidth(value);
    // The UID marker carries width minus one, not the exponent: a 2-byte UID is 0x81 and a 4-byte
    // one 0x83.
    out += static_cast<char>(kUid | (width - 1));
    appendBigEndian(out, value, width);
}

/// Numbers the objects depth first, storing equal scalars once, and writes them.
class Serializer {
public:
    // All numbering happens here, so bytes() only reads the finished tables.
    explicit Serializer(const PlistNode& top) { number(top); }

    std::string bytes() const {
        std::string out = "bplist00";
        // References are indices into objects_, so their width comes from the object count.
        const auto referenceWidth = tableWidth(objects_.size());
        std::vector<std::uint64_t> offsets;
        offsets.reserve(objects_.size());
        for (const auto& object : objects_) {
            offsets.push_back(out.size());
            append(out, object, referenceWidth);
        }
        // Offsets point into the output, so their width can only be chosen once every object is
        // written; every offset is below out.size().
        const auto offsetWidth = tableWidth(out.size());
        const auto offsetTable = out.size();
        for (const auto offset : offsets) appendBigEndian(out, offset, offsetWidth);
        // The 32-byte trailer holds six unused bytes, the offset width, the reference width, then
        // the object count, the top index and the offset-table start, each in 8 bytes.
        out.append(6, '\0');
        out += static_cast<char>(offsetWidth);
        out += static_cast<char>(referenceWidth);
        appendBigEndian(out, objects_.size(), 8);
        appendBigEndian(out, 0, 8);  // the top object is the first
        appendBigEndian(out, offsetTable, 8);
        return out;
    }

private:
    struct Object {
        const PlistNode* node;
        /// A container's references: where they start in references_.
        std::size_t firstReference = 0;
    };

    std::uint64_t number(const PlistNode& node) {
        // The index is taken before any recursion, so a container comes before its children and
        // the top node gets index 0, which the trailer relies on.
        const std::uint64_t index = objects_.size();
        // A repeated scalar gets the earlier index and adds no object.
        if (const auto equal = earlier(node, index)) return *equal;
        objects_.push_back({&node});
        if (!node.isContainer()) return index;
        // Children are numbered into a local list first, because numbering them appends their own
        // references. Copying them afterwards keeps this container's references contiguous.
        std::vector<std::uint64_t> children;
        children.reserve(node.children().size());
        for (const auto& child : node.children()) children.push_back(number(child));
        // objects_ is indexed again rather than held by reference because the recursion may have
        // reallocated it.
        objects_[index].firstReference = references_.size();
        references_.insert(references_.end(), children.begin(), children.end());
        return index;
    }

    /// The index of an equal scalar numbered before; otherwise nothing, and
    /// `index` is remembered as this scalar's. Containers are never equal.
    std::optional<std::uint64_t> earlier(const PlistNode& node, std::uint64_t index) {
        // try_emplace stores `index` only for a new key; for a known key it leaves the map
        // unchanged and returns the stored index.
        const auto remember = [index](auto& seen, auto key) -> std::optional<std::uint64_t> {
            const auto [found, added] = seen.try_emplace(key, index);
            if (added) return std::nullopt;
            return found->second;
        };
        switch (node.type()) {
        // Strings and keys use separate maps, so a key and a string with the same text become two
        // objects. The views point into the tree's own text.
        case PlistNode::Type::string: return remember(strings_, std::string_view(node.text()));
        case PlistNode::Type::key: return remember(keys_, std::string_view(node.text()));
        // Reals compare by bit pattern, so 0.0 and -0.0 stay apart and equal NaN patterns are
        // shared.
        case PlistNode::Type::real: return remember(reals_, node.bits());
        case PlistNode::Type::unsignedInteger: return remember(integers_, node.bits());
        case PlistNode::Type::uid: return remember(uids_, node.bits());
        case PlistNode::Type::array:
        case PlistNode::Type::dictionary: break;
        }
        return std::nullopt;
    }

    void append(std::string& out, const Object& object, std::size_t referenceWidth) const {
        const PlistNode& node = *object.node;
        // Positions index this container's run in references_, in the order of its children.
        const auto reference = [&](std::size_t position) {
            appendBigEndian(out, references_[object.firstReference + position], referenceWidth);
        };
        const auto count = node.children().size();
        switch (node.type()) {
        case PlistNode::Type::string:
        case PlistNode::Type::key: appendText(out, node.text()); return;
        case PlistNode::Type::real: appendReal(out, node.bits()); return;
        case PlistNode::Type::unsignedInteger: appendInteger(out, node.bits()); return;
        case PlistNode::Type::uid: appendUid(out, node.bits()); return;
        case PlistNode::Type::array:
            appendMarker(out, kArray, count);
            for (std::size_t position = 0; position < count; ++position) reference(position);
            return;
        case PlistNode::Type::dictionary:
            // The count is entries, half the children. All key references (even positions) come
            // first, then all value references (odd positions): two entries write k0 k1 v0 v1.
            appendMarker(out, kDictionary, count / 2);
            for (std::size_t position = 0; position < count; position += 2) reference(position);
            for (std::size_t position = 1; position < count; position += 2) reference(position);
            return;
        }
    }

    std::vector<Object> objects_;
    std::vector<std::uint64_t> references_;
    std::unordered_map<std::string_view, std::uint64_t> strings_;
    std::unordered_map<std::string_view, std::uint64_t> keys_;
    std::unordered_map<std::uint64_t, std::uint64_t> reals_;
    std::unordered_map<std::uint64_t, std::uint64_t> integers_;
    std::unordered_map<std::uint64_t, std::uint64_t> uids_;
};

}  // namespace

// Keeps the double's bit pattern so that appendReal can restore the exact value.
PlistNode PlistNode::real(double value) { return {Type::real, {}, std::bit_cast<std::uint64_t>(value)}; }

PlistNode PlistNode::array(std::vector<PlistNode> elements) {
    PlistNode node(Type::array, {}, 0);
    node.children_ = std::move(elements);
    return node;
}

void PlistNode::append(PlistNode element) {
    if (type_ != Type::array) fatalError("Only an array takes elements");
    children_.push_back(std::move(element));
}

void PlistNode::add(std::string key, PlistNode value) {
    if (type_ != Type::dictionary) fatalError("Only a dictionary takes entries");
    // Each entry is a key node followed by its value; the Serializer tells them apart by the
    // parity of their positions.
    children_.push_back(PlistNode(Type::key, std::move(key), 0));
    children_.push_back(std::move(value));
}

// The temporary Serializer holds pointers into `top`, which lives through the whole call.
std::string binaryPlist(const PlistNode& top) { return Serializer(top).bytes(); }

}  // namespace spinewise
