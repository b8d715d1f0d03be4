/*
 * Builds the program's icon from the scalable image the resource bundle locates at a relative
 * path.
 */
#include "windows/ProgramIcon.hpp"

#include "foundation/ResourceBundle.hpp"

#include <QString>

namespace spinewise {

QIcon programIcon(const ResourceBundle& resources) {
    const auto image = resources.requiredResource("icons/com.brightfold.spinewise.svg");
    return QIcon(QString::fromStdString(image.string()));
}

}  // namespace spinewise
