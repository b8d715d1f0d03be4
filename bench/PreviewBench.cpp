// spinewise-preview-bench: what the calibration tab's live preview costs with a
// 1280x720 motion-JPEG camera at 30 fps. The tab shows offscreen with its
// preview 640x360, over a clip made from the test clip and replayed as a
// camera; the figures are the whole process's CPU in % of one core, and the
// frames grabbed, decoded and painted a second.
// Arguments: [seconds measured (default 20)].
#include "BenchProgram.hpp"
#include "ClipFrames.hpp"
#include "CountingReader.hpp"
#include "ProcessCpu.hpp"

#include "camera/ReplayDriver.hpp"
#include "foundation/SerialQueue.hpp"
#include "support/MediaFiles.hpp"
#include "windows/calibration/PreviewView.hpp"
#include "windows/calibration/PreviewViewController.hpp"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>
#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace spinewise {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The seconds the event loop runs before the counts are zeroed and the CPU is first read, so that
// opening the camera and the first frames stay out of the figures.
constexpr double kWarmUpSeconds = 3;
constexpr double kFramesPerSecond = 30;
// 150 frames at kFramesPerSecond make a clip of 5 s.
constexpr int kClipFrames = 150;
const cv::Size kFrameSize(1280, 720);

/// The replayed clips, with every frame read through a CountingReader.
class CountingDriver final : public CaptureDriver {
public:
    // Holds `counts` by reference, so the Counts must outlive the driver; run() declares it before
    // the driver for that reason.
    CountingDriver(std::shared_ptr<const CaptureDriver> driver, Counts& counts)
        : driver_(std::move(driver)), counts_(counts) {}
    std::vector<VideoDevice> devices() const override { return driver_->devices(); }
    std::optional<CaptureError> checkAvailable(const VideoDevice& device) const override {
        return driver_->checkAvailable(device);
    }
    // Only a successfully opened reader is wrapped in a CountingReader; an error comes back from
    // the wrapped driver unchanged.
    OpenedReader open(const VideoDevice& device, double maximumFramesPerSecond) const override {
        auto opened = driver_->open(device, maximumFramesPerSecond);
        if (auto* reader = std::get_if<std::unique_ptr<FrameReader>>(&opened))
            return std::make_unique<CountingReader>(std::move(*reader), false, counts_);
        return opened;
    }

private:
    const std::shared_ptr<const CaptureDriver> driver_;
    Counts& counts_;
};

/// Counts a widget's paints as the frames shown.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(Counts& counts) : counts_(counts) {}

protected:
    // Counts each paint event of the watched widget in the `judged` field, which the output
    // reports as painted frames. Returning the base result lets the paint go ahead.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++counts_.judged;
        return QObject::eventFilter(watched, event);
    }

private:
    Counts& counts_;
};

// Runs a nested event loop until the single-shot timer quits it. The milliseconds are truncated to
// int, so 20 s gives 20000 ms and fractions of a millisecond are dropped.
void runEventLoop(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(static_cast<int>(seconds * 1000)), &loop, &QEventLoop::quit);
    loop.exec();
}

int run(double seconds) {
    // The folder name carries the process id, so two benches run at once do not share a clip.
    const auto folder = fs::temp_directory_path() / ("spinewise-preview-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const auto clip = folder / "clip-720p30.avi";
    // The motion-JPEG clip must be written before the replay driver below is built over its path.
    testing::writeVideoFile(clip, clipFrames(SPINEWISE_TESTDATA_DIR, kFrameSize, kClipFrames), kFramesPerSecond,
                            testing::VideoCodec::motionJpeg);

    Counts counts;
    // A ReplayDriver over the one clip, wrapped so that every frame the camera reads is counted in
    // `counts`.
    const auto driver = std::make_shared<CountingDriver>(std::make_shared<ReplayDriver>(std::vector{clip}), counts);
    Program program(benchProgramParts(folder, {{driver}, {}}));
    SerialQueue work("bench.preview", "spinewise-prevw");
    PreviewViewController tab(CalibrationEnvironment{program.mainQueue(), program.camera(), program.preferences(),
                                                     program.presets(), LoginItem::forProgram()},
                              PacedFaceDetection(Detector(), program.mainQueue().clock()), work);
    // Half the camera's 1280x720 in each direction.
    tab.previewView().setFixedSize(640, 360);
    PaintCounter paints(counts);
    // The filter sits on the preview view only, so paints of the rest of the tab are not counted.
    tab.previewView().installEventFilter(&paints);
    // The tab is shown and told it has appeared before any event loop runs, so the warm-up already
    // covers the preview's start.
    tab.show();
    tab.loadViewIfNeeded();
    tab.viewDidAppear();

    runEventLoop(kWarmUpSeconds);
    // Zeroing the counts after the warm-up and reading the CPU and the clock right after makes all
    // three figures cover the same measured loop.
    counts.grabbed = 0;
    counts.decoded = 0;
    counts.judged = 0;
    const double cpuBefore = processCpuSeconds();
    const auto began = Clock::now();
    runEventLoop(seconds);
    const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
    const double cpu = processCpuSeconds() - cpuBefore;
    // Called after both readings, so stopping the preview is not counted.
    tab.viewDidDisappear();

    std::printf(
        "Calibration preview (640x360, offscreen) of a 1280x720 motion-JPEG camera at 30 fps, %.0f s.\n"
        "CPU is the whole process's, in %% of one core.\n\n",
        seconds);
    std::printf("| grabbed/s | decoded/s | painted/s | CPU %% | CPU ms/painted |\n|---|---|---|---|---|\n");
    // For example, 600 paints and 4 CPU seconds over 20 s print 30.0 painted/s, 20.0 % and 6.7 ms
    // per painted frame. The std::max keeps the division defined when nothing was painted.
    std::printf("| %9.1f | %9.1f | %9.1f | %5.1f | %14.1f |\n", counts.grabbed / elapsed, counts.decoded / elapsed,
                counts.judged / elapsed, 100 * cpu / elapsed, 1000 * cpu / std::max(1, counts.judged.load()));
    // The clip is removed only on this normal return.
    fs::remove_all(folder);
    return 0;
}

}  // namespace
}  // namespace spinewise

int main(int argc, char** argv) {
    // Uses the offscreen platform unless the environment already names one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR);
    // One detection at a time on one core, as the program runs.
    cv::setNumThreads(1);
    // std::strtod reads an argument that is not a number as 0 seconds.
    const double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 20;
    return spinewise::run(seconds);
}
