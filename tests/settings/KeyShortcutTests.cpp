/*
 * Tests KeyShortcut, which holds a key code, a modifier bit mask and a flag for a double tap of
 * one modifier, stored as keyCode, modifiers and doubledModifiers. combination adds a separate
 * function-key bit to the modifiers only for the codes in kFunctionKeyCodes. doubleTap uses key
 * code 0 and demands exactly one modifier. keyShortcutFromJson reads the stored form back and
 * refuses anything that is not an object with all three fields of the right kinds.
 */
#include "settings/JsonObjectReader.hpp"
#include "settings/KeyShortcut.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace spinewise {
namespace {

TEST(KeyShortcut, CommandF5CarriesTheFunctionKeyBit) {
    // Command gives bit 256; key code 96 adds the function bit 8388608 (0x800000), so the stored
    // modifiers are 8388864.
    const auto shortcut = KeyShortcut::combination(96, KeyShortcut::command);
    EXPECT_EQ(shortcut, (KeyShortcut{96, 256 + 8388608, false}));
    EXPECT_EQ(toJson(shortcut),
              nlohmann::json::parse(R"({"keyCode":96,"modifiers":8388864,"doubledModifiers":false})"));
}

TEST(KeyShortcut, DoubleTapOfOptionIsKeyCodeZeroWithTheOptionBit) {
    const auto shortcut = KeyShortcut::doubleTap(KeyShortcut::option);
    // Option alone is 2048, with key code 0 and the double flag set.
    EXPECT_EQ(shortcut, (KeyShortcut{0, 2048, true}));
    EXPECT_EQ(toJson(shortcut), nlohmann::json::parse(R"({"keyCode":0,"modifiers":2048,"doubledModifiers":true})"));
}

TEST(KeyShortcut, OnlyF1ToF20AreFunctionKeys) {
    for (const int keyCode : kFunctionKeyCodes)
        EXPECT_EQ(KeyShortcut::combination(keyCode, KeyShortcut::shift).modifiers, 0x200 | 0x800000) << keyCode;
    for (const int keyCode : {0, 36, 49, 53, 123, 126})  // A, return, space, escape, arrows
        EXPECT_EQ(KeyShortcut::combination(keyCode, KeyShortcut::control).modifiers, 0x1000) << keyCode;
}

TEST(KeyShortcut, DoubleTapNeedsExactlyOneModifier) {
    // Command plus shift is two modifiers, so the process ends with this message.
    EXPECT_DEATH(KeyShortcut::doubleTap(KeyShortcut::command | KeyShortcut::shift), "Fatal error: A double tap");
}

// Equality compares every field; none is ignored.
TEST(KeyShortcut, EqualOnlyWhenAllThreeFieldsAre) {
    const KeyShortcut shortcut{96, 256, false};
    EXPECT_EQ(shortcut, (KeyShortcut{96, 256, false}));
    EXPECT_NE(shortcut, (KeyShortcut{97, 256, false}));
    EXPECT_NE(shortcut, (KeyShortcut{96, 512, false}));
    EXPECT_NE(shortcut, (KeyShortcut{96, 256, true}));
}

TEST(KeyShortcut, StoredFormReadsBackAndAcceptsWholeNumbersOnly) {
    for (const auto& shortcut : {KeyShortcut{96, 8388864, false}, KeyShortcut{0, 2048, true}})
        EXPECT_EQ(keyShortcutFromJson(toJson(shortcut)), shortcut);
    // 96.0 is a whole number, so it is accepted as key code 96.
    EXPECT_EQ(
        keyShortcutFromJson(nlohmann::json::parse(R"({"keyCode":96.0,"modifiers":256,"doubledModifiers":false})")),
        (KeyShortcut{96, 256, false}));

    // A fraction, a string, numbers too large (1e10 and 2^32), a bool written as 0, a missing
    // field and an array each throw JsonDecodingError.
    for (const auto* text : {
             R"({"keyCode":96.5,"modifiers":256,"doubledModifiers":false})",
             R"({"keyCode":"96","modifiers":256,"doubledModifiers":false})",
             R"({"keyCode":96,"modifiers":1e10,"doubledModifiers":false})",
             R"({"keyCode":96,"modifiers":4294967296,"doubledModifiers":false})",
             R"({"keyCode":96,"modifiers":256,"doubledModifiers":0})",
             R"({"keyCode":96,"modifiers":256})",
             R"({"modifiers":256,"doubledModifiers":false})",
             R"([96,256,false])",
         }) {
        // Names the failing text in the output.
        SCOPED_TRACE(text);
        EXPECT_THROW(keyShortcutFromJson(nlohmann::json::parse(text)), JsonDecodingError);
    }
}

}  // namespace
}  // namespace spinewise
