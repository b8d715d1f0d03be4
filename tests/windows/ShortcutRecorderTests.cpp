/*
 * Tests the ShortcutRecorder widget: a click on its record button starts recording; a key with a
 * usable modifier, a function key alone, or a double tap of one modifier ends it with a
 * KeyShortcut; Escape cancels. A recording delegate logs every question and notice as a string and
 * answers the begin and record questions from two flags, so tests check refusals and call order. A
 * virtual clock passed to the recorder makes tap timing exact. A table-driven test feeds the same
 * key sequences to the recorder and to a DoubleTapDetector fed as the hot-key registrar feeds it,
 * and requires both to find the same tap at the same step.
 */
#include "foundation/DoubleTapDetector.hpp"
#include "settings/KeyShortcut.hpp"
#include "shortcut/ShortcutKeys.hpp"
#include "shortcut/ShortcutRecorder.hpp"
#include "support/VirtualClock.hpp"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace spinewise {
namespace {

using ::testing::ElementsAre;

// The key codes a KeyShortcut is expected to hold for P and F5; recorded shortcuts are compared
// against these, not against Qt's key values.
constexpr int kKeyP = 0x23;
constexpr int kKeyF5 = 96;

class RecordingRecorderDelegate final : public ShortcutRecorderDelegate {
public:
    // Each answer is logged before it is returned, so calls lists every question, refused ones
    // included.
    bool shortcutRecorderShouldBeginRecording(ShortcutRecorder&) override {
        calls.emplace_back("may begin");
        return allowBegin;
    }
    bool shortcutRecorderCanRecordShortcut(ShortcutRecorder&, const KeyShortcut&) override {
        calls.emplace_back("may record");
        return allowRecord;
    }
    void shortcutRecorderDidClearShortcut(ShortcutRecorder&) override { calls.emplace_back("cleared"); }
    void shortcutRecorderDidChangeShortcut(ShortcutRecorder&, const KeyShortcut& shortcut) override {
        calls.emplace_back("changed");
        changes.push_back(shortcut);
    }
    void shortcutRecorderDidEndRecording(ShortcutRecorder&) override { calls.emplace_back("ended"); }

    bool allowBegin = true;
    bool allowRecord = true;
    std::vector<std::string> calls;
    std::vector<KeyShortcut> changes;
};

class ShortcutRecorderTest : public ::testing::Test {
protected:
    // The recorder keeps the delegate's address; delegate and clock are declared before recorder,
    // so both outlive it.
    ShortcutRecorderTest() { recorder.setDelegate(&delegate); }

    // Clicks the child button named recordButton, which asks the delegate and starts recording.
    void clickToRecord() { QTest::mouseClick(recorder.findChild<QPushButton*>("recordButton"), Qt::LeftButton); }
    // Press with the modifier set, advance 0.1 s, then release with no modifier, as a lone
    // modifier key reports once it is up.
    void tapModifier(Qt::Key key, Qt::KeyboardModifier modifier) {
        QTest::keyPress(&recorder, key, modifier);
        clock.set(clock.now() + 0.1);
        QTest::keyRelease(&recorder, key, Qt::NoModifier);
    }

    // Starts at 1000 s; tests only move it forward by small offsets.
    VirtualClock clock{1000};
    RecordingRecorderDelegate delegate;
    ShortcutRecorder recorder{nullptr, clock};
};

TEST_F(ShortcutRecorderTest, AClickRecordsTheNextKeyWithModifiers) {
    clickToRecord();
    ASSERT_TRUE(recorder.isRecording());
    EXPECT_EQ(recorder.text(), QString::fromUtf8("Type shortcut\u2026"));

    // Ctrl maps to the command bit and Shift to the shift bit, the same mapping qtModifiers uses
    // below.
    QTest::keyClick(&recorder, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);

    const auto expected = KeyShortcut::combination(kKeyP, KeyShortcut::command | KeyShortcut::shift);
    EXPECT_EQ(recorder.shortcut(), expected);
    EXPECT_THAT(delegate.changes, ElementsAre(expected));
    // Order: the begin question on click, the record question on the key, then the change notice
    // and the end of recording.
    EXPECT_THAT(delegate.calls, ElementsAre("may begin", "may record", "changed", "ended"));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.text(), "Ctrl+Shift+P");
}

