/*
 * Checks the tables that turn a shortcut's virtual key code and modifier bits into Qt keys, X11
 * keysyms and masks, menu key sequences, display text and portal trigger strings. Known codes are
 * found by asking x11KeySym about each code from 0 to 127. Each code found must survive a round
 * trip through a Qt key sequence back to itself. Command maps to Ctrl, control to Meta or Super,
 * option to Alt and shift to Shift. Double taps and codes outside the table give an empty sequence
 * or trigger string.
 */
#include "shortcut/ShortcutKeys.hpp"

#include <gtest/gtest.h>

#include <QKeySequence>

#include <set>
#include <string>

#include <X11/X.h>
#include <X11/keysym.h>

namespace spinewise {
namespace {

using namespace ShortcutKeys;

// Every code the table knows, found by probing the whole 7-bit range of virtual key codes.
std::set<int> knownKeyCodes() {
    std::set<int> codes;
    // Probing stops at 127, so a code of 128 or more would be missing from the count and from the
    // round-trip test.
    for (int code = 0; code < 128; ++code)
        if (x11KeySym(code)) codes.insert(code);
    return codes;
}

TEST(ShortcutKeys, EveryKnownKeyHasOneQtKeyAndOneKeySymThatLeadBackToIt) {
    const std::set<int> codes = knownKeyCodes();
    // The expected total, 82, is written as a sum of group sizes, so adding or dropping a key in
    // the table changes it.
    ASSERT_EQ(codes.size(), 26u + 10u + 11u + 15u + 20u);
    std::set<unsigned long> keySyms;
    for (int code : codes) {
        SCOPED_TRACE(code);
        // A combination with no modifier bits must give a one-key sequence, whose key is then
        // mapped back to the code.
        const QKeySequence sequence = keySequence(KeyShortcut::combination(code, 0));
        ASSERT_EQ(sequence.count(), 1);
        EXPECT_EQ(virtualKeyCodeFromQtKey(sequence[0].key()), code);
        // insert returns false for a keysym already seen, so two codes sharing one keysym fail
        // here.
        EXPECT_TRUE(keySyms.insert(*x11KeySym(code)).second) << "keysym used twice";
    }
}

TEST(ShortcutKeys, FunctionKeyCodesAreF1ToF20InOrder) {
    for (std::size_t index = 0; index < kFunctionKeyCodes.size(); ++index) {
        const int code = kFunctionKeyCodes[index];
        SCOPED_TRACE(code);
        // Index 0 is F1, and both the keysym and the Qt key grow by one per entry; XK_F1 + index
        // relies on the X11 function keysyms being consecutive.
        EXPECT_EQ(x11KeySym(code), XK_F1 + index);
        EXPECT_EQ(virtualKeyCodeFromQtKey(Qt::Key_F1 + static_cast<int>(index)), code);
    }
}

// Codes are positional rather than alphabetical: 0x00 is A and 0x23 is P, so each case pins one
// code to its Qt key and keysym.
TEST(ShortcutKeys, PositionalCodesOfWellKnownKeys) {
    struct Case {
        int code;
        Qt::Key qtKey;
        unsigned long keySym;
    };
    for (const Case& c :
         {Case{0x00, Qt::Key_A, XK_a}, Case{0x23, Qt::Key_P, XK_p}, Case{0x1D, Qt::Key_0, XK_0},
          Case{0x31, Qt::Key_Space, XK_space}, Case{0x24, Qt::Key_Return, XK_Return},
          Case{0x35, Qt::Key_Escape, XK_Escape}, Case{0x7E, Qt::Key_Up, XK_Up}, Case{0x2C, Qt::Key_Slash, XK_slash}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(virtualKeyCodeFromQtKey(c.qtKey), c.code);
        EXPECT_EQ(x11KeySym(c.code), c.keySym);
    }
}

// A recorder that sees a shifted or alternate key must store the key itself: ! is read as 1, ? as
// /, Backtab as Tab and Enter as Return.
TEST(ShortcutKeys, RecorderReadsShiftedSymbolsAsTheirKeys) {
    EXPECT_EQ(virtualKeyCodeFromQtKey(Qt::Key_Exclam), virtualKeyCodeFromQtKey(Qt::Key_1));
    EXPECT_EQ(virtualKeyCodeFromQtKey(Qt::Key_Question), virtualKeyCodeFromQtKey(Qt::Key_Slash));
    EXPECT_EQ(virtualKeyCodeFromQtKey(Qt::Key_Backtab), virtualKeyCodeFromQtKey(Qt::Key_Tab));
    EXPECT_EQ(virtualKeyCodeFromQtKey(Qt::Key_Enter), virtualKeyCodeFromQtKey(Qt::Key_Return));
    // Keys with no code, such as volume keys, give nullopt, and so do lone modifier keys, which go
    // through modifierBitFromQtKey instead.
    EXPECT_EQ(virtualKeyCodeFromQtKey(Qt::Key_VolumeUp), std::nullopt);
    EXPECT_EQ(virtualKeyCodeFromQtKey(Qt::Key_Control), std::nullopt);
}

// Each case checks both directions: Qt modifiers to bits, and bits to an X11 mask, including all
// four modifiers at once and none.
TEST(ShortcutKeys, ModifierBitsMapToQtAndX11) {
    struct Case {
        int bits;
        Qt::KeyboardModifiers qt;
        unsigned int x11;
    };
    for (const Case& c : {
             Case{KeyShortcut::command, Qt::ControlModifier, ControlMask},
             Case{KeyShortcut::control, Qt::MetaModifier, Mod4Mask},
             Case{KeyShortcut::option, Qt::AltModifier, Mod1Mask},
             Case{KeyShortcut::shift, Qt::ShiftModifier, ShiftMask},
             Case{KeyShortcut::command | KeyShortcut::option | KeyShortcut::shift | KeyShortcut::control,
                  Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier,
                  ControlMask | Mod1Mask | ShiftMask | Mod4Mask},
             Case{0, Qt::NoModifier, 0},
         }) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(modifierBitsFromQt(c.qt), c.bits);
        EXPECT_EQ(x11ModifierMask(c.bits), c.x11);
    }
    // Keypad and group-switch flags carry no modifier bit, so a key pressed on the keypad records
    // the same bits as without it.
    EXPECT_EQ(modifierBitsFromQt(Qt::KeypadModifier | Qt::GroupSwitchModifier), 0);
    // The function-key bit and unknown bits (0x10000: caps lock elsewhere) have no X11 mask.
    EXPECT_EQ(x11ModifierMask(KeyShortcut::functionKey | 0x10000 | KeyShortcut::option), Mod1Mask);
}

// A modifier pressed alone maps to its bit. Both Meta and Super_L become control, and an ordinary
// key gives nullopt.
TEST(ShortcutKeys, LoneModifierKeys) {
    EXPECT_EQ(modifierBitFromQtKey(Qt::Key_Control), KeyShortcut::command);
    EXPECT_EQ(modifierBitFromQtKey(Qt::Key_Alt), KeyShortcut::option);
    EXPECT_EQ(modifierBitFromQtKey(Qt::Key_Shift), KeyShortcut::shift);
    EXPECT_EQ(modifierBitFromQtKey(Qt::Key_Meta), KeyShortcut::control);
    EXPECT_EQ(modifierBitFromQtKey(Qt::Key_Super_L), KeyShortcut::control);
    EXPECT_EQ(modifierBitFromQtKey(Qt::Key_A), std::nullopt);
}

// Only the low sixteen modifier bits become Qt modifiers, so 0x10000 next to option gives just
// Alt. Double taps and the unknown code 0x47 give an empty QKeySequence.
TEST(ShortcutKeys, MenuKeyEquivalentUsesTheLowSixteenModifierBits) {
    struct Case {
        KeyShortcut shortcut;
        QKeySequence expected;
    };
    // 0x23 is the code of P, as the positional test pins it.
    const int p = 0x23;
    for (const Case& c : {
             Case{KeyShortcut::combination(p, KeyShortcut::command | KeyShortcut::option),
                  QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_P)},
             Case{KeyShortcut::combination(p, KeyShortcut::control | KeyShortcut::shift),
                  QKeySequence(Qt::MetaModifier | Qt::ShiftModifier | Qt::Key_P)},
             Case{KeyShortcut::combination(122, KeyShortcut::command), QKeySequence(Qt::ControlModifier | Qt::Key_F1)},
             Case{KeyShortcut{p, 0x10000 | KeyShortcut::option, false}, QKeySequence(Qt::AltModifier | Qt::Key_P)},
             Case{KeyShortcut::combination(p, 0), QKeySequence(Qt::Key_P)},
             Case{KeyShortcut::doubleTap(KeyShortcut::option), QKeySequence()},
             Case{KeyShortcut::combination(0x47, KeyShortcut::command), QKeySequence()},
         }) {
        SCOPED_TRACE(c.shortcut.keyCode);
        EXPECT_EQ(keySequence(c.shortcut), c.expected);
    }
}

// Modifiers print in a fixed order, with control (Meta) before command (Ctrl), whatever order the
// bits were joined in. A double tap names its modifier twice with a space. A code outside the
// table falls back to Key and its decimal number, so 0x47 gives Key 71.
TEST(ShortcutKeys, DisplayTexts) {
    struct Case {
        std::optional<KeyShortcut> shortcut;
        std::string expected;
    };
    for (const Case& c : {
             // No shortcut at all displays as an empty string.
             Case{std::nullopt, ""},
             Case{KeyShortcut::combination(0x23, KeyShortcut::command | KeyShortcut::option), "Ctrl+Alt+P"},
             Case{KeyShortcut::combination(111, KeyShortcut::shift), "Shift+F12"},
             Case{KeyShortcut::doubleTap(KeyShortcut::option), "Alt Alt"},
             Case{KeyShortcut::doubleTap(KeyShortcut::command), "Ctrl Ctrl"},
             Case{KeyShortcut::doubleTap(KeyShortcut::control), "Meta Meta"},
             Case{KeyShortcut::combination(0x23, KeyShortcut::control | KeyShortcut::command), "Meta+Ctrl+P"},
             Case{KeyShortcut::combination(0x47, KeyShortcut::control | KeyShortcut::command), "Meta+Ctrl+Key 71"},
         }) {
        EXPECT_EQ(displayText(c.shortcut).toStdString(), c.expected);
    }
}

// Triggers name modifiers in upper case (CTRL, SHIFT, LOGO for control, ALT) joined by + to the
// X11 keysym name, so 0x21 becomes bracketleft and 0x74 becomes Prior. A double tap or an unknown
// code gives an empty string.
TEST(ShortcutKeys, PortalTriggersNameModifiersAndKeysymsAndIgnoreTheFunctionKeyBit) {
    // This bit lies outside the four modifiers; code 96 with it set still gives CTRL+F5, so the
    // bit adds no name.
    constexpr int functionKeyBit = 0x800000;
    struct Case {
        KeyShortcut shortcut;
        std::string expected;
    };
    for (const Case& c : {
             Case{KeyShortcut::combination(0x23, KeyShortcut::command | KeyShortcut::shift), "CTRL+SHIFT+P"},
             Case{KeyShortcut::combination(96, KeyShortcut::command | functionKeyBit), "CTRL+F5"},
             Case{KeyShortcut::combination(0x23, KeyShortcut::control | KeyShortcut::option), "LOGO+ALT+P"},
             Case{KeyShortcut::combination(0x21, KeyShortcut::option), "ALT+bracketleft"},
             Case{KeyShortcut::combination(0x74, KeyShortcut::command), "CTRL+Prior"},
             Case{KeyShortcut::combination(0x1D, KeyShortcut::command), "CTRL+0"},
             Case{KeyShortcut::combination(0x24, 0), "Return"},
             Case{KeyShortcut::doubleTap(KeyShortcut::option), ""},
             Case{KeyShortcut::combination(0x47, KeyShortcut::command), ""},
         }) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(portalTrigger(c.shortcut).toStdString(), c.expected);
    }
}

}  // namespace
}  // namespace spinewise
