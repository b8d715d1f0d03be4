// The presets file reader: any bytes give presets or KeyedArchiveError, and
// presets that were read write back and read again as the same list.
#include "FuzzCheck.hpp"

#include "foundation/KeyedArchive.hpp"
#include "settings/PresetsArchive.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool sameNumber(double left, double right) { return left == right || (std::isnan(left) && std::isnan(right)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace spinewise;
    std::vector<std::shared_ptr<Preset>> presets;
    try {
        presets = unarchivePresets({reinterpret_cast<const char*>(data), size});
    } catch (const KeyedArchiveError&) {
        return 0;
    }
    const auto again = unarchivePresets(archivePresets(presets));
    fuzz::require(again.size() == presets.size(), "the presets read back are as many as were written");
    for (std::size_t index = 0; index < presets.size(); ++index) {
        fuzz::require(again[index]->title() == presets[index]->title(), "a title reads back as written");
        fuzz::require(sameNumber(again[index]->eyeLevelInPercent(), presets[index]->eyeLevelInPercent()),
                      "an eye level reads back as written");
    }
    return 0;
}