TEST_F(ShortcutRecorderTest, KeysThatMakeNoShortcutLeaveTheRecordingOpen) {
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // None of these makes a shortcut, so after all three the recording is still open and only the
    // begin question was asked.
    const Case cases[] = {
        {"a letter alone", Qt::Key_P, Qt::NoModifier},
        {"shift alone is no modifier for a global shortcut", Qt::Key_P, Qt::ShiftModifier},
        {"a key outside the table", Qt::Key_VolumeUp, Qt::ControlModifier},
    };
    clickToRecord();
    for (const Case& c : cases) {
        QTest::keyClick(&recorder, c.key, c.modifiers);
        EXPECT_TRUE(recorder.isRecording()) << c.what;
    }
    EXPECT_THAT(delegate.calls, ElementsAre("may begin"));
}

TEST_F(ShortcutRecorderTest, AFunctionKeyAloneIsAShortcutWithTheFunctionKeyBit) {
    clickToRecord();
    QTest::keyClick(&recorder, Qt::Key_F5);

    // A function key needs no modifier; the function-key bit goes into the modifiers field and the
    // last field stays false.
    EXPECT_EQ(recorder.shortcut(), (KeyShortcut{kKeyF5, KeyShortcut::functionKey, false}));
}

TEST_F(ShortcutRecorderTest, EscapeCancelsAndKeepsTheShortcut) {
    const auto shown = KeyShortcut::combination(kKeyP, KeyShortcut::command);
    recorder.setShortcut(shown);
    clickToRecord();

    // Escape ends recording with no record question and no change, so the earlier shortcut stays.
    QTest::keyClick(&recorder, Qt::Key_Escape);

    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.shortcut(), shown);
    EXPECT_THAT(delegate.calls, ElementsAre("may begin", "ended"));
}

TEST_F(ShortcutRecorderTest, ADoubleTapOfOneModifierWithinTheIntervalIsRecorded) {
    clickToRecord();
    tapModifier(Qt::Key_Alt, Qt::AltModifier);
    clock.set(clock.now() + 0.1);
    // The second press comes 0.2 s after the first, and the shortcut is taken on this press, with
    // no release needed.
    QTest::keyPress(&recorder, Qt::Key_Alt, Qt::AltModifier);

    EXPECT_EQ(recorder.shortcut(), KeyShortcut::doubleTap(KeyShortcut::option));
    // A double tap shows as the modifier's name twice.
    EXPECT_EQ(recorder.text(), "Alt Alt");
    EXPECT_THAT(delegate.calls, ElementsAre("may begin", "may record", "changed", "ended"));
}

