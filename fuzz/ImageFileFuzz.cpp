// A replayed camera's picture files: whatever a file holds, it gives a picture no
// larger than a camera's, a size refused from its header, or nothing; never a
// picture of another kind, and never memory for a picture refused.
#include "FuzzCheck.hpp"

#include "camera/ImageFile.hpp"
#include "foundation/FileSystem.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace spinewise;
    const auto file = fuzz::privateFile("picture.png");
    replaceFileContents(file, {reinterpret_cast<const char*>(data), size});
    std::optional<OversizedPicture> oversized = OversizedPicture{1, 1};
    const auto picture = readImageFile(file, &oversized);
    if (picture) {
        fuzz::require(picture->type() == CV_8UC3 && !picture->empty(), "a picture is BGR, 8 bits a channel");
        fuzz::require(isCameraPictureSize(picture->cols, picture->rows), "a picture is no larger than a camera's");
        fuzz::require(!oversized, "a picture read was not refused");
    }
    if (oversized)
        fuzz::require(!picture && !isCameraPictureSize(oversized->width, oversized->height),
                      "a refused size is one larger than a camera's");
    return 0;
}
