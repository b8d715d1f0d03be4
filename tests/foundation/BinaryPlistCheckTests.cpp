// The check every binary property list passes before libplist expands it.
#include "foundation/BinaryPlistCheck.hpp"
#include "foundation/KeyedArchive.hpp"
#include "support/BinaryPlistBuilder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace spinewise::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Optional;

// Two objects: object 0 is an array whose one reference names object 1, the ASCII string, and
// object 0 is the top. After the 8-byte "bplist00" header, byte 8 is the array marker, byte 9 its
// one-byte reference and byte 10 the string marker. The damaged cases below overwrite exactly
// these bytes.
std::string stringArray(std::string_view text) {
    BinaryPlistBuilder builder;
    builder.array({1});
    builder.ascii(text);
    return builder.bytes(0);
}

// Same layout as stringArray, but object 1 is written as UTF-16 text.
std::string utf16Array(std::u16string_view text) {
    BinaryPlistBuilder builder;
    builder.array({1});
    builder.utf16(text);
    return builder.bytes(0);
}

TEST(BinaryPlistCheck, AcceptsArchivesOfEveryWriterAndSharedObjects) {
    EXPECT_EQ(binaryPlistProblem(encodeKeyedArchive(
                  {{.classes = {"Thing", "NSObject"}, .fields = {{"name", "Café ☕ 漢字 🙂"}, {"size", 0.5}}}})),
              std::nullopt);

    BinaryPlistBuilder shared(3);  // libplist writes 3-byte references between 65536 and 2^24 objects
    const auto key = shared.ascii("title");
    const auto value = shared.utf16(u"Bürotisch 🙂");
    const auto entry = shared.dictionary({key}, {value});
    // One dictionary referenced 1000 times. Its three-byte references alone take 3000 bytes, so
    // counting the dictionary, key and value again for each reference still stays within four
    // objects per byte.
    const auto top = shared.array(std::vector<std::uint64_t>(1000, entry));
    EXPECT_EQ(binaryPlistProblem(shared.bytes(top)), std::nullopt) << "objects referenced many times are legal";

    // Exactly the depth limit passes; NestedOneTooDeep below refuses one level more.
    EXPECT_EQ(binaryPlistProblem(nestedArrays(kMaxBinaryPlistDepth)), std::nullopt);

    // A stray 0x80 byte, the two-byte overlong form C0 80, and an unpaired high surrogate. None of
    // them counts as U+0000, which the NulIn cases refuse.
    for (const auto& text : {stringArray("D\x80sk"), stringArray("De\xC0\x80k"), utf16Array(u"De\xD83Dk")})
        EXPECT_EQ(binaryPlistProblem(text), std::nullopt) << "ill-formed text is left to the reader to repair";
}

// name becomes the test's name through the lambda at the end of INSTANTIATE_TEST_SUITE_P. problem
// only needs to appear somewhere in the reported message.
struct Damaged {
    const char* name;
    std::string bytes;
    const char* problem;
};

class DamagedPlist : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedPlist, IsRefusedWithTheReason) {
    // Fails on nullopt and on any message that lacks the expected substring.
    EXPECT_THAT(binaryPlistProblem(GetParam().bytes), Optional(HasSubstr(GetParam().problem)));
}

