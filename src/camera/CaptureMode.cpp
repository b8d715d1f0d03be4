/*
 * Chooses a capture mode by turning each decodable offer into one candidate and keeping the one
 * with the lowest tuple key. A candidate's rate is the fastest offered rate within the limit, or
 * else the slowest it offers. describe formats a mode for log lines by spelling the four-character
 * code byte by byte.
 */
#include "camera/CaptureMode.hpp"

#include "camera/FrameDecoder.hpp"

#include <linux/videodev2.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace spinewise {
namespace {

// Rates are compared with room for intervals like 1001/15000.
constexpr double kRateTolerance = 0.01;

/// YUYV needs no decoder, MJPEG one that the camera makes cheap to feed; others come last.
int formatRank(std::uint32_t pixelFormat) {
    switch (pixelFormat) {
    case V4L2_PIX_FMT_YUYV: return 0;
    case V4L2_PIX_FMT_MJPEG: return 1;
    default: return 2;
    }
}

struct Candidate {
    CaptureMode mode;
    bool tallEnough;
    bool slowEnough;

    // Compared element by element, smaller first. Frames with enough lines come first, and among
    // short ones the one with more lines. Then a rate within the limit, smaller area, format rank
    // and faster rate follow. For example, against 480 lines and 15 fps, 640x480 (307200) beats
    // 1280x720 (921600).
    auto key() const {
        // Among frames with too few lines the one with the most comes closest.
        const std::int64_t lines = tallEnough ? 0 : -std::int64_t{mode.height};
        const auto area = std::uint64_t{mode.width} * mode.height;
        return std::tuple(!tallEnough, lines, !slowEnough, area, formatRank(mode.pixelFormat),
                          -mode.interval.framesPerSecond());
    }
};

Candidate candidateFor(const ModeOffer& offer, ModeNeed need) {
    const auto withinLimit = [&](const FrameInterval& interval) {
        return interval.framesPerSecond() <= need.maximumFramesPerSecond + kRateTolerance;
    };
    const auto byRate = [](const FrameInterval& a, const FrameInterval& b) {
        return a.framesPerSecond() < b.framesPerSecond();
    };
    FrameInterval interval;
    bool slowEnough = true;
    std::vector<FrameInterval> slow;
    // With no intervals offered, interval stays 0/1 (unknown, 0 fps) and slowEnough stays true, so
    // the offer ranks as within the limit.
    std::ranges::copy_if(offer.intervals, std::back_inserter(slow), withinLimit);
    if (!slow.empty()) {
        interval = *std::ranges::max_element(slow, byRate);
    } else if (!offer.intervals.empty()) {
        // When nothing is within the limit, the slowest rate comes nearest: offers of 30 and 60
        // fps against a limit of 15 give 30.
        interval = *std::ranges::min_element(offer.intervals, byRate);
        slowEnough = false;
    }
    return {{offer.pixelFormat, offer.width, offer.height, interval}, offer.height >= need.minimumLines, slowEnough};
}

}  // namespace

std::string describe(const CaptureMode& mode) {
    std::string text;
    // Low byte first, which is the order of the code's four characters.
    for (int shift = 0; shift < 32; shift += 8) text += static_cast<char>((mode.pixelFormat >> shift) & 0xff);
    text += " " + std::to_string(mode.width) + "x" + std::to_string(mode.height);
    if (const double rate = mode.interval.framesPerSecond(); rate > 0) {
        // Rounded to hundredths with trailing zeros stripped: 30000/1001 gives "29.97", and 15
        // gives "15.000000", then "15.", then "15".
        const double rounded = std::round(rate * 100) / 100;
        auto number = std::to_string(rounded);
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.') number.pop_back();
        text += " at " + number + " fps";
    }
    return text;
}

std::optional<CaptureMode> chooseCaptureMode(const std::vector<ModeOffer>& offers, ModeNeed need) {
    std::optional<Candidate> best;
    for (const auto& offer : offers) {
        // Formats without a decoder and zero-sized offers are skipped. If every offer is skipped,
        // the result is nothing.
        if (!FrameDecoder::decodes(offer.pixelFormat) || offer.width == 0 || offer.height == 0) continue;
        const auto candidate = candidateFor(offer, need);
        // A strict comparison keeps the first of several offers with equal keys.
        if (!best || candidate.key() < best->key()) best = candidate;
    }
    if (!best) return std::nullopt;
    return best->mode;
}

}  // namespace spinewise
