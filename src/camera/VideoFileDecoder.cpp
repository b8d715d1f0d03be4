#include "camera/VideoFileDecoder.hpp"

#include "foundation/ModuleEntry.hpp"

#include <mutex>

namespace spinewise {

std::unique_ptr<VideoFileDecoder> VideoFileDecoder::open(const std::filesystem::path& file) {
    using Opener = decltype(&spinewise_open_video_file);
    static std::once_flag once;
    static Opener opener = nullptr;
    std::call_once(once, [] {
        opener = reinterpret_cast<Opener>(moduleEntry(kModule, "spinewise_open_video_file", "video decoder"));
    });
    if (!opener) return nullptr;
    return std::unique_ptr<VideoFileDecoder>(opener(file.c_str()));
}

}  // namespace spinewise