// Returns a copy with one byte replaced. at must lie inside bytes.
std::string withByte(std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

// Object 0 refers to object 1 and object 1 back to object 0, so object 0 contains itself one level
// down.
std::string selfContainingArray() {
    BinaryPlistBuilder builder;
    builder.array({1});
    builder.array({0});
    return builder.bytes(0);
}

// The key and the value both refer to object 1, the integer 7.
std::string integerKey() {
    BinaryPlistBuilder builder;
    builder.dictionary({1}, {1});
    builder.integer(7);
    return builder.bytes(0);
}

/// A chain of 60 nested arrays referenced right below the top and again below nine more arrays.
std::string sharedChainReachedTooDeep() {
    BinaryPlistBuilder builder;
    const std::uint64_t chain = 1;
    const std::uint64_t detour = chain + 60;
    builder.array({chain, detour});
    // Objects 1 to 59 each refer to the next one, and object 60 is empty: the chain is 60 arrays
    // reached straight from the top, 61 arrays deep counting the top.
    for (std::uint64_t level = 0; level + 1 < 60; ++level) builder.array({chain + level + 1});
    builder.array({});
    // Objects 61 to 68 each refer to the next one and object 69 refers back to object 1. Along
    // this path the chain lies 70 arrays deep, so the check must not accept the chain once it has
    // seen it at the shallower depth.
    for (std::uint64_t step = 0; step < 9; ++step) builder.array({step + 1 < 9 ? detour + step + 1 : chain});
    return builder.bytes(0);
}

/// One string of 1 MiB held 17 times.
std::string repeatedLongString() {
    BinaryPlistBuilder builder;
    // 17 references to one 1 MiB string make 17 MiB of text, just past the 16 MiB bound. 16
    // references would land exactly on the bound.
    builder.array(std::vector<std::uint64_t>(17, 1));
    builder.ascii(std::string(1024 * 1024, 'x'));
    return builder.bytes(0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPlist,
    ::testing::Values(
        Damaged{"NotAPropertyList", "title=Desk", "not a binary property list"},
        Damaged{"OffsetWidthNine", withByte(stringArray("a"), stringArray("a").size() - 26, 9),
                "offset or reference size is not 1 to 8 bytes"},
        Damaged{"ReferenceWidthZero", withByte(stringArray("a"), stringArray("a").size() - 25, 0),
                "offset or reference size is not 1 to 8 bytes"},
        Damaged{"OffsetTablePastTheTrailer",
                BinaryPlistBuilder::withTrailerField(stringArray("a"), BinaryPlistBuilder::kOffsetTableField, 4000),
                "the offset table lies outside the file"},
        Damaged{"MoreObjectsThanTheTableHolds",
                BinaryPlistBuilder::withTrailerField(stringArray("a"), BinaryPlistBuilder::kObjectCountField,
                                                     std::uint64_t{1} << 62),
                "does not fit its 4611686018427387904 objects"},
        Damaged{"TopObjectBeyondTheTable",
                BinaryPlistBuilder::withTrailerField(stringArray("a"), BinaryPlistBuilder::kTopObjectField, 2),
                "the top object is not in the offset table"},
        Damaged{
            "OffsetIntoTheTrailer",
            withByte(stringArray("a"), stringArray("a").size() - 33, static_cast<char>(stringArray("a").size() - 20)),
            "object 1 lies outside the object area"},
        Damaged{"ReferenceToNoObject", withByte(stringArray("a"), 9, 9), "refers to object 9, which does not exist"},
        Damaged{"ArrayLongerThanTheFile", withByte(stringArray("a"), 8, '\xAE'), "object 0 runs past the object area"},
        Damaged{"CountThatIsNoInteger", withByte(stringArray("abcdefghijklmnop"), 11, '\x50'), "has a bad count"},
        Damaged{"UnknownMarker", withByte(stringArray("a"), 10, '\x71'), "object 1 has an unknown marker"},
        Damaged{"NulInString", stringArray(std::string("De\0k", 4)), "object 1 is a string with U+0000"},
        Damaged{"NulInUtf16", utf16Array(std::u16string(u"De\0k", 4)), "object 1 is a string with U+0000"},
        Damaged{"KeyThatIsNoString", integerKey(), "a key of object 0 is not a string"},
        Damaged{"ArrayHoldingItself", selfContainingArray(), "contains itself"},
        Damaged{"NestedOneTooDeep", nestedArrays(kMaxBinaryPlistDepth + 1), "nested deeper than 64"},
        Damaged{"SharedChainTooDeepOnItsSecondPath", sharedChainReachedTooDeep(), "nested deeper than 64"},
        Damaged{"LongStringHeldOften", repeatedLongString(), "more than 16777216 bytes of text"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The files that stopped or stalled the program before the check: 100,000
// nested arrays overflowed the stack; 134 and 150 bytes of arrays that hold the
// next one twice expanded to gigabytes.
TEST(BinaryPlistCheck, RefusesTheFilesThatStoppedTheProgram) {
    // The exact size pins the layout of the nested-array file.
    const auto deep = nestedArrays(100'000);
    EXPECT_EQ(deep.size(), 900'036u);
    EXPECT_THAT(binaryPlistProblem(deep), Optional(HasSubstr("nested deeper than 64")));

    for (const std::size_t levels : {24, 28}) {
        const auto doubled = doubledArrays(levels);
        // doubledArrays(n) holds 2^n - 1 arrays in 4n + 38 bytes, so 24 levels give about 16.7
        // million arrays from 134 bytes. The expected message states the bound of four objects per
        // byte, 536 for 134 bytes.
        EXPECT_EQ(doubled.size(), 4 * levels + 38);
        EXPECT_THAT(binaryPlistProblem(doubled),
                    Optional("expands to more than " + std::to_string(4 * doubled.size()) + " objects"));
    }
}

TEST(BinaryPlistCheck, SharedContainersExpandToFourObjectsPerByteAtMost) {
    // 255 arrays fall within 4 × 70 = 280.
    EXPECT_EQ(binaryPlistProblem(doubledArrays(8)), std::nullopt) << "255 arrays from 70 bytes";
    // 511 arrays exceed 4 × 74 = 296.
    EXPECT_THAT(binaryPlistProblem(doubledArrays(9)), Optional(std::string("expands to more than 296 objects")))
        << "511 arrays from 74 bytes";

    // Within four objects per byte, but beyond two million in all.
    BinaryPlistBuilder builder;
    // Object 0 holds 600000 references to object 1, which holds three references to object 2, the
    // single byte 0x09. That expands to 1 + 600000 × 4 = 2400001 objects from about 600000 bytes
    // of references.
    builder.array(std::vector<std::uint64_t>(600'000, 1));
    builder.array({2, 2, 2});
    builder.raw(std::string(1, '\x09'));
    EXPECT_THAT(binaryPlistProblem(builder.bytes(0)), Optional(std::string("expands to more than 2000000 objects")));
}

TEST(BinaryPlistCheck, RefusesFilesLargerThanTheBoundsBeforeReadingTheirObjects) {
    // Eight bytes past kMaxBinaryPlistBytes, refused by size alone.
    EXPECT_THAT(binaryPlistProblem("bplist00" + std::string(kMaxBinaryPlistBytes, '\0')),
                Optional(std::string("larger than 67108864 bytes")));

    const std::uint64_t tooMany = kMaxBinaryPlistExpandedObjects + 1;
    // Each table entry is the one-byte offset 8, where the single object sits right after the
    // header.
    const std::string table(tooMany, '\x08');
    BinaryPlistBuilder builder;
    builder.raw(std::string(1, '\x09'));
    auto manyObjects = builder.bytes(0);
    // Inserted just before the 32-byte trailer, these bytes extend the offset table to 2000001
    // valid entries. Only the absolute object count can refuse the file.
    manyObjects.insert(manyObjects.size() - 32, table.substr(1));
    manyObjects = BinaryPlistBuilder::withTrailerField(manyObjects, BinaryPlistBuilder::kObjectCountField, tooMany);
    EXPECT_THAT(binaryPlistProblem(manyObjects), Optional(std::string("more than 2000000 objects")));

    BinaryPlistBuilder wide;
    // Array marker 0xAF, then an 8-byte integer count (marker 0x13) of tooMany, then tooMany
    // one-byte references to object 1, the 0x09 byte written next.
    wide.raw("\xAF\x13" + BinaryPlistBuilder::bigEndian(tooMany, 8) + std::string(tooMany, '\x01'));
    wide.raw(std::string(1, '\x09'));
    EXPECT_THAT(binaryPlistProblem(wide.bytes(0)), Optional(std::string("object 0 holds more than 2000000 objects")));
}

}  // namespace
}  // namespace spinewise::testing