TEST_F(ShortcutRecorderTest, WhereTheDesktopTakesNoDoubleTapsNoneIsRecordedAndANoteSaysSo) {
    const auto doubleTapAlt = [this] {
        tapModifier(Qt::Key_Alt, Qt::AltModifier);
        clock.set(clock.now() + 0.1);
        tapModifier(Qt::Key_Alt, Qt::AltModifier);
    };
    EXPECT_TRUE(recorder.doubleTapNote().isHidden());

    recorder.setDoubleTapsAccepted(false);
    EXPECT_FALSE(recorder.doubleTapNote().isHidden());
    EXPECT_EQ(recorder.doubleTapNote().text(), "Double taps of a modifier cannot be global shortcuts on this desktop.");
    clickToRecord();
    doubleTapAlt();
    // With double taps refused the two Alt taps are ignored, and Alt+P below still records, so the
    // recording was still open.
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(recorder.shortcut(), std::nullopt);
    QTest::keyClick(&recorder, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(recorder.shortcut(), KeyShortcut::combination(kKeyP, KeyShortcut::option));

    recorder.setDoubleTapsAccepted(true);
    EXPECT_TRUE(recorder.doubleTapNote().isHidden());
    // Recording ended with Alt+P, so a new click is needed before the accepted double tap.
    clickToRecord();
    doubleTapAlt();
    EXPECT_EQ(recorder.shortcut(), KeyShortcut::doubleTap(KeyShortcut::option));
}

TEST_F(ShortcutRecorderTest, TapsThatAreNoDoubleTapRecordNothing) {
    struct Case {
        const char* what;
        std::function<void()> betweenTaps;
        Qt::Key secondKey;
        Qt::KeyboardModifiers secondModifiers;
    };
    // In the first case the second press is 0.25 s after the release and 0.35 s after the first
    // press, past the 0.3 s the DoubleTapRule table treats as late.
    const Case cases[] = {
        {"second press too late", [this] { clock.set(clock.now() + 0.25); }, Qt::Key_Alt, Qt::AltModifier},
        {"another modifier second", [] {}, Qt::Key_Control, Qt::ControlModifier},
        {"another modifier held", [] {}, Qt::Key_Alt, Qt::AltModifier | Qt::ShiftModifier},
    };
    for (const Case& c : cases) {
        clickToRecord();
        tapModifier(Qt::Key_Alt, Qt::AltModifier);
        c.betweenTaps();
        QTest::keyPress(&recorder, c.secondKey, c.secondModifiers);

        EXPECT_TRUE(recorder.isRecording()) << c.what;
        EXPECT_FALSE(recorder.shortcut()) << c.what;
        // Escape ends each failed recording so the next case starts from a fresh click.
        QTest::keyClick(&recorder, Qt::Key_Escape);
    }
}

/// One key going down or up, `at` seconds into a sequence.
struct KeyStep {
    TimeInterval at;
    Qt::Key key;
    bool down;
};
// at is seconds after kSequenceStart.
KeyStep down(TimeInterval at, Qt::Key key) { return {at, key, true}; }
KeyStep up(TimeInterval at, Qt::Key key) { return {at, key, false}; }

/// The first double tap a sequence completes: at which step, of which modifier.
struct DoubleTap {
    // Zero-based index of the step that completes the tap.
    std::size_t step;
    int modifier;
    friend bool operator==(const DoubleTap&, const DoubleTap&) = default;
};

// Lets gtest print a DoubleTap readably in failure messages.
void PrintTo(const DoubleTap& tap, std::ostream* out) {
    *out << "modifier " << tap.modifier << " at step " << tap.step;
}

struct KeySequence {
    const char* what;
    std::vector<KeyStep> steps;
    // nullopt when the sequence should complete no double tap.
    std::optional<DoubleTap> recognised;
};

constexpr TimeInterval kSequenceStart = 1000;

/// The modifier bits held after each step, as the hot-key registrar follows
/// them: other keys do not change them.
std::optional<int> heldAfter(const KeyStep& step, std::map<Qt::Key, int>& heldKeys) {
    const auto modifier = ShortcutKeys::modifierBitFromQtKey(step.key);
    if (!modifier) return std::nullopt;
    if (step.down)
        heldKeys[step.key] = *modifier;
    else
        heldKeys.erase(step.key);
    int held = 0;
    for (const auto& [key, bit] : heldKeys) held |= bit;
    return held;
}

/// What the hot-key registrar's detector makes of a sequence.
std::optional<DoubleTap> tapFiredByTheRegistrar(const std::vector<KeyStep>& steps) {
    // A new detector per sequence, so nothing pending carries over from another case.
    DoubleTapDetector detector;
    std::map<Qt::Key, int> heldKeys;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto held = heldAfter(steps[i], heldKeys);
        // Only modifier changes reach the detector, so a plain P between taps never reaches it.
        if (!held) continue;
        // Times are absolute, kSequenceStart plus the step's offset; the first tap reported ends
        // the run.
        if (const auto tapped = detector.modifiersChanged(*held, kSequenceStart + steps[i].at))
            return DoubleTap{i, *tapped};
    }
    return std::nullopt;
}

