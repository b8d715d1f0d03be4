/*
 * Captures from one device on a jthread: the constructor moves everything into the thread's
 * lambda, which calls capture(). capture() waits out the previous run, opens the device and grabs
 * until a stop, a departed device or an error, decoding a frame only when the output wants one.
 */
#include "camera/CaptureRun.hpp"

#include <pthread.h>

namespace spinewise {
namespace {

void capture(std::stop_token stop, std::unique_ptr<CaptureRun> previous, const CaptureDriver& driver,
             const VideoDevice& device, double maximumFramesPerSecond, VideoDataOutput& output,
             const CaptureRun::EndHandler& onEnd) {
    pthread_setname_np(pthread_self(), "spinewise-capt");
    // Destroying the previous run stops and joins its thread, so two runs never hold the device
    // open at once.
    previous.reset();
    if (stop.stop_requested()) return;

    auto opened = driver.open(device, maximumFramesPerSecond);
    if (const auto* error = std::get_if<CaptureError>(&opened)) {
        // An open that fails after a stop was requested is not reported.
        if (!stop.stop_requested()) onEnd(*error);
        return;
    }
    const auto reader = std::move(std::get<std::unique_ptr<FrameReader>>(opened));
    while (true) {
        auto grab = reader->grab(stop);
        if (stop.stop_requested()) return;
        if (std::holds_alternative<FrameGrabbed>(grab)) {
            // Skipping retrieve() leaves the grabbed frame undecoded.
            if (!output.wantsFrame()) continue;
            auto frame = reader->retrieve();
            if (auto* decoded = std::get_if<cv::Mat>(&frame)) {
                output.offer(std::move(*decoded));
            } else if (const auto* error = std::get_if<CaptureError>(&frame)) {
                onEnd(*error);
                return;
            }
        } else if (std::holds_alternative<DeviceGone>(grab)) {
            onEnd(std::nullopt);
            return;
        } else if (const auto* error = std::get_if<CaptureError>(&grab)) {
            onEnd(*error);
            return;
        } else {
            return;
        }
    }
}

}  // namespace

CaptureRun::CaptureRun(std::shared_ptr<const CaptureDriver> driver, VideoDevice device, double maximumFramesPerSecond,
                       std::shared_ptr<VideoDataOutput> output, std::unique_ptr<CaptureRun> previous, EndHandler onEnd)
    : thread_([driver = std::move(driver), device = std::move(device), maximumFramesPerSecond,
               output = std::move(output), previous = std::move(previous),
               onEnd = std::move(onEnd)](std::stop_token stop) mutable {
          // The lambda holds the shared driver and output, so they live as long as the thread.
          capture(stop, std::move(previous), *driver, device, maximumFramesPerSecond, *output, onEnd);
      }) {}

}  // namespace spinewise
