/*
 * Tells, without building any objects, whether bytes form a binary property list within fixed
 * size, count and depth limits, and returns the first problem found or nothing. Checker reads the
 * trailer and checks the offset table. It then walks depth-first from the top object, decoding
 * each marker to keep the object's bytes inside the object area and to collect its child
 * references. Each object's expansion is memoised, so a shared object is parsed once while its
 * totals still count at every reference. Problems are thrown as Problem and caught only in
 * binaryPlistProblem.
 */
#include "foundation/BinaryPlistCheck.hpp"

#include <algorithm>
#include <vector>

namespace spinewise {
namespace {

constexpr std::string_view kMagic = "bplist00";
// Bytes 0 to 5 of the trailer are not read; then come the offset width, the reference width, and
// 8-byte big-endian object count, top object and offset-table start.
constexpr std::size_t kTrailerSize = 32;

/// Thrown inside the check; binaryPlistProblem turns it into its answer.
struct Problem {
    std::string what;
};

// Being noreturn lets object's default case end without a return value.
[[noreturn]] void fail(std::string what) { throw Problem{std::move(what)}; }

// Builds an unsigned number from width bytes, most significant first: bytes 01 02 with width 2
// give 258. The caller keeps at + width inside bytes, and a width of at most 8 keeps every byte in
// the result.
std::uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t index = 0; index < width; ++index)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + index]);
    return value;
}

/// Offsets and references take 1 to 8 bytes (libplist writes 3 where 2 are too few).
bool isFieldWidth(std::uint64_t width) { return width >= 1 && width <= 8; }

/// libplist ends its strings at U+0000 but keeps their full length, and stops
/// the program when the two differ. Other ill-formed text is the reader's to repair.
bool hasNul(std::string_view bytes) { return bytes.find('\0') != std::string_view::npos; }

// Takes units two bytes at a time, so the length must be even, as case 0x6 makes it by passing
// count * 2.
bool hasUtf16Nul(std::string_view units) {
    for (std::size_t at = 0; at < units.size(); at += 2)
        if (bigEndian(units, at, 2) == 0) return true;
    return false;
}

// scalar covers data as well as numbers, so only a string can be a dictionary key.
enum class Kind : std::uint8_t { scalar, string, container };

/// One object as its marker describes it.
struct Object {
    Kind kind = Kind::scalar;
    std::uint64_t payloadBytes = 0;       ///< string or data bytes once expanded
    std::vector<std::uint64_t> children;  ///< object indexes, keys before values in dictionaries
    std::size_t keyCount = 0;             ///< leading children that are dictionary keys
};

/// The size of an expanded subtree; `height` counts the containers on its deepest path.
struct Expansion {
    Kind kind = Kind::scalar;
    std::uint64_t objects = 0;
    std::uint64_t bytes = 0;
    std::size_t height = 0;
};

class Checker {
public:
    explicit Checker(std::string_view bytes) : bytes_(bytes) {}

    void check() {
        if (bytes_.size() > kMaxBinaryPlistBytes)
            fail("larger than " + std::to_string(kMaxBinaryPlistBytes) + " bytes");
        // The file must hold at least the 8-byte magic plus the trailer: 39 bytes fail even with
        // the right magic.
        if (bytes_.size() < kMagic.size() + kTrailerSize || !bytes_.starts_with(kMagic))
            fail("not a binary property list");
        readTrailer();
        // The object budget grows with the file's size up to the absolute limit, so a small file
        // cannot expand as far as a large one may.
        expandedObjectsLimit_ =
            std::min(kMaxBinaryPlistExpandedObjects, kMaxBinaryPlistExpandedObjectsPerByte * bytes_.size());
        // Only objects reachable from the top object are parsed; entries of the table that nothing
        // references are never checked.
        expansion(topObject_, 0);
    }

private:
    void readTrailer() {
        const auto trailer = bytes_.size() - kTrailerSize;
        offsetWidth_ = bigEndian(bytes_, trailer + 6, 1);
        referenceWidth_ = bigEndian(bytes_, trailer + 7, 1);
        const auto objectCount = bigEndian(bytes_, trailer + 8, 8);
        topObject_ = bigEndian(bytes_, trailer + 16, 8);
        objectsEnd_ = bigEndian(bytes_, trailer + 24, 8);
        if (!isFieldWidth(offsetWidth_) || !isFieldWidth(referenceWidth_))
            fail("the trailer's offset or reference size is not 1 to 8 bytes");
        // The offset table must start after the magic and end no later than the trailer.
        if (objectsEnd_ < kMagic.size() || objectsEnd_ > trailer) fail("the offset table lies outside the file");
        // Dividing rather than multiplying avoids overflow: with 100 bytes between table and
        // trailer and 2-byte offsets, at most 50 objects fit.
        if (objectCount == 0 || objectCount > (trailer - objectsEnd_) / offsetWidth_)
            fail("the offset table does not fit its " + std::to_string(objectCount) + " objects");
        if (objectCount > kMaxBinaryPlistExpandedObjects)
            fail("more than " + std::to_string(kMaxBinaryPlistExpandedObjects) + " objects");
        if (topObject_ >= objectCount) fail("the top object is not in the offset table");
        // One slot per object index; references uses states_.size() as the object count.
        expansions_.resize(objectCount);
        states_.resize(objectCount, State::unvisited);
    }

