/*
 * Implements the recorder widget: a click on its button starts recording, and key events are then
 * turned into a KeyShortcut through ShortcutKeys and handed to record(), which asks the delegate,
 * stores the shortcut and ends recording. Modifier presses and releases go to a DoubleTapDetector
 * timed by the injected clock, and only while double taps are accepted. The flag recording_
 * decides whether key, shortcut-override and Tab focus events are taken by the recorder. refresh()
 * redraws the button text, its pressed look and the clear button after every change of recording_
 * or shortcut_.
 */
#include "shortcut/ShortcutRecorder.hpp"

#include "shortcut/ShortcutKeys.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace spinewise {
namespace {

// Shift alone would turn typing a capital letter into the shortcut.
constexpr int kShortcutModifiers = KeyShortcut::command | KeyShortcut::option | KeyShortcut::control;

}  // namespace

ShortcutRecorder::ShortcutRecorder(QWidget* parent, const Clock& clock)
    : QWidget(parent), clock_(clock), recordButton_(new QPushButton(this)), clearButton_(new QToolButton(this)),
      doubleTapNote_(new QLabel(tr("Double taps of a modifier cannot be global shortcuts on this desktop."), this)) {
    // The recorder itself takes keyboard focus. Its buttons take none, so a click on them leaves
    // the key events with the recorder.
    setFocusPolicy(Qt::StrongFocus);
    recordButton_->setObjectName(QStringLiteral("recordButton"));
    recordButton_->setFocusPolicy(Qt::NoFocus);
    recordButton_->setMinimumWidth(160);
    clearButton_->setObjectName(QStringLiteral("clearButton"));
    clearButton_->setFocusPolicy(Qt::NoFocus);
    clearButton_->setText(QStringLiteral("\u00D7"));
    clearButton_->setToolTip(tr("Clear shortcut"));
    doubleTapNote_->setObjectName(QStringLiteral("doubleTapNote"));
    // Hidden from the start because doubleTapsAccepted_ starts true.
    doubleTapNote_->hide();
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(recordButton_, 1);
    row->addWidget(clearButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addWidget(doubleTapNote_);
    connect(recordButton_, &QPushButton::clicked, this, [this] { beginRecording(); });
    connect(clearButton_, &QToolButton::clicked, this, [this] { clear(); });
    // Gives the button its first text ("Record Shortcut") and disables the clear button, since
    // there is no shortcut yet.
    refresh();
}

void ShortcutRecorder::setShortcut(std::optional<KeyShortcut> shortcut) {
    shortcut_ = shortcut;
    refresh();
}

void ShortcutRecorder::setDoubleTapsAccepted(bool accepted) {
    doubleTapsAccepted_ = accepted;
    doubleTapNote_->setHidden(accepted);
}

void ShortcutRecorder::beginRecording() {
    if (recording_) return;
    // The delegate may veto the start; with no delegate, recording always begins.
    if (delegate_ && !delegate_->shortcutRecorderShouldBeginRecording(*this)) return;
    recording_ = true;
    // A fresh detector, so taps left over from an earlier recording cannot pair with new ones.
    doubleTaps_ = DoubleTapDetector();
    // Key events now come here; if focus later leaves, focusOutEvent ends the recording.
    setFocus(Qt::MouseFocusReason);
    refresh();
}

void ShortcutRecorder::clear() {
    shortcut_.reset();
    // The delegate hears of the clearing even when no recording is under way. A recording under
    // way then ends, which tells the delegate once more.
    if (delegate_) delegate_->shortcutRecorderDidClearShortcut(*this);
    if (recording_) endRecording();
    refresh();
}

QString ShortcutRecorder::text() const {
    if (recording_) return tr("Type shortcut\u2026");
    if (!shortcut_) return tr("Record Shortcut");
    return ShortcutKeys::displayText(shortcut_);
}

bool ShortcutRecorder::event(QEvent* event) {
    // While recording, keys belong to the recorder, not to the application's shortcuts.
    if (recording_ && event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
    if (!recording_) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted even when ignored below, so no other widget acts on keys typed while recording.
    event->accept();
    // Auto-repeat is ignored, so a held key records once and a held modifier never counts as
    // repeated taps.
    if (event->isAutoRepeat()) return;
    const int modifiers = ShortcutKeys::modifierBitsFromQt(event->modifiers());
    // A lone modifier key never records a combination; it only feeds the double-tap rule, and only
    // when that rule is accepted.
    if (const auto modifier = ShortcutKeys::modifierBitFromQtKey(event->key())) {
        if (doubleTapsAccepted_) modifierKeyChanged(*event, *modifier, true);
        return;
    }
    // Only a bare Escape cancels. Escape with Ctrl, Alt or Super held falls through and can be
    // recorded like any other key.
    if (event->key() == Qt::Key_Escape && modifiers == 0) {
        endRecording();
        return;
    }
    const auto keyCode = ShortcutKeys::virtualKeyCodeFromQtKey(event->key());
    if (!keyCode) return;
    // For example, Shift+P gives the bits 0x200, which share no bit with kShortcutModifiers, so it
    // is ignored unless isFunctionKey accepts the key. Ctrl+Shift+P gives 0x300 and is recorded.
    if ((modifiers & kShortcutModifiers) == 0 && !isFunctionKey(*keyCode)) return;
    record(KeyShortcut::combination(*keyCode, modifiers));
}

void ShortcutRecorder::keyReleaseEvent(QKeyEvent* event) {
    if (!recording_) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat()) return;
    const auto modifier = ShortcutKeys::modifierBitFromQtKey(event->key());
    // Releases matter only to double taps.
    if (modifier && doubleTapsAccepted_) modifierKeyChanged(*event, *modifier, false);
}

// Feeds the modifiers held now to the double-tap rule: the others as the event
// reports them, the key's own by whether it went down (platforms differ in
// whether an event's modifiers include its own key). Other keys are not fed:
// they leave a tap under way alone, as they do for the hot-key registrar.
void ShortcutRecorder::modifierKeyChanged(const QKeyEvent& event, int modifier, bool pressed) {
    const int others = ShortcutKeys::modifierBitsFromQt(event.modifiers()) & ~modifier;
    const int held = others | (pressed ? modifier : 0);
    // Worked case: pressing Alt alone gives others 0 and held 0x800. On its release, Alt is masked
    // out of the event's modifiers and held is 0. When the detector judges the two a double tap,
    // it returns the tapped bits.
    if (const auto tapped = doubleTaps_.modifiersChanged(held, clock_.now())) record(KeyShortcut::doubleTap(*tapped));
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Clicking elsewhere or switching windows cancels the recording.
    if (recording_) endRecording();
}

bool ShortcutRecorder::focusNextPrevChild(bool next) {
    // Tab is a key to record, not a way out, while recording.
    return recording_ ? false : QWidget::focusNextPrevChild(next);
}

void ShortcutRecorder::record(const KeyShortcut& shortcut) {
    // A refused shortcut leaves recording on, so the user can type another one.
    if (delegate_ && !delegate_->shortcutRecorderCanRecordShortcut(*this, shortcut)) return;
    shortcut_ = shortcut;
    if (delegate_) delegate_->shortcutRecorderDidChangeShortcut(*this, shortcut);
    // Recording ends after the delegate hears of the change, which keeps the order declared for
    // the delegate.
    endRecording();
}

void ShortcutRecorder::endRecording() {
    recording_ = false;
    // The delegate hears of every end, whether it comes from a recording, Escape, a loss of focus
    // or a clearing.
    if (delegate_) delegate_->shortcutRecorderDidEndRecording(*this);
    refresh();
}

void ShortcutRecorder::refresh() {
    recordButton_->setText(text());
    recordButton_->setDown(recording_);
    // The clear button is enabled only while a shortcut is set.
    clearButton_->setEnabled(shortcut_.has_value());
}

}  // namespace spinewise
