#include "windows/EscapeCloses.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace spinewise {
namespace {

/// Closes its window on an Esc press that reached the window itself: one that
/// the focused control and every parent between left unused.
class EscapeFilter final : public QObject {
public:
    explicit EscapeFilter(QWidget& window) : QObject(&window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
        // A pop-up of ours that is open takes Esc before its window.
        if (QApplication::activePopupWidget()) return false;
        window_.close();
        return true;
    }

private:
    QWidget& window_;
};

}  // namespace

void closeOnEscape(QWidget& window) { window.installEventFilter(new EscapeFilter(window)); }

}  // namespace spinewise
