// Runs on a private X server (tests/support/run-with-xvfb.sh); keys are
// pressed there with xdotool, and each test waits for the actions it expects.
#include "shortcut/x11/X11ErrorTrap.hpp"
#include "shortcut/x11/X11HotKeyRegistrar.hpp"
#include "support/ActionCounter.hpp"
#include "support/CommonTestSupport.hpp"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>

#include <X11/Xlib.h>

namespace spinewise {
namespace {

using testing::ActionCounter;

constexpr int kKeyO = 0x1F;
constexpr int kKeyP = 0x23;

// Both combinations carry the same modifiers, which the tests press as ctrl+alt, and differ only
// in key, so registering one as a marker shows when presses meant for the other have reached the
// registrar.
const KeyShortcut ctrlAltP = KeyShortcut::combination(kKeyP, KeyShortcut::command | KeyShortcut::option);
const KeyShortcut ctrlAltO = KeyShortcut::combination(kKeyO, KeyShortcut::command | KeyShortcut::option);

// Presses each key (or combination, "ctrl+alt+p") in turn.
void press(const QString& keys) {
    // Each space-separated word becomes its own xdotool argument and is pressed and released in
    // turn, so "alt alt" taps Alt twice, while a plus inside a word presses those keys together.
    const QStringList arguments = QStringList{"key"} + keys.split(' ');
    // A nonzero exit, such as an unknown key name or a missing xdotool, is reported with the keys
    // that were asked for; being an ASSERT inside a helper, it returns from press only.
    ASSERT_EQ(QProcess::execute("xdotool", arguments), 0) << "xdotool key " << keys.toStdString();
}

/// Another X client, which can hold a key combination before the registrar asks for it.
class OtherClient {
public:
    // Opens a second connection to the display named by DISPLAY, so its grabs belong to a client
    // other than the registrar's.
    OtherClient() : display_(XOpenDisplay(nullptr)) {}
    // Closing the connection also makes the X server drop every grab this client still holds.
    ~OtherClient() { XCloseDisplay(display_); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool grab(int keySym, unsigned int modifiers) {
        // The trap gathers the errors this grab causes on this connection; X answers a grab
        // already held by another client with an error rather than a return value.
        X11ErrorTrap trap(display_);
        // The keysym is turned into this server's keycode, and the grab is taken on the root
        // window with exactly these modifiers, leaving every other lock-key variant of the
        // combination free.
        XGrabKey(display_, XKeysymToKeycode(display_, static_cast<KeySym>(keySym)), modifiers,
                 DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync);
        return !trap.failed();
    }
    void ungrabAll() {
        // AnyKey with AnyModifier releases every key grab of this client on the root window; XSync
        // waits until the server has done it, so a grab asked for next by another client does not
        // meet the old one.
        XUngrabKey(display_, AnyKey, AnyModifier, DefaultRootWindow(display_));
        XSync(display_, False);
    }

private:
    Display* display_;
};

class X11HotKeyRegistrarTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under run-with-xvfb.sh"; }

    // A fresh registrar per test, built when the fixture is constructed and so before SetUp has
    // checked DISPLAY.
    std::unique_ptr<HotKeyRegistrar> registrar = X11HotKeyRegistrar::make();
    ActionCounter counter;
};

// Caps Lock adds a lock bit to the key events, so the second run shows that variant is caught as
// well; pressing Caps Lock again restores the lock state for later tests.
TEST_F(X11HotKeyRegistrarTest, ARegisteredCombinationFiresWheneverPressedWhateverTheLockKeys) {
    ASSERT_TRUE(registrar->registerHotKey("shortcutID", ctrlAltP, counter.action()));

    press("ctrl+alt+p");
    // Waiting for the first run keeps the plain press from being counted in place of the Caps Lock
    // one.
    ASSERT_TRUE(counter.waitForRuns(1));
    press("Caps_Lock");
    press("ctrl+alt+p");
    press("Caps_Lock");
    EXPECT_TRUE(counter.waitForRuns(2));
}

// An extra Shift and a missing Alt must both miss the registered combination.
TEST_F(X11HotKeyRegistrarTest, OnlyTheExactModifiersFire) {
    ActionCounter marker;
    ASSERT_TRUE(registrar->registerHotKey("shortcutID", ctrlAltP, counter.action()));
    ASSERT_TRUE(registrar->registerHotKey("marker", ctrlAltO, marker.action()));

    press("ctrl+alt+shift+p");
    press("ctrl+p");
    press("ctrl+alt+o");
    // X delivers in order: once the marker fired, the presses before it were seen.
    ASSERT_TRUE(marker.waitForRuns(1));
    EXPECT_EQ(counter.runs, 0);
}

TEST_F(X11HotKeyRegistrarTest, AfterAChangeOnlyTheNewCombinationFires) {
    ActionCounter oldShortcut;
    ASSERT_TRUE(registrar->registerHotKey("shortcutID", ctrlAltP, oldShortcut.action()));
    // The identifier is freed first; registering it again while it is held is refused, as a later
    // test shows.
    registrar->unregisterHotKey("shortcutID");
    ASSERT_TRUE(registrar->registerHotKey("shortcutID", ctrlAltO, counter.action()));

    // The old combination is pressed before the new one, so by the time the new one has fired the
    // old press has already been delivered.
    press("ctrl+alt+p");
    press("ctrl+alt+o");
    ASSERT_TRUE(counter.waitForRuns(1));
    EXPECT_EQ(oldShortcut.runs, 0);
}

TEST_F(X11HotKeyRegistrarTest, ADoubleTapOfAltFires) {
    ASSERT_TRUE(registrar->registerHotKey("shortcutID", KeyShortcut::doubleTap(KeyShortcut::option), counter.action()));

    // Alt is pressed and released twice with nothing between the taps.
    press("alt alt");
    EXPECT_TRUE(counter.waitForRuns(1));
}

TEST_F(X11HotKeyRegistrarTest, ADoubleTapOfAnotherModifierOrAChordDoesNotFire) {
    ActionCounter marker;
    ASSERT_TRUE(registrar->registerHotKey("shortcutID", KeyShortcut::doubleTap(KeyShortcut::option), counter.action()));
    ASSERT_TRUE(registrar->registerHotKey("marker", KeyShortcut::doubleTap(KeyShortcut::shift), marker.action()));

    // A double tap of Ctrl and a chord that includes Alt come first; the Shift double tap after
    // them should fire only the marker.
    press("ctrl ctrl");
    press("ctrl+alt");
    press("shift shift");
    ASSERT_TRUE(marker.waitForRuns(1));
    EXPECT_EQ(counter.runs, 0);
}

TEST_F(X11HotKeyRegistrarTest, ACombinationHeldByAnotherClientIsRefusedWithoutKeepingPartialGrabs) {
    OtherClient other;
    // Only the Caps Lock variant is taken: the plain one, grabbed first, must be given back.
    ASSERT_TRUE(other.grab('p', ControlMask | Mod1Mask | LockMask));
    {
        testing::LogRecorder log;
        EXPECT_FALSE(registrar->registerHotKey("shortcutID", ctrlAltP, counter.action()));
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{"Cannot register the global shortcut Ctrl+Alt+P: it is taken"}));
    }
    // A third client can grab the plain combination only if the registrar gave back the grab it
    // took before failing on the Caps Lock variant.
    OtherClient third;
    EXPECT_TRUE(third.grab('p', ControlMask | Mod1Mask));
    third.ungrabAll();