Qt::KeyboardModifiers qtModifiers(int bits) {
    Qt::KeyboardModifiers modifiers;
    // Command is Ctrl, option is Alt, shift is Shift and control is Meta, matching what the
    // recorder tests above expect.
    for (const auto& [bit, qt] :
         {std::pair{KeyShortcut::command, Qt::ControlModifier}, std::pair{KeyShortcut::option, Qt::AltModifier},
          std::pair{KeyShortcut::shift, Qt::ShiftModifier}, std::pair{KeyShortcut::control, Qt::MetaModifier}})
        if (bits & bit) modifiers |= qt;
    return modifiers;
}

/// What the shortcut recorder makes of a sequence typed while it records.
std::optional<DoubleTap> tapRecordedByTheRecorder(const std::vector<KeyStep>& steps) {
    VirtualClock clock{kSequenceStart};
    ShortcutRecorder recorder{nullptr, clock};
    // Recording starts directly, with no delegate, so nothing can refuse it.
    recorder.beginRecording();
    std::map<Qt::Key, int> heldKeys;
    int held = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        clock.set(kSequenceStart + steps[i].at);
        // For a non-modifier key the mask from before the step is kept, so P pressed under Shift
        // carries the shift bit.
        held = heldAfter(steps[i], heldKeys).value_or(held);
        // Release events carry the mask after the release, so letting go of a lone Alt reports no
        // modifiers.
        QKeyEvent event(steps[i].down ? QEvent::KeyPress : QEvent::KeyRelease, steps[i].key, qtModifiers(held));
        QCoreApplication::sendEvent(&recorder, &event);
        // Recording ends only once something is recorded, and in this table that must be a double
        // tap.
        if (recorder.isRecording()) continue;
        EXPECT_TRUE(recorder.shortcut() && recorder.shortcut()->doubledModifiers) << "step " << i;
        return DoubleTap{i, recorder.shortcut()->modifiers};
    }
    return std::nullopt;
}

// Whatever double tap the recorder takes down, the registrar fires on the same keys.
TEST(DoubleTapRule, TheRecorderAndTheRegistrarRecogniseTheSameTaps) {
    using enum Qt::Key;
    constexpr int option = KeyShortcut::option;
    constexpr int command = KeyShortcut::command;
    // Steps count from zero, so DoubleTap{2, option} names the second Alt press. The table expects
    // a second press 0.29 s after the first to count and one at 0.3 s not to. In the long-press
    // case the press at 0.6 s is only 0.1 s after the release yet pairs with nothing; it pairs
    // instead with the press at 0.7 s, step 4.
    const std::vector<KeySequence> sequences{
        {"two taps 0.2 s apart", {down(0, Key_Alt), up(0.1, Key_Alt), down(0.2, Key_Alt)}, DoubleTap{2, option}},
        {"the second press just inside the window",
         {down(0, Key_Alt), up(0.1, Key_Alt), down(0.29, Key_Alt)},
         DoubleTap{2, option}},
        {"the second press exactly at the end of the window is late",
         {down(0, Key_Alt), up(0.1, Key_Alt), down(0.3, Key_Alt)},
         std::nullopt},
        {"the second press 0.5 s later", {down(0, Key_Alt), up(0.1, Key_Alt), down(0.5, Key_Alt)}, std::nullopt},
        {"a long first press, then two quick taps",
         {down(0, Key_Alt), up(0.5, Key_Alt), down(0.6, Key_Alt), up(0.65, Key_Alt), down(0.7, Key_Alt)},
         DoubleTap{4, option}},
        {"taps of two different modifiers",
         {down(0, Key_Alt), up(0.05, Key_Alt), down(0.1, Key_Shift), up(0.15, Key_Shift)},
         std::nullopt},
        {"the second of two modifiers becomes the pending tap",
         {down(0, Key_Alt), up(0.05, Key_Alt), down(0.1, Key_Shift), up(0.15, Key_Shift), down(0.2, Key_Shift)},
         DoubleTap{4, KeyShortcut::shift}},
        {"a double tap of Super",
         {down(0, Key_Meta), up(0.05, Key_Meta), down(0.1, Key_Meta)},
         DoubleTap{2, KeyShortcut::control}},
        {"taps while another modifier is held",
         {down(0, Key_Shift), down(0.05, Key_Alt), up(0.1, Key_Alt), down(0.15, Key_Alt)},
         std::nullopt},
        {"a key without modifiers between the taps",
         {down(0, Key_Alt), up(0.05, Key_Alt), down(0.1, Key_P), up(0.12, Key_P), down(0.2, Key_Alt)},
         DoubleTap{4, option}},
        {"a shifted key between the taps",
         {down(0, Key_Alt), up(0.05, Key_Alt), down(0.08, Key_Shift), down(0.09, Key_P), up(0.1, Key_P),
          up(0.11, Key_Shift), down(0.2, Key_Alt)},
         std::nullopt},
        {"a chord in between keeps the first press pending",
         {down(0, Key_Control), down(0.05, Key_Alt), up(0.1, Key_Alt), up(0.15, Key_Control), down(0.2, Key_Control)},
         DoubleTap{4, command}},
        {"after a chord, the first single modifier held only clears the mark",
         {down(0, Key_Alt), down(0.01, Key_Control), up(0.05, Key_Alt), up(0.1, Key_Control), down(0.15, Key_Control),
          up(0.18, Key_Control), down(0.2, Key_Control)},
         DoubleTap{6, command}},
        {"a chord released in the other order",
         {down(0, Key_Alt), down(0.01, Key_Control), up(0.05, Key_Control), up(0.1, Key_Alt), down(0.15, Key_Alt)},
         DoubleTap{4, option}},
    };
    // Both paths must give the expected result, not just agree; the trace names the sequence and
    // the message names the path.
    for (const KeySequence& sequence : sequences) {
        SCOPED_TRACE(sequence.what);
        EXPECT_EQ(tapFiredByTheRegistrar(sequence.steps), sequence.recognised) << "the registrar";
        EXPECT_EQ(tapRecordedByTheRecorder(sequence.steps), sequence.recognised) << "the recorder";
    }
}

