#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace spinewise {

/// A property-list value to be written: a string, a real, an unsigned
/// integer, a UID, an array or a dictionary (keys in the order added).
class PlistNode {
public:
    enum class Type { string, key, real, unsignedInteger, uid, array, dictionary };

    static PlistNode string(std::string text) { return {Type::string, std::move(text), 0}; }
    static PlistNode real(double value);
    static PlistNode unsignedInteger(std::uint64_t value) { return {Type::unsignedInteger, {}, value}; }
    static PlistNode uid(std::uint64_t value) { return {Type::uid, {}, value}; }
    static PlistNode array(std::vector<PlistNode> elements = {});
    static PlistNode dictionary() { return {Type::dictionary, {}, 0}; }

    /// Adds an element at the end of an array.
    void append(PlistNode element);
    /// Adds an entry at the end of a dictionary; the key must be new.
    void add(std::string key, PlistNode value);

    Type type() const { return type_; }
    bool isContainer() const { return type_ == Type::array || type_ == Type::dictionary; }
    /// A string's or a key's UTF-8 text.
    const std::string& text() const { return text_; }
    /// An integer's or a UID's value, a real's bits.
    std::uint64_t bits() const { return bits_; }
    /// An array's elements; a dictionary's keys and values, each key before its value.
    const std::vector<PlistNode>& children() const { return children_; }

private:
    PlistNode(Type type, std::string text, std::uint64_t bits) : type_(type), text_(std::move(text)), bits_(bits) {}

    Type type_;
    std::string text_;
    std::uint64_t bits_;
    std::vector<PlistNode> children_;
};

/// `top` as a binary property list ("bplist00"), in linear time. The layout
/// is libplist's: objects in depth-first order, a dictionary's keys and
/// values interleaved, each string, key, number and UID of equal value stored
/// once (keys apart from strings), containers never shared; ASCII strings as
/// bytes, others as UTF-16; reals a float is exact for in 4 bytes; integers
/// in the fewest of 1, 2, 4 or 8 bytes, references and offsets of 1, 2, 3, 4 or 8.
std::string binaryPlist(const PlistNode& top);

}  // namespace spinewise
