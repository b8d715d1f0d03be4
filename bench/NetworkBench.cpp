// spinewise-network-bench [RUNS]: the face network's forward pass on XNNPACK
// and on OpenCV dnn side by side, and where a judged 1280x720 frame's time
// goes (light check, network, the rest of the face search), on one thread,
// as processor time of the thread. Each figure is the median over the frames
// of one run; min / median / max are over RUNS runs (default 5).
#include "BenchFrames.hpp"
#include "Statistics.hpp"

#include "detection/BlazeFaceFinder.hpp"
#include "detection/DnnBlazeFaceNetwork.hpp"
#include "detection/FrameLight.hpp"
#include "detection/TrackingFaceDetector.hpp"
#include "detection/XnnpackBlazeFaceNetwork.hpp"
#include "foundation/ResourceBundle.hpp"

#include <opencv2/core/utility.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

namespace spinewise {
namespace {

const cv::Size kFrameSize(1280, 720);

// Uses thread processor time, so work done by other threads and time spent off the processor are
// not counted.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// Times the network it wraps: processor time and forward passes since the last reset.
class TimedNetwork final : public BlazeFaceNetwork {
public:
    explicit TimedNetwork(std::unique_ptr<BlazeFaceNetwork> network) : network_(std::move(network)) {}
    // Adds up across calls, so several forward passes on one frame sum until judgeAll resets the
    // counters.
    Output run(const cv::Mat& bgrInput) override {
        const double started = threadCpuMs();
        const auto output = network_->run(bgrInput);
        milliseconds += threadCpuMs() - started;
        ++forwards;
        return output;
    }
    NetworkEngine engine() const override { return network_->engine(); }

    double milliseconds = 0;
    int forwards = 0;

private:
    std::unique_ptr<BlazeFaceNetwork> network_;
};

using NetworkMaker = std::function<std::unique_ptr<BlazeFaceNetwork>()>;

/// min / median / max of per-run figures.
struct Spread {
    double min, median, max;
};

Spread spread(const std::vector<double>& runs) {
    // Percentiles 0 and 1 are the minimum and maximum of the runs.
    return {percentile(runs, 0), percentile(runs, 0.5), percentile(runs, 1)};
}

std::string cell(const Spread& s) {
    char text[64];
    // snprintf truncates to fit the 64 bytes.
    std::snprintf(text, sizeof text, "%.3f / %.3f / %.3f", s.min, s.median, s.max);
    return text;
}

/// The light check as it was: every pixel averaged down to 160 wide.
FrameLight lightOfEveryPixel(const cv::Mat& frame) {
    cv::Mat small, grey;
    // Scales to 160 pixels wide: a 1280-wide frame gives a scale of 0.125 and a 160x90 image.
    const double scale = 160.0 / frame.cols;
    cv::resize(frame, small, cv::Size(), scale, scale, cv::INTER_AREA);
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    cv::Scalar mean, deviation;
    cv::meanStdDev(grey, mean, deviation);
    return {mean[0], deviation[0]};
}

/// Median processor ms of `step` over the frames.
double medianMs(const std::vector<cv::Mat>& frames, const std::function<void(const cv::Mat&)>& step) {
    std::vector<double> times;
    for (const auto& frame : frames) {
        const double started = threadCpuMs();
        step(frame);
        times.push_back(threadCpuMs() - started);
    }
    return percentile(times, 0.5);
}

struct JudgedFrame {
    std::vector<double> light, network, rest, total, forwards;
};

/// One run of the monitor's work on every frame: the light check, then the face search near the last face.
void judgeAll(const std::vector<cv::Mat>& frames, const NetworkMaker& make, JudgedFrame& runs) {
    // The timed network is used through a reference after ownership moves into the finder; it
    // stays alive as long as the detector in this function.
    auto timed = std::make_unique<TimedNetwork>(make());
    auto& network = *timed;
    TrackingFaceDetector detector(std::make_unique<BlazeFaceFinder>(std::move(timed)));
    std::vector<double> light, networkMs, rest, total, forwards;
    for (const auto& frame : frames) {
        network.milliseconds = 0;
        network.forwards = 0;
        const double started = threadCpuMs();
        // The light check is timed on its own. A covered frame skips the face search, so its
        // network time is 0.
        const bool covered = looksCovered(measureLight(frame));
        const double lit = threadCpuMs();
        if (!covered) (void)detector.features(frame);
        const double done = threadCpuMs();
        light.push_back(lit - started);
        networkMs.push_back(network.milliseconds);
        // The rest is the search's time minus the time spent inside the network.
        rest.push_back(done - lit - network.milliseconds);
        total.push_back(done - started);
        forwards.push_back(network.forwards);
    }
    // Each run adds one median per figure, and the table shows the spread of these medians across
    // runs.
    runs.light.push_back(percentile(light, 0.5));
    runs.network.push_back(percentile(networkMs, 0.5));
    runs.rest.push_back(percentile(rest, 0.5));
    runs.total.push_back(percentile(total, 0.5));
    double sum = 0;
    for (const double count : forwards) sum += count;
    runs.forwards.push_back(sum / static_cast<double>(forwards.size()));
}

}  // namespace
}  // namespace spinewise

