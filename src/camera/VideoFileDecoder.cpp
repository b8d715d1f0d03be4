#include "camera/VideoFileDecoder.hpp"

#include "foundation/Log.hpp"

#include <dlfcn.h>

#include <mutex>
#include <system_error>

namespace spinewise {
namespace {

using Opener = decltype(&spinewise_open_video_file);

Opener loadModule() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto module = executable.parent_path().parent_path() / VideoFileDecoder::kModule;
    void* handle = error ? nullptr : dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = handle ? dlsym(handle, "spinewise_open_video_file") : nullptr;
    if (!entry) {
        logLine("Cannot load the video decoder " + module.string() + ": " + (error ? error.message() : dlerror()));
        return nullptr;
    }
    return reinterpret_cast<Opener>(entry);
}

}  // namespace

std::unique_ptr<VideoFileDecoder> VideoFileDecoder::open(const std::filesystem::path& file,
                                                         std::optional<OversizedPicture>* oversized) {
    static std::once_flag once;
    static Opener opener = nullptr;
    std::call_once(once, [] { opener = loadModule(); });
    if (oversized) oversized->reset();
    if (!opener) return nullptr;
    OversizedPicture refused;
    std::unique_ptr<VideoFileDecoder> decoder(opener(file.c_str(), &refused));
    if (oversized && refused.width > 0) *oversized = refused;
    return decoder;
}

}  // namespace spinewise
