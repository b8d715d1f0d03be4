// The binary property-list writer against libplist's writer: the same tree
// gives the same bytes, so files keep their exact layout.
#include "foundation/BinaryPlistWriter.hpp"
#include "support/LibplistNodes.hpp"

#include <plist/plist.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace spinewise {
namespace {

using testing::libplistBytes;
using testing::PlistPtr;

/// One value built twice: for our writer and as a libplist node.
struct Twin {
    // Tree handed to binaryPlist.
    PlistNode ours;
    // The same tree as a libplist node, owned by PlistPtr until it is released into a parent.
    PlistPtr theirs;

    // release() passes ownership of the libplist child to the array, so neither half is freed
    // twice.
    void append(Twin element) {
        ours.append(std::move(element.ours));
        plist_array_append_item(theirs.get(), element.theirs.release());
    }
    /// This dictionary with one more entry.
    Twin with(const std::string& key, Twin value) && {
        ours.add(key, std::move(value.ours));
        plist_dict_set_item(theirs.get(), key.c_str(), value.theirs.release());
        return std::move(*this);
    }
};

Twin text(const std::string& value) { return {PlistNode::string(value), PlistPtr(plist_new_string(value.c_str()))}; }
Twin real(double value) { return {PlistNode::real(value), PlistPtr(plist_new_real(value))}; }
// Both sides use unsigned integers, so values up to the uint64_t maximum keep their type.
Twin integer(std::uint64_t value) { return {PlistNode::unsignedInteger(value), PlistPtr(plist_new_uint(value))}; }
Twin uid(std::uint64_t value) { return {PlistNode::uid(value), PlistPtr(plist_new_uid(value))}; }
Twin dictionary() { return {PlistNode::dictionary(), PlistPtr(plist_new_dict())}; }

// Appends in vector order, for element lists built at run time.
Twin arrayOf(std::vector<Twin> elements) {
    Twin result{PlistNode::array(), PlistPtr(plist_new_array())};
    for (auto& element : elements) result.append(std::move(element));
    return result;
}

// The fold expression appends the arguments left to right, the order they are written in.
template <class... Elements>
Twin array(Elements... elements) {
    Twin result{PlistNode::array(), PlistPtr(plist_new_array())};
    (result.append(std::move(elements)), ...);
    return result;
}

// Takes a plain function pointer, which captureless lambdas convert to.
std::vector<Twin> numbered(std::size_t count, Twin (*make)(std::size_t)) {
    std::vector<Twin> elements;
    for (std::size_t index = 0; index < count; ++index) elements.push_back(make(index));
    return elements;
}

struct WriterCase {
    std::string name;
    // Function pointer rather than a tree, so each test builds a fresh Twin from a captureless
    // lambda.
    Twin (*tree)();
};

// Makes gtest print the case's name instead of its raw bytes.
void PrintTo(const WriterCase& writerCase, std::ostream* out) { *out << writerCase.name; }

class BinaryPlistWriterTable : public ::testing::TestWithParam<WriterCase> {};

/// Where two files first differ; empty when they are equal.
std::string firstDifference(const std::string& ours, const std::string& theirs) {
    if (ours == theirs) return {};
    // mismatch stops at the end of the shorter file. With "ab" against "abc", at is 2 and the
    // report reads "at byte 2 of 2 (libplist 3): end where libplist has 99".
    const auto at = static_cast<std::size_t>(std::ranges::mismatch(ours, theirs).in1 - ours.begin());
    const auto byteAt = [at](const std::string& bytes) {
        return at < bytes.size() ? std::to_string(static_cast<unsigned char>(bytes[at])) : std::string("end");
    };
    return "at byte " + std::to_string(at) + " of " + std::to_string(ours.size()) + " (libplist " +
           std::to_string(theirs.size()) + "): " + byteAt(ours) + " where libplist has " + byteAt(theirs);
}

TEST_P(BinaryPlistWriterTable, WritesWhatLibplistWrites) {
    const Twin tree = GetParam().tree();
    // Comparing with "" turns a failure into the position and values of the first differing byte.
    EXPECT_EQ(firstDifference(binaryPlist(tree.ours), libplistBytes(tree.theirs.get())), "");
}

INSTANTIATE_TEST_SUITE_P(
    Trees, BinaryPlistWriterTable,
    ::testing::Values(
        WriterCase{"EmptyContainers", [] { return array(dictionary(), array()); }},
        WriterCase{"Strings",
                   [] {
                       // 14 and 15 characters sit on either side of the marker nibble's largest
                       // inline count. 300 characters need a count wider than one byte. The
                       // non-ASCII strings include one needing a surrogate pair.
                       return array(text(""), text("fourteen chars"), text("fifteen chars!!"),
                                    text(std::string(300, 'x')), text("Café ☕ 漢字"), text("𝄞 clef"),
                                    text(std::string(20, 'y') + "é"));
                   }},
        WriterCase{"Reals",
                   [] {
                       // Includes both zeros, infinity, the smallest subnormal and values with no
                       // short decimal form.
                       return array(real(0.5), real(0.4), real(-0.0), real(0.0), real(1e300), real(5e-324),
                                    real(std::numeric_limits<double>::infinity()), real(16777217.0), real(0.1 + 0.2));
                   }},
        WriterCase{"IntegersOfEveryWidth",
                   [] {
                       // Pairs on each side of the 1-, 2-, 4- and 8-byte boundaries, up to the
                       // largest uint64_t.
                       return array(integer(0), integer(255), integer(256), integer(65535), integer(65536),
                                    integer(100000), integer(4294967295), integer(4294967296),
                                    integer(std::numeric_limits<std::uint64_t>::max()));
                   }},
        WriterCase{"UidsOfEveryWidth",
                   [] {
                       // The same width boundaries for UIDs. The last value needs eight bytes.
                       return array(uid(0), uid(1), uid(255), uid(256), uid(65535), uid(65536), uid(4294967295),
                                    uid(4294967296 + 7));
                   }},
        WriterCase{"EqualScalarsAreStoredOnceKeysApartFromStrings",
                   [] {
                       // The same text, real, integer and UID values recur, both inside and
                       // outside dictionaries. uid(1), real(1) and integer(1) are equal in number
                       // but differ in type, and -0.0 and 0.0 differ, so the writer must share
                       // objects exactly where libplist does.
                       return array(text("title"), dictionary().with("title", text("title")).with("size", real(1)),
                                    dictionary().with("title", uid(1)).with("size", integer(1)), uid(1), real(1),
                                    integer(1), text("title"), real(-0.0), real(0.0));
                   }},
        WriterCase{"LongContainersCountAfterTheirMarker",
                   [] {
                       // 20 entries and 15 elements are both more than the marker nibble can
                       // count.
                       auto entries = dictionary();
                       for (std::uint64_t index = 0; index < 20; ++index)
                           entries = std::move(entries).with("key" + std::to_string(index), uid(index));
                       return array(std::move(entries),
                                    arrayOf(numbered(15, [](std::size_t index) { return integer(index); })));
                   }},
        WriterCase{
            "TwoByteReferencesAndOffsets",
            [] { return arrayOf(numbered(300, [](std::size_t index) { return text(std::to_string(index)); })); }},
        WriterCase{"ThreeByteOffsets",
                   [] {
                       // 300 strings of about 253 bytes put later objects past offset 65535, so
                       // offsets take three bytes.
                       return arrayOf(numbered(300, [](std::size_t index) {
                           return text(std::string(250, static_cast<char>('a' + index % 26)) + std::to_string(index));
                       }));
                   }}),
    [](const ::testing::TestParamInfo<WriterCase>& param) { return param.param.name; });

TEST(BinaryPlistWriterTest, ThreeByteReferencesReadBack) {
    // More objects than two-byte references reach (too many to compare with
    // libplist's writer in little time); libplist reads them back.
    constexpr std::uint64_t kCount = 70'000;
    // 70000 UIDs plus the array exceed 65536 objects.
    auto elements = PlistNode::array();
    for (std::uint64_t index = 0; index < kCount; ++index) elements.append(PlistNode::uid(index));
    const auto bytes = binaryPlist(elements);

    plist_t parsed = nullptr;
    // plist_from_bin takes a 32-bit length.
    plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
    // Frees the parsed tree when the test ends, even if an ASSERT returns early.
    const PlistPtr owner(parsed);
    ASSERT_EQ(plist_get_node_type(parsed), PLIST_ARRAY);
    ASSERT_EQ(plist_array_get_size(parsed), kCount);
    // size - 25 is the trailer's reference-width byte.
    EXPECT_EQ(bytes[bytes.size() - 25], 3) << "reference width";
    // Indices at and around the one- and two-byte boundaries.
    for (const std::uint32_t index : {0U, 255U, 65'535U, 65'536U, 69'999U}) {
        std::uint64_t value = 0;
        plist_get_uid_val(plist_array_get_item(parsed, index), &value);
        EXPECT_EQ(value, index);
    }
}

}  // namespace
}  // namespace spinewise
