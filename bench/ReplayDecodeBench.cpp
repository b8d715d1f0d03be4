// spinewise-replay-bench CLIP [FRAMES]: the processor time a replayed clip
// costs per frame, read (decoded and converted to BGR), skipped, and in the
// mix a live camera asks for: one frame judged in every ten.
#include "camera/ReplayClip.hpp"

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

namespace spinewise {
namespace {

double processorMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// Processor milliseconds per call of `step`, over `frames` calls.
double costPerFrame(int frames, const std::function<void(int)>& step) {
    const double begin = processorMilliseconds();
    for (int index = 0; index < frames; ++index) step(index);
    return (processorMilliseconds() - begin) / frames;
}

int run(const std::string& path, int frames) {
    const auto open = [&]() -> std::unique_ptr<ReplayClip> {
        auto clip = openReplayClip(path);
        if (auto* error = std::get_if<CaptureError>(&clip)) {
            std::fprintf(stderr, "spinewise-replay-bench: %s\n", error->description.c_str());
            return nullptr;
        }
        return std::move(std::get<std::unique_ptr<ReplayClip>>(clip));
    };
    // A fresh clip per mode, so that each starts at the same frame.
    auto reading = open(), skipping = open(), mixing = open();
    if (!reading || !skipping || !mixing) return 1;

    bool failed = false;
    const auto read = [&](ReplayClip& clip) { failed |= std::holds_alternative<CaptureError>(clip.nextFrame()); };
    const double readCost = costPerFrame(frames, [&](int) { read(*reading); });
    const double skipCost = costPerFrame(frames, [&](int) { skipping->skipFrame(); });
    const double mixCost = costPerFrame(frames, [&](int index) {
        if (index % 10 == 0)
            read(*mixing);
        else
            mixing->skipFrame();
    });
    if (failed) {
        std::fprintf(stderr, "spinewise-replay-bench: a frame of %s could not be read\n", path.c_str());
        return 1;
    }
    std::printf("%s, %d frames, processor ms per frame\n", path.c_str(), frames);
    std::printf("  %-28s %8.3f\n  %-28s %8.3f\n  %-28s %8.3f\n", "read", readCost, "skipped", skipCost,
                "one read in ten, rest skipped", mixCost);
    return 0;
}

}  // namespace
}  // namespace spinewise

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: spinewise-replay-bench CLIP [FRAMES]\n");
        return 2;
    }
    return spinewise::run(argv[1], argc == 3 ? std::stoi(argv[2]) : 300);
}