    /// Where object `index` starts, inside the object area.
    std::uint64_t offsetOf(std::uint64_t index) const {
        const auto offset = bigEndian(bytes_, objectsEnd_ + index * offsetWidth_, offsetWidth_);
        // Objects start after the magic and before the offset table, which keeps the marker read
        // in object in range.
        if (offset < kMagic.size() || offset >= objectsEnd_)
            fail("object " + std::to_string(index) + " lies outside the object area");
        return offset;
    }

    /// `length` bytes at `at`, failing when they leave the object area.
    std::string_view span(std::uint64_t at, std::uint64_t length, std::uint64_t index) const {
        // at is checked first, so length > objectsEnd_ - at cannot wrap around and stands for at +
        // length past the end.
        if (at > objectsEnd_ || length > objectsEnd_ - at)
            fail("object " + std::to_string(index) + " runs past the object area");
        return bytes_.substr(at, length);
    }

    /// The element count after a marker whose low nibble is 0xF: an integer object of 1, 2, 4 or 8 bytes.
    std::uint64_t extendedCount(std::uint64_t& at, std::uint64_t index) const {
        const auto marker = static_cast<unsigned char>(span(at, 1, index)[0]);
        // The count is an integer object whose low nibble is the log2 of its width: 0x12 gives a
        // 4-byte count. Nibbles above 3 give widths over 8 and fail.
        const std::uint64_t width = std::uint64_t{1} << (marker & 0x0F);
        if ((marker & 0xF0) != 0x10 || width > 8) fail("object " + std::to_string(index) + " has a bad count");
        const auto count = bigEndian(span(at + 1, width, index), 0, width);
        at += 1 + width;
        return count;
    }

    std::vector<std::uint64_t> references(std::uint64_t at, std::uint64_t count, std::uint64_t index) const {
        // Bounding count first keeps count * referenceWidth_ from overflowing before span checks
        // it.
        if (count > objectsEnd_ / referenceWidth_)
            fail("object " + std::to_string(index) + " runs past the object area");
        if (count > kMaxBinaryPlistExpandedObjects)
            fail("object " + std::to_string(index) + " holds more than " +
                 std::to_string(kMaxBinaryPlistExpandedObjects) + " objects");
        const auto table = span(at, count * referenceWidth_, index);
        std::vector<std::uint64_t> children(count);
        for (std::uint64_t child = 0; child < count; ++child) {
            children[child] = bigEndian(table, child * referenceWidth_, referenceWidth_);
            // Checking each child here lets expansion index states_ without a bound check.
            if (children[child] >= states_.size())
                fail("object " + std::to_string(index) + " refers to object " + std::to_string(children[child]) +
                     ", which does not exist");
        }
        return children;
    }

