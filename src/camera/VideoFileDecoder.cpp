/*
 * Opens a video file through the decoder module's entry, looked up once per process and shared by
 * all later opens.
 */
#include "camera/VideoFileDecoder.hpp"

#include "foundation/ModuleEntry.hpp"

#include <mutex>

namespace spinewise {

std::unique_ptr<VideoFileDecoder> VideoFileDecoder::open(const std::filesystem::path& file,
                                                         std::optional<OversizedPicture>* oversized) {
    using Opener = decltype(&spinewise_open_video_file);
    static std::once_flag once;
    static Opener opener = nullptr;
    // call_once makes the lookup happen once even with concurrent opens; a failed lookup leaves
    // opener null, and every later open then returns nothing.
    std::call_once(once, [] {
        opener = reinterpret_cast<Opener>(moduleEntry(kModule, "spinewise_open_video_file", "video decoder"));
    });
    if (oversized) oversized->reset();
    if (!opener) return nullptr;
    OversizedPicture refused;
    std::unique_ptr<VideoFileDecoder> decoder(opener(file.c_str(), &refused));
    if (oversized && refused.width > 0) *oversized = refused;
    return decoder;
}

}  // namespace spinewise
