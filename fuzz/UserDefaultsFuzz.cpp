// The user-defaults file: whatever the file holds, reading an entry, writing
// one over it and removing it work (an unusable file is kept aside), and what
// was written reads back.
#include "FuzzCheck.hpp"

#include "foundation/FileSystem.hpp"
#include "settings/UserDefaults.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace spinewise;
    const UserDefaults defaults(fuzz::privateFile("user-defaults.json"));
    replaceFileContents(defaults.file(), {reinterpret_cast<const char*>(data), size});
    [[maybe_unused]] const auto stored = defaults.data("bookmark");

    const std::array bytes{std::byte{0}, std::byte{0xFF}, std::byte{'/'}};
    defaults.setData("bookmark", bytes);
    const auto readBack = defaults.data("bookmark");
    fuzz::require(readBack && std::equal(readBack->begin(), readBack->end(), bytes.begin(), bytes.end()),
                  "written bytes read back");
    defaults.removeValue("bookmark");
    fuzz::require(!defaults.data("bookmark"), "a removed entry is gone");
    // An unusable input was kept aside beside the file: gone before the next.
    for (const auto& entry : std::filesystem::directory_iterator(defaults.file().parent_path()))
        if (entry.path() != defaults.file()) std::filesystem::remove_all(entry.path());
    return 0;
}
