/*
 * Measures one detector in a forked child, so that its memory is counted apart from the parent's.
 * The parent maps an anonymous shared region holding a header followed by one result per frame.
 * The child fills that region and exits, and the parent copies the results out only if the child
 * exited with status 0. The mapping is released on every path once mmap has succeeded.
 */
#include "ChildRun.hpp"

#include "detection/Detector.hpp"

#include <opencv2/core/utility.hpp>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <span>
#include <string>

namespace spinewise {
namespace {

/// A /proc/self/status field in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // A line reads like "VmRSS:  123456 kB". stod skips the spaces and stops before " kB", and
        // dividing the kilobytes by 1024 gives megabytes. An absent field gives 0.
        if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return 0;
}

struct SharedHeader {
    double baselineRssMb;
    double peakRssMb;
};

void measure(const DetectorFactory& makeDetector, const BenchFrames& frames, SharedHeader& header,
             std::span<FrameResult> results) {
    cv::setNumThreads(1);
    // The baseline is taken before the detector exists, so the peak minus the baseline covers the
    // detector and the frames it processed.
    header.baselineRssMb = statusMegabytes("VmRSS");
    Detector detector(makeDetector());
    // One black frame of the first spec's size warms the detector up before timing starts, so at
    // least one frame spec is needed.
    detector.detectFace(cv::Mat(frames.spec(0).size, CV_8UC3, cv::Scalar::all(0)));
    for (std::size_t i = 0; i < frames.count(); ++i) {
        const auto frame = frames.frame(i);
        const auto started = std::chrono::steady_clock::now();
        const auto face = detector.detectFace(frame);
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
        results[i] = {elapsed.count(), face.has_value(), face ? face->leftEyePosition.y : 0.0,
                      face ? face->rightEyePosition.y : 0.0};
    }
    // VmHWM is the child's highest resident memory over its whole life.
    header.peakRssMb = statusMegabytes("VmHWM");
}

}  // namespace

std::optional<MethodRun> runInChild(const DetectorFactory& makeDetector, const BenchFrames& frames) {
    // The header and the results sit back to back in one mapping; results start right after the
    // header.
    const std::size_t bytes = sizeof(SharedHeader) + frames.count() * sizeof(FrameResult);
    void* shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return std::nullopt;
    auto* header = new (shared) SharedHeader{};
    auto* results = reinterpret_cast<FrameResult*>(header + 1);
    std::uninitialized_value_construct_n(results, frames.count());

    const pid_t child = fork();
    if (child == 0) {
        measure(makeDetector, frames, *header, {results, frames.count()});
        // _exit ends the child without running the copied process's atexit handlers or static
        // destructors.
        _exit(0);
    }
    int status = 0;
    const bool finished =
        child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::optional<MethodRun> run;
    if (finished) run = MethodRun{{results, results + frames.count()}, header->baselineRssMb, header->peakRssMb};
    munmap(shared, bytes);
    return run;
}

}  // namespace spinewise
