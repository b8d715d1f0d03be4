#pragma once

#include <QIcon>

namespace spinewise {

class ResourceBundle;

/// The program's icon, drawn from its scalable image at any size; windows
/// show it once it is the application's window icon. A missing image is an
/// installation fault that stops the program.
QIcon programIcon(const ResourceBundle& resources);

}  // namespace spinewise