    Object object(std::uint64_t index) const {
        auto at = offsetOf(index);
        const auto marker = static_cast<unsigned char>(bytes_[at++]);
        const auto type = marker >> 4;
        std::uint64_t count = marker & 0x0F;
        const auto name = "object " + std::to_string(index);
        // Only these six types treat a nibble of 0xF as "count follows as an integer object"; for
        // the other types 0xF stays the plain value.
        if (count == 0x0F && (type == 0x4 || type == 0x5 || type == 0x6 || type == 0xA || type == 0xC || type == 0xD))
            count = extendedCount(at, index);
        switch (type) {
        case 0x0:
            if (count != 0x0 && count != 0x8 && count != 0x9) fail(name + " has an unknown marker");
            return {};
        case 0x1:
            if (count > 4) fail(name + " is an integer of an unknown size");
            // Nibbles 0 to 4 allow 1 to 16 bytes; span only checks that they fit, and the value is
            // never read.
            span(at, std::uint64_t{1} << count, index);
            return {};
        case 0x2:
            if (count != 2 && count != 3) fail(name + " is a real of an unknown size");
            span(at, std::uint64_t{1} << count, index);
            return {};
        case 0x3:
            if (count != 3) fail(name + " is a date of an unknown size");
            span(at, 8, index);
            return {};
        case 0x4: span(at, count, index); return {.kind = Kind::scalar, .payloadBytes = count};
        case 0x5:
            if (hasNul(span(at, count, index))) fail(name + " is a string with U+0000");
            // A string costs one byte more than its length once expanded: 5 characters count as 6.
            return {.kind = Kind::string, .payloadBytes = count + 1};
        case 0x6:
            // Bounding count first keeps count * 2 from overflowing.
            if (count > objectsEnd_ / 2) fail(name + " runs past the object area");
            if (hasUtf16Nul(span(at, count * 2, index))) fail(name + " is a string with U+0000");
            // Each UTF-16 unit costs four bytes, plus four more per string: 3 units count as 16.
            return {.kind = Kind::string, .payloadBytes = count * 4 + 4};
        case 0x8:
            // The nibble is the length minus one, so 0 to 3 allow 1 to 4 bytes.
            if (count > 3) fail(name + " is a UID of more than 4 bytes");
            span(at, count + 1, index);
            return {};
        case 0xA:
        case 0xC:
            return {
                .kind = Kind::container, .payloadBytes = 0, .children = references(at, count, index), .keyCount = 0};
        case 0xD:
            // Bounding count keeps count * 2 from overflowing before references applies its own
            // bounds.
            if (count > objectsEnd_) fail(name + " runs past the object area");
            return {.kind = Kind::container,
                    .payloadBytes = 0,
                    .children = references(at, count * 2, index),
                    .keyCount = count};
        default: fail(name + " has an unknown marker");
        }
    }

    /// The expansion of object `index` placed under `depth` containers; memoised,
    /// so a shared object is walked once however often it is referenced.
    Expansion expansion(std::uint64_t index, std::size_t depth) {
        // Meeting an object that is still being walked means a reference cycle, which would
        // otherwise recurse without end.
        if (states_[index] == State::walking) fail("object " + std::to_string(index) + " contains itself");
        if (states_[index] == State::unvisited) {
            states_[index] = State::walking;
            expansions_[index] = walk(index, depth);
            states_[index] = State::done;
        }
        const auto& result = expansions_[index];
        // Checked at every reference, not only on the first walk: a shared subtree first met
        // shallow may be referenced again deeper down.
        if (depth + result.height > kMaxBinaryPlistDepth)
            fail("containers are nested deeper than " + std::to_string(kMaxBinaryPlistDepth));
        return result;
    }

    Expansion walk(std::uint64_t index, std::size_t depth) {
        const auto parsed = object(index);
        Expansion result{.kind = parsed.kind, .objects = 1, .bytes = parsed.payloadBytes, .height = 0};
        if (parsed.kind != Kind::container) return result;
        // Checked before recursing, so a long chain of containers fails before it can run the
        // stack out.
        if (depth + 1 > kMaxBinaryPlistDepth)
            fail("containers are nested deeper than " + std::to_string(kMaxBinaryPlistDepth));
        for (std::size_t child = 0; child < parsed.children.size(); ++child) {
            const auto part = expansion(parsed.children[child], depth + 1);
            // Only the first keyCount children are keys; values, and the children of arrays and
            // sets, may be of any kind.
            if (child < parsed.keyCount && part.kind != Kind::string)
                fail("a key of object " + std::to_string(index) + " is not a string");
            result.objects += part.objects;
            result.bytes += part.bytes;
            result.height = std::max(result.height, part.height);
            // Checked after each child, so the walk stops as soon as repeated references push the
            // totals over the limit. An array that references the same 1000-object array ten times
            // counts 10001 objects.
            if (result.objects > expandedObjectsLimit_)
                fail("expands to more than " + std::to_string(expandedObjectsLimit_) + " objects");
            if (result.bytes > kMaxBinaryPlistExpandedBytes)
                fail("expands to more than " + std::to_string(kMaxBinaryPlistExpandedBytes) +
                     " bytes of text and data");
        }
        // The container adds its own level: a leaf has height 0, an array of leaves height 1.
        result.height += 1;
        return result;
    }

    enum class State : std::uint8_t { unvisited, walking, done };

    std::string_view bytes_;
    std::uint64_t offsetWidth_ = 0;
    std::uint64_t referenceWidth_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t objectsEnd_ = 0;  ///< where the offset table starts
    std::uint64_t expandedObjectsLimit_ = 0;
    std::vector<Expansion> expansions_;
    std::vector<State> states_;
};

}  // namespace

// Gives nothing when every check passes, otherwise the text of the first problem. Only Problem is
// caught; other exceptions pass through.
std::optional<std::string> binaryPlistProblem(std::string_view bytes) {
    try {
        Checker(bytes).check();
        return std::nullopt;
    } catch (const Problem& problem) {
        return problem.what;
    }
}

}  // namespace spinewise