    other.ungrabAll();
    // Once the other client lets go, the same identifier and combination register, so the refusal
    // left neither the identifier nor a grab behind.
    EXPECT_TRUE(registrar->registerHotKey("shortcutID", ctrlAltP, counter.action()));
}

TEST_F(X11HotKeyRegistrarTest, RefusesAnIdentifierInUseACombinationInUseAndAKeyNotInTheTable) {
    ASSERT_TRUE(registrar->registerHotKey("shortcutID", ctrlAltP, counter.action()));
    // An identifier already registered is refused even for a different combination.
    EXPECT_FALSE(registrar->registerHotKey("shortcutID", ctrlAltO, counter.action()));
    // The same keys under another identifier, even with a bit X11 does not know.
    EXPECT_FALSE(registrar->registerHotKey("another", KeyShortcut{kKeyP, ctrlAltP.modifiers | 0x10000, false},
                                           counter.action()));

    // Recording starts after the two refusals above, so only the refusal of the key without a
    // table entry is counted, and it logs exactly one line.
    testing::LogRecorder log;
    EXPECT_FALSE(
        registrar->registerHotKey("keypad", KeyShortcut::combination(0x47, KeyShortcut::command), counter.action()));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(X11HotKeyRegistrarTest, UnregisteringAnUnknownIdentifierIsHarmless) {
    // Unregistering an identifier that was never registered, before and after a real registration,
    // neither fails nor disturbs that registration.
    registrar->unregisterHotKey("shortcutID");
    ASSERT_TRUE(registrar->registerHotKey("shortcutID", ctrlAltP, counter.action()));
    registrar->unregisterHotKey("other");
    press("ctrl+alt+p");
    EXPECT_TRUE(counter.waitForRuns(1));
}

TEST(X11HotKeyRegistrarInAWaylandSession, SaysThatShortcutsNeedAnX11WindowInFocus) {
    const char* sessionType = std::getenv("XDG_SESSION_TYPE");
    // The value is copied because setenv may overwrite the storage that getenv returned.
    const std::string previous = sessionType ? sessionType : "";
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
    testing::LogRecorder log;
    // The session type is read when the registrar is made, and the variable is restored straight
    // after, before any expectation can fail, so later tests see the environment as it was.
    const std::unique_ptr<HotKeyRegistrar> registrar = X11HotKeyRegistrar::make();
    if (sessionType)
        ::setenv("XDG_SESSION_TYPE", previous.c_str(), 1);
    else
        ::unsetenv("XDG_SESSION_TYPE");

    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "Global shortcuts work only while an X11 window has the focus: this is a Wayland session"}));
}

TEST(X11HotKeyRegistrarWithoutDisplay, RefusesEveryHotKeyAfterOneLine) {
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::unsetenv("DISPLAY");
    testing::LogRecorder log;
    // Made while DISPLAY is unset, the registrar logs one line; DISPLAY is put back before the
    // checks, yet this registrar still refuses the registration below and ignores the
    // unregistering.
    const std::unique_ptr<HotKeyRegistrar> registrar = X11HotKeyRegistrar::make();
    if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);

    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Global shortcuts are unavailable: no X11 display"}));
    EXPECT_FALSE(registrar->registerHotKey("shortcutID", ctrlAltP, [] {}));
    registrar->unregisterHotKey("shortcutID");
}

}  // namespace
}  // namespace spinewise
