#pragma once

class QWidget;

namespace spinewise {

/// Lets Esc close `window`, a top-level widget, when nothing in it took the
/// key: an open drop-down list or pop-up closes first (it has the key while
/// open), as does any control that uses Esc (a recording shortcut recorder).
void closeOnEscape(QWidget& window);

}  // namespace spinewise
