#pragma once

#include "foundation/Clock.hpp"
#include "foundation/DoubleTapDetector.hpp"
#include "settings/KeyShortcut.hpp"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace spinewise {

class ShortcutRecorder;

/// What the shortcut recorder asks and reports, in this order of a recording:
/// may it begin, may a combination be recorded, then cleared or changed, then ended.
class ShortcutRecorderDelegate {
public:
    virtual ~ShortcutRecorderDelegate() = default;
    virtual bool shortcutRecorderShouldBeginRecording(ShortcutRecorder& recorder) = 0;
    virtual bool shortcutRecorderCanRecordShortcut(ShortcutRecorder& recorder, const KeyShortcut& shortcut) = 0;
    virtual void shortcutRecorderDidClearShortcut(ShortcutRecorder& recorder) = 0;
    virtual void shortcutRecorderDidChangeShortcut(ShortcutRecorder& recorder, const KeyShortcut& shortcut) = 0;
    virtual void shortcutRecorderDidEndRecording(ShortcutRecorder& recorder) = 0;
};

/// Shows one key combination or none. A click on it records the next
/// combination typed: a key with Ctrl, Alt or Super held (a function key
/// also alone) or a double tap of one modifier key, recognised by the rule the
/// hot-key registrar fires by (DoubleTapDetector); Escape cancels. Its clear
/// button clears the combination. Reports to its delegate. Where the desktop's
/// registrar takes no double taps, it records none and says so in a line below.
class ShortcutRecorder final : public QWidget {
public:
    /// `clock` times double taps and must outlive the recorder.
    explicit ShortcutRecorder(QWidget* parent = nullptr, const Clock& clock = systemClock());

    /// `delegate` must outlive the recorder, or be replaced first; null for none.
    void setDelegate(ShortcutRecorderDelegate* delegate) { delegate_ = delegate; }

    const std::optional<KeyShortcut>& shortcut() const { return shortcut_; }
    /// Shows `shortcut`; the delegate is not told.
    void setShortcut(std::optional<KeyShortcut> shortcut);

    /// Whether double taps are recorded (the registrar takes them); when not, a note says why.
    void setDoubleTapsAccepted(bool accepted);
    bool doubleTapsAccepted() const { return doubleTapsAccepted_; }
    /// The note under the recorder; hidden while double taps are accepted.
    const QLabel& doubleTapNote() const { return *doubleTapNote_; }

    bool isRecording() const { return recording_; }
    /// What a click on the recorder does.
    void beginRecording();
    void clear();

    /// The text shown: the combination, a prompt while recording, or an invitation.
    QString text() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void modifierKeyChanged(const QKeyEvent& event, int modifier, bool pressed);
    void record(const KeyShortcut& shortcut);
    void endRecording();
    void refresh();

    const Clock& clock_;
    ShortcutRecorderDelegate* delegate_ = nullptr;
    std::optional<KeyShortcut> shortcut_;
    bool recording_ = false;
    bool doubleTapsAccepted_ = true;
    DoubleTapDetector doubleTaps_;
    QPushButton* recordButton_;
    QToolButton* clearButton_;
    QLabel* doubleTapNote_;
};

}  // namespace spinewise
