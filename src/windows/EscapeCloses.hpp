#pragma once

class QWidget;

namespace spinewise {

/// Lets Esc close `window`, a top-level widget, while it is the active
/// window. Controls that take Esc for themselves (a recording shortcut
/// recorder, an open list) keep it.
void closeOnEscape(QWidget& window);

}  // namespace spinewise
