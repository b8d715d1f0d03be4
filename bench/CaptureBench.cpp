// spinewise-capture-bench: what capture costs per judged frame at 1280x720 and
// 30 fps of motion JPEG, when every frame is decoded (as before) and when only
// the frames the receiver takes are, through the replay back end and through
// the V4L2 reader fed JPEG packets of the same frames. The receiver holds each frame for
// the throttle's 0.3 s and finds the face in it, as the monitor does.
#include "ClipFrames.hpp"
#include "CountingReader.hpp"
#include "ProcessCpu.hpp"

#include "camera/CaptureRun.hpp"
#include "camera/FrameDecoder.hpp"
#include "camera/ReplayDriver.hpp"
#include "camera/V4l2FrameReader.hpp"
#include "detection/Detector.hpp"
#include "foundation/SerialQueue.hpp"
#include "support/MediaFiles.hpp"

#include <linux/videodev2.h>
#include <opencv2/core/utils/logger.hpp>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace spinewise {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each run captures for this long. At 0.3 s held per judged frame, a run judges at most about 26
// frames.
constexpr double kSecondsPerRun = 8;
constexpr double kFramesPerSecond = 30;
// The packets cycle through these first 150 frames of the clip, 5 s at 30 fps.
constexpr int kClipFrames = 150;
const cv::Size kSize(1280, 720);

/// Each frame as a JPEG file's bytes, the packets a motion-JPEG camera sends.
std::vector<std::vector<std::uint8_t>> jpegPackets(const std::vector<cv::Mat>& frames, const fs::path& folder) {
    // Every frame is written to the same file and read back whole, so each packet holds exactly
    // the encoder's JPEG bytes; the file is overwritten each time round.
    std::vector<std::vector<std::uint8_t>> packets;
    const auto file = folder / "frame.jpg";
    for (const auto& frame : frames) {
        testing::writeJpegFile(file, frame);
        std::ifstream in(file, std::ios::binary);
        packets.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return packets;
}

/// A camera that fills a buffer with the next packet every 1/30 s.
class PacketCamera final : public V4l2Stream {
public:
    explicit PacketCamera(const std::vector<std::vector<std::uint8_t>>& packets) : packets_(packets) {}

    std::vector<ModeOffer> modes() const override { return {}; }
    std::variant<NodeFormat, int> setMode(const CaptureMode&) override { return ENOTTY; }
    std::variant<NodeFormat, int> currentFormat() const override {
        // Reports the same 1280x720 MJPEG format at 30 fps that main builds the decoder for, so
        // the reader takes the packets without changing mode.
        return NodeFormat{{V4L2_PIX_FMT_MJPEG, 1280, 720, {1, 30}}, 0};
    }
    int startStreaming() override { return 0; }
    int waitForFrame(std::stop_token stop) override {
        // Sleeping until a deadline that moves forward by a fixed step keeps the average at 30 fps
        // even when a wakeup is late.
        std::this_thread::sleep_until(due_);
        due_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / kFramesPerSecond));
        return stop.stop_requested() ? ECANCELED : 0;
    }
    std::variant<FilledBuffer, int> dequeue() override {
        // After a buffer has been handed out, the next dequeue returns EAGAIN and clears the flag,
        // so each wait yields exactly one packet.
        if (std::exchange(filled_, false)) return EAGAIN;
        filled_ = true;
        // The index moves forward before it is used, so the first packet sent is number 1 and
        // packet 0 comes last in each cycle; the modulo repeats the clip.
        next_ = (next_ + 1) % packets_.size();
        return FilledBuffer{0, packets_[next_].size(), false};
    }
    int enqueue(std::uint32_t) override { return 0; }
    // Returns the packet the last dequeue chose, so this must be called before the next dequeue.
    std::span<const std::uint8_t> bytes(const FilledBuffer&) const override { return packets_[next_]; }

private:
    // Refers to main's packets, which outlive every camera because measure returns before main
    // ends.
    const std::vector<std::vector<std::uint8_t>>& packets_;
    Clock::time_point due_ = Clock::now();
    std::size_t next_ = 0;
    bool filled_ = false;
};

