#include "foundation/Utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace spinewise {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

TEST(ValidUtf8, ValidTextIsKeptByteForByte) {
    for (const std::string& text :
         {std::string(), std::string("Desk"), std::string("Caf\xC3\xA9 \xE2\x98\x95"),
          std::string("\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"), std::string("a\0b", 3), std::string("\xEF\xBF\xBD")}) {
        EXPECT_EQ(validUtf8(text), text);
        EXPECT_TRUE(isValidUtf8(text));
    }
}

TEST(ValidUtf8, EachMaximalInvalidPartBecomesOneReplacementCharacter) {
    const std::string r = kReplacement;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"D\x80sk", "D" + r + "sk"},  // lone continuation byte
        {"\xC0\xAF", r + r},          // overlong lead that is never valid
        {"\xC1\xBF", r + r},
        {"\xE0\x80\xAF", r + r + r},          // overlong three-byte form
        {"\xED\xA0\x80", r + r + r},          // UTF-16 surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
        {"\xF5\x80", r + r},
        {"\xFF\xFE", r + r},
        {"\xE2\x82", r},  // cut short at the end
        {"\xE2\x82"
         "A",
         r + "A"},  // cut short before an ASCII byte
        {"\xF0\x9F\x98"
         "x\xF0\x9F\x98\x80",
         r + "x\xF0\x9F\x98\x80"},
        {"\xC3", r},
        {"\xC3\xC3\xA9", r + "\xC3\xA9"},  // a lead byte interrupted by another
    };
    for (const auto& [bytes, repaired] : cases) {
        EXPECT_EQ(validUtf8(bytes), repaired) << ::testing::PrintToString(bytes);
        EXPECT_FALSE(isValidUtf8(bytes)) << ::testing::PrintToString(bytes);
        EXPECT_TRUE(isValidUtf8(validUtf8(bytes)));
    }
}

}  // namespace
}  // namespace spinewise
