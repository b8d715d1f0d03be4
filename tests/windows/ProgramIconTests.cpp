/*
 * Checks that the program icon from the resource bundle draws at exactly 16, 32, 48 and 128
 * pixels, opaque at the centre and transparent at the corner.
 */
#include "windows/ProgramIcon.hpp"

#include "foundation/ResourceBundle.hpp"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace spinewise {
namespace {

TEST(ProgramIconTest, IsTheProgramsOwnDrawingAtEverySizeWindowsAsk) {
    const QIcon icon = programIcon(ResourceBundle(SPINEWISE_RESOURCE_DIR));
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 32, 48, 128}) {
        SCOPED_TRACE(side);
        const QImage drawn = icon.pixmap(side, side).toImage();
        ASSERT_EQ(drawn.size(), QSize(side, side)) << "drawn from the scalable image, not a stand-in";
        // An opaque centre and a fully transparent top-left pixel show the drawing fills the
        // middle but leaves the corner empty.
        EXPECT_EQ(qAlpha(drawn.pixel(side / 2, side / 2)), 255);
        EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0) << "a rounded tile, not the generic square";
    }
}

}  // namespace
}  // namespace spinewise