class OpeningDriver final : public CaptureDriver {
public:
    explicit OpeningDriver(std::function<std::unique_ptr<FrameReader>()> open) : open_(std::move(open)) {}
    std::vector<VideoDevice> devices() const override { return {}; }
    std::optional<CaptureError> checkAvailable(const VideoDevice&) const override { return std::nullopt; }
    // Each open calls the factory, so every capture gets a new reader.
    OpenedReader open(const VideoDevice&, double) const override { return open_(); }

private:
    std::function<std::unique_ptr<FrameReader>()> open_;
};

void measure(const char* name, std::function<std::unique_ptr<FrameReader>()> open, bool eager, Detector& detector) {
    Counts counts;
    SerialQueue frames("bench.frames");
    // The receiver runs on the frames queue. Sleeping 300 ms there stands for the throttle, so
    // frames grabbed in the meantime are the ones a lazy reader never decodes.
    auto output = VideoDataOutput::make(frames, [&](const cv::Mat& frame, Rect) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)detector.detectFace(frame);
        ++counts.judged;
    });
    const auto driver = std::make_shared<OpeningDriver>(
        [&, open = std::move(open)] { return std::make_unique<CountingReader>(open(), eager, counts); });
    const double cpuBefore = processCpuSeconds();
    const auto began = Clock::now();
    {
        CaptureRun run(driver, {"bench", "bench"}, kMonitoringFramesPerSecond, output, nullptr,
                       [](const std::optional<CaptureError>& error) {
                           if (error) std::fprintf(stderr, "capture ended: %s\n", error->description.c_str());
                       });
        // Capture runs during this sleep, and leaving the scope destroys the run, which stops it.
        std::this_thread::sleep_for(std::chrono::duration<double>(kSecondsPerRun));
    }
    // Waits for any frame still queued to the receiver, so the judged count and the CPU time
    // include it.
    frames.sync([] {});
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    const double cpu = processCpuSeconds() - cpuBefore;
    // Rates are per second of wall time, and CPU % is process CPU over wall time. CPU ms per
    // judged frame divides by at least 1, so a run that judged nothing does not divide by zero.
    std::printf("| %-26s | %-6s | %8.1f | %8.1f | %7.2f | %9.1f | %9.1f |\n", name, eager ? "before" : "after",
                counts.grabbed / seconds, counts.decoded / seconds, counts.judged / seconds, 100 * cpu / seconds,
                1000 * cpu / std::max(1, counts.judged.load()));
}

}  // namespace
}  // namespace spinewise

int main() {
    using namespace spinewise;
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR);
    // The process id keeps each run's scratch folder separate.
    const auto folder = fs::temp_directory_path() / ("spinewise-capture-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const auto frames = clipFrames(SPINEWISE_TESTDATA_DIR, kSize, kClipFrames);
    const auto packets = jpegPackets(frames, folder);
    const auto clip = folder / "clip-720p30.avi";
    // The clip is made from the same frames as the packets, so both back ends decode identical
    // pictures.
    testing::writeVideoFile(clip, frames, kFramesPerSecond, testing::VideoCodec::motionJpeg);
    const auto replay = std::make_shared<ReplayDriver>(std::vector{clip});
    const auto device = replay->devices().front();
    Detector detector;

    std::printf(
        "Capture of a 1280x720 motion-JPEG camera at 30 fps, %.0f s a run; each judged frame waits 0.3 s\n"
        "and has its face found (BlazeFace). CPU is the whole process's, in %% of one core.\n\n",
        kSecondsPerRun);
    std::printf(
        "| back end                   | decode | grabbed/s | decoded/s | judged/s | CPU %% | CPU ms/judged |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    // The eager pass runs both back ends before the lazy pass does, giving the table's "before"
    // rows and then its "after" rows.
    for (const bool eager : {true, false}) {
        measure(
            "replay (video file)",
            [&] { return std::get<std::unique_ptr<FrameReader>>(replay->open(device, kMonitoringFramesPerSecond)); },
            eager, detector);
        measure(
            "V4L2 reader, MJPEG packets",
            [&] {
                // The reader gets its bytes from PacketCamera; the decoder is built for the same
                // MJPEG format the camera reports.
                return std::make_unique<V4l2FrameReader>(
                    V4l2DeviceTree::Node{{"bench", "bench"}, "/dev/null"}, std::make_unique<PacketCamera>(packets),
                    *FrameDecoder::forFormat({{V4L2_PIX_FMT_MJPEG, 1280, 720, {1, 30}}, 0}, 480));
            },
            eager, detector);
    }
    // Removes the scratch JPEG file and the clip.
    fs::remove_all(folder);
}