int main(int argc, char** argv) {
    using namespace spinewise;
    // A RUNS argument that is not a positive number becomes 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    cv::setNumThreads(1);
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    const auto model = ResourceBundle::main().requiredResource(BlazeFaceFinder::kModelResource);
    // One size with no shift gives exactly one frame per source picture.
    const BenchFrames source(SPINEWISE_TESTDATA_DIR, 15, {kFrameSize}, {0.0});
    std::vector<cv::Mat> frames;
    for (std::size_t index = 0; index < source.count(); ++index) frames.push_back(source.frame(index));

    const std::vector<std::pair<const char*, NetworkMaker>> engines{
        {"xnnpack",
         [&]() -> std::unique_ptr<BlazeFaceNetwork> {
             auto opened = XnnpackBlazeFaceNetwork::open(model);
             if (auto* problem = std::get_if<std::string>(&opened)) {
                 std::fprintf(stderr, "spinewise-network-bench: XNNPACK: %s\n", problem->c_str());
                 std::exit(1);
             }
             return std::move(std::get<std::unique_ptr<BlazeFaceNetwork>>(opened));
         }},
        {"opencv-dnn", [&] { return std::make_unique<DnnBlazeFaceNetwork>(model); }},
    };

    // The whole-frame square of each frame as the network sees it.
    std::vector<cv::Mat> inputs;
    // The network inputs are cropped once, before any timing, so the forward row times the network
    // alone.
    SquareCrop crop(BlazeFaceNetwork::kInputSize);
    for (const auto& frame : frames) {
        cv::Mat input;
        crop.extract(frame, TrackingFaceDetector::wholeImageSquare(frame.size()), input);
        inputs.push_back(input);
    }
    std::printf(
        "%zu frames of 1280x720 (the test photographs and every 15th frame of the clip), one thread,\n"
        "processor ms of the thread; min / median / max over %d runs of the median over the frames.\n\n",
        frames.size(), runs);
    std::printf("| network forward (128x128) | ms |\n|---|---:|\n");
    std::vector<Spread> forward;
    for (const auto& [name, make] : engines) {
        // Each engine's network is made once and reused for all its runs.
        const auto network = make();
        std::vector<double> perRun;
        for (int run = 0; run < runs; ++run)
            perRun.push_back(medianMs(inputs, [&](const cv::Mat& input) { (void)network->run(input); }));
        forward.push_back(spread(perRun));
        std::printf("| %s | %s |\n", name, cell(forward.back()).c_str());
    }
    // forward[0] is xnnpack and forward[1] is opencv-dnn, following the order of `engines`; a
    // ratio above 1 means XNNPACK is faster.
    std::printf("\nXNNPACK is %.1fx as fast (medians).\n\n", forward[1].median / forward[0].median);

    std::vector<JudgedFrame> judged(engines.size());
    std::vector<double> oldLight;
    // Both engines run within each run, so any drift over time touches them alike.
    for (int run = 0; run < runs; ++run) {
        for (std::size_t engine = 0; engine < engines.size(); ++engine)
            judgeAll(frames, engines[engine].second, judged[engine]);
        oldLight.push_back(medianMs(frames, [](const cv::Mat& frame) { (void)lightOfEveryPixel(frame); }));
    }
    std::printf("| judged 1280x720 frame | xnnpack ms | opencv-dnn ms |\n|---|---:|---:|\n");
    // `member` is a pointer to one of JudgedFrame's vectors; each row prints that figure for both
    // engines.
    const auto row = [&](const char* name, auto member) {
        std::printf("| %s | %s | %s |\n", name, cell(spread(judged[0].*member)).c_str(),
                    cell(spread(judged[1].*member)).c_str());
    };
    row("light check (sampled, then 2x2 averaged)", &JudgedFrame::light);
    row("face search: network", &JudgedFrame::network);
    row("face search: crop, decoding, tracking", &JudgedFrame::rest);
    row("judged frame total", &JudgedFrame::total);
    row("forward passes per frame (mean)", &JudgedFrame::forwards);
    std::printf("\nThe light check as before (every pixel averaged, INTER_AREA): %s ms.\n",
                cell(spread(oldLight)).c_str());
    return 0;
}