// A refused begin leaves recording off; a refused record keeps recording open with no shortcut and
// no change notice.
TEST_F(ShortcutRecorderTest, TheDelegateMayRefuseToBeginOrToRecord) {
    delegate.allowBegin = false;
    clickToRecord();
    EXPECT_FALSE(recorder.isRecording());

    delegate.allowBegin = true;
    delegate.allowRecord = false;
    clickToRecord();
    QTest::keyClick(&recorder, Qt::Key_P, Qt::ControlModifier);

    EXPECT_TRUE(recorder.isRecording());
    EXPECT_FALSE(recorder.shortcut());
    // Two begin questions, one per click, and one record question for Ctrl+P.
    EXPECT_THAT(delegate.calls, ElementsAre("may begin", "may begin", "may record"));
}

TEST_F(ShortcutRecorderTest, TheClearButtonClearsAndIsEnabledOnlyWithAShortcut) {
    auto* clearButton = recorder.findChild<QToolButton*>("clearButton");
    // Disabled with no shortcut; setShortcut enables it.
    EXPECT_FALSE(clearButton->isEnabled());
    recorder.setShortcut(KeyShortcut::combination(kKeyP, KeyShortcut::command));
    ASSERT_TRUE(clearButton->isEnabled());

    QTest::mouseClick(clearButton, Qt::LeftButton);

    EXPECT_FALSE(recorder.shortcut());
    EXPECT_FALSE(clearButton->isEnabled());
    EXPECT_EQ(recorder.text(), "Record Shortcut");
    // Clearing asks nothing: the only call is the clear notice, with no begin or end.
    EXPECT_THAT(delegate.calls, ElementsAre("cleared"));
}

TEST_F(ShortcutRecorderTest, KeysOutsideARecordingChangeNothing) {
    // Without a click the recorder ignores keys and asks its delegate nothing.
    QTest::keyClick(&recorder, Qt::Key_P, Qt::ControlModifier);

    EXPECT_FALSE(recorder.shortcut());
    EXPECT_TRUE(delegate.calls.empty());
}

}  // namespace
}  // namespace spinewise
