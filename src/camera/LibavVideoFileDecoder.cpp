// The video decoder module: VideoFileDecoder over libavformat, libavcodec and libswscale.
#include "camera/LibavPointers.hpp"
#include "camera/PictureSize.hpp"
#include "camera/VideoFileDecoder.hpp"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <cerrno>
#include <mutex>
#include <vector>

namespace spinewise {
namespace {

struct FormatClose {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};

void quietLibraryLog() {
    // A file that cannot be played is reported by the caller; libav's own
    // lines on stderr (for every damaged packet) would only add noise.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

struct Stream {
    std::unique_ptr<AVFormatContext, FormatClose> format;
    libav::CodecPointer codec;
    int index = -1;
    bool intraOnly = false;
    std::optional<double> framesPerSecond;
    libav::PacketPointer packet{av_packet_alloc()};
    libav::FramePointer frame{av_frame_alloc()};
    libav::ScalePointer scale;
    /// The end of the file was reached and the decoder told to give out what it holds.
    bool draining = false;

    /// The next packet of the video stream, in `packet`; false at the end or on a read error.
    bool readVideoPacket() {
        while (av_read_frame(format.get(), packet.get()) >= 0) {
            if (packet->stream_index == index) return true;
            av_packet_unref(packet.get());
        }
        return false;
    }

    /// Gives the decoder its next packet, or at the end tells it to drain;
    /// false when there is nothing left to give.
    bool feedDecoder() {
        if (draining) return false;
        while (readVideoPacket()) {
            const int sent = avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
            if (sent >= 0) return true;
        }
        draining = true;
        return avcodec_send_packet(codec.get(), nullptr) >= 0;
    }

    /// Decodes the next picture into `frame`; false at the end.
    bool decode() {
        while (true) {
            const int received = avcodec_receive_frame(codec.get(), frame.get());
            if (received >= 0) return true;
            if (received == AVERROR_EOF || !feedDecoder()) return false;
        }
    }

    std::optional<cv::Mat> convertedFrame() {
        const int width = frame->width;
        const int height = frame->height;
        if (!isCameraPictureSize(width, height)) return std::nullopt;
        scale.reset(sws_getCachedContext(scale.release(), width, height, static_cast<AVPixelFormat>(frame->format),
                                         width, height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scale) return std::nullopt;
        cv::Mat bgr(height, width, CV_8UC3);
        std::uint8_t* const planes[] = {bgr.data};
        const int strides[] = {static_cast<int>(bgr.step[0])};
        sws_scale(scale.get(), frame->data, frame->linesize, 0, height, planes, strides);
        av_frame_unref(frame.get());
        return bgr;
    }
};

/// Options for the decoders avformat_find_stream_info() runs on each stream: pictures larger
/// than a camera's are refused before memory is set aside for them.
class ProbeOptions {
public:
    explicit ProbeOptions(unsigned streams) : options_(streams, nullptr) {
        for (auto& option : options_) av_dict_set_int(&option, "max_pixels", kMaxPixels, 0);
    }
    ~ProbeOptions() {
        for (auto& option : options_) av_dict_free(&option);
    }
    ProbeOptions(const ProbeOptions&) = delete;
    ProbeOptions& operator=(const ProbeOptions&) = delete;

    AVDictionary** data() { return options_.data(); }

private:
    static constexpr auto kMaxPixels = static_cast<std::int64_t>(kMaxCameraPixels);
    std::vector<AVDictionary*> options_;
};

std::unique_ptr<Stream> openStream(const char* file, spinewise::OversizedPicture* oversized) {
    quietLibraryLog();
    auto stream = std::make_unique<Stream>();
    if (!stream->packet || !stream->frame) return nullptr;

    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file, nullptr, nullptr) < 0) return nullptr;
    stream->format.reset(format);
    // The sizes the container announces, before probing: a probing decoder that refuses a picture
    // for its size leaves the stream without one.
    std::vector<OversizedPicture> announced;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        announced.push_back({format->streams[i]->codecpar->width, format->streams[i]->codecpar->height});
    ProbeOptions probeOptions(format->nb_streams);
    if (avformat_find_stream_info(format, probeOptions.data()) < 0) return nullptr;

    const AVCodec* codec = nullptr;
    stream->index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream->index < 0 || !codec) return nullptr;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != stream->index) format->streams[i]->discard = AVDISCARD_ALL;
    const AVStream* video = format->streams[stream->index];
    const auto index = static_cast<std::size_t>(stream->index);
    const auto size = index < announced.size() && announced[index].width > 0
                          ? announced[index]
                          : OversizedPicture{video->codecpar->width, video->codecpar->height};
    // The decoder refuses larger pictures than announced itself, before it sets memory aside for them.
    if (size.width > 0 && size.height > 0 && !isCameraPictureSize(size.width, size.height)) {
        *oversized = size;
        return nullptr;
    }

    stream->codec.reset(avcodec_alloc_context3(codec));
    if (!stream->codec || avcodec_parameters_to_context(stream->codec.get(), video->codecpar) < 0) return nullptr;
    // One thread: a replayed camera is paced, not hurried, and with frame
    // threads the decoder would hold pictures back, so a dropped packet would
    // not be the next picture.
    stream->codec->thread_count = 1;
    stream->codec->max_pixels = static_cast<std::int64_t>(kMaxCameraPixels);
    if (avcodec_open2(stream->codec.get(), codec, nullptr) < 0) return nullptr;

    const auto* descriptor = avcodec_descriptor_get(codec->id);
    stream->intraOnly = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY) != 0;
    const AVRational rate = av_guess_frame_rate(format, const_cast<AVStream*>(video), nullptr);
    if (rate.num > 0 && rate.den > 0) stream->framesPerSecond = av_q2d(rate);
    return stream;
}

class LibavVideoFileDecoder final : public VideoFileDecoder {
public:
    explicit LibavVideoFileDecoder(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}

    std::optional<double> framesPerSecond() const override { return stream_->framesPerSecond; }

    std::optional<cv::Mat> nextFrame() override {
        if (!stream_->decode()) return std::nullopt;
        return stream_->convertedFrame();
    }

    bool skipFrame() override {
        if (!stream_->intraOnly) {
            if (!stream_->decode()) return false;
            av_frame_unref(stream_->frame.get());
            return true;
        }
        if (stream_->draining || !stream_->readVideoPacket()) return false;
        av_packet_unref(stream_->packet.get());
        return true;
    }

private:
    const std::unique_ptr<Stream> stream_;
};

}  // namespace
}  // namespace spinewise

extern "C" __attribute__((visibility("default"))) spinewise::VideoFileDecoder* spinewise_open_video_file(
    const char* file, spinewise::OversizedPicture* oversized) {
    auto stream = spinewise::openStream(file, oversized);
    return stream ? new spinewise::LibavVideoFileDecoder(std::move(stream)) : nullptr;
}
