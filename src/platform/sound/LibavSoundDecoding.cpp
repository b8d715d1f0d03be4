/*
 * Decodes a sound file held in memory into raw samples of a requested format with the libav
 * libraries. decodeSoundWithLibav checks the requested shape and runs a SoundDecoder. The decoder
 * feeds libav the bytes through read and seek callbacks, limits probing to a few containers and
 * forbids opening other resources. It then picks the best audio stream and decodes each packet.
 * Each frame is checked for shape and running length before Resampler converts it and appends the
 * bytes. Refusals give no sound and a short reason; damaged packets and frames are skipped.
 */
#include "platform/sound/LibavSoundDecoding.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace spinewise {
namespace {

/// The containers of the sounds offered: Ogg (Vorbis, Opus, FLAC), FLAC, MP3 and WAVE.
constexpr const char* kContainers = "ogg,flac,mp3,wav";
// libav may replace the buffer it is given, so IoFree frees whatever io->buffer holds at the end.
constexpr int kIoBufferBytes = 64 * 1024;
constexpr int kMaxChannels = 8;
constexpr int kMinFramesPerSecond = 1000;
constexpr int kMaxFramesPerSecond = 384000;

constexpr const char* kNotSound = "Not a sound file";
constexpr const char* kTooLong = "Longer than 10 seconds";
static_assert(kMaxSoundSeconds == 10, "kTooLong names the limit");

/// Frees a libav object with the function libav frees it with.
template <auto free>
struct Freed {
    template <class Object>
    void operator()(Object* object) const {
        // The libav free functions take the address of the pointer, which they also set to null.
        free(&object);
    }
};

using InputPointer = std::unique_ptr<AVFormatContext, Freed<avformat_close_input>>;
using CodecPointer = std::unique_ptr<AVCodecContext, Freed<avcodec_free_context>>;
using PacketPointer = std::unique_ptr<AVPacket, Freed<av_packet_free>>;
using FramePointer = std::unique_ptr<AVFrame, Freed<av_frame_free>>;
using ResamplerPointer = std::unique_ptr<SwrContext, Freed<swr_free>>;

/// The file's bytes as libav reads them: a position within them.
struct MemoryFile {
    std::string_view bytes;
    std::size_t at = 0;
};

int readMemory(void* opaque, std::uint8_t* buffer, int size) {
    auto& file = *static_cast<MemoryFile*>(opaque);
    // at never exceeds the size, because seekMemory keeps it in range, so the subtraction cannot
    // wrap; a negative size counts as zero.
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(size, 0)), file.bytes.size() - file.at);
    if (count == 0) return AVERROR_EOF;
    std::memcpy(buffer, file.bytes.data() + file.at, count);
    file.at += count;
    return static_cast<int>(count);
}

std::int64_t seekMemory(void* opaque, std::int64_t offset, int whence) {
    auto& file = *static_cast<MemoryFile*>(opaque);
    const auto size = static_cast<std::int64_t>(file.bytes.size());
    std::int64_t base = 0;
    // AVSEEK_FORCE is only a hint and is masked off; AVSEEK_SIZE asks for the total size rather
    // than a move.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: break;
    case SEEK_CUR: base = static_cast<std::int64_t>(file.at); break;
    case SEEK_END: base = size; break;
    default: return AVERROR(EINVAL);
    }
    // The target must lie within 0..size: with 100 bytes and SEEK_CUR at 40, offsets -40 to 60 are
    // accepted, and the end itself is a valid position.
    if (offset < -base || offset > size - base) return AVERROR(EINVAL);
    file.at = static_cast<std::size_t>(base + offset);
    return base + offset;
}

/// Demuxers that would open another file or address (playlists, references) are refused it.
int openNothing(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

struct IoFree {
    void operator()(AVIOContext* io) const {
        // The buffer is freed through the context first, since freeing the context does not free
        // it.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
using IoPointer = std::unique_ptr<AVIOContext, IoFree>;

AVSampleFormat libavSampleFormat(SampleFormat::Type type) {
    switch (type) {
    case SampleFormat::Type::unsigned8: return AV_SAMPLE_FMT_U8;
    case SampleFormat::Type::signed16: return AV_SAMPLE_FMT_S16;
    case SampleFormat::Type::signed32: return AV_SAMPLE_FMT_S32;
    case SampleFormat::Type::float32: break;
    }
    return AV_SAMPLE_FMT_FLT;
}

/// Why a stream or frame of `channels` at `framesPerSecond` cannot be played, or nothing.
std::optional<std::string> shapeProblem(int channels, int framesPerSecond) {
    // Applied to the requested output, the stream's parameters and every decoded frame; for
    // example, 9 channels gives "9 channels, not 1 to 8".
    if (channels < 1 || channels > kMaxChannels)
        return std::to_string(channels) + " channels, not 1 to " + std::to_string(kMaxChannels);
    if (framesPerSecond < kMinFramesPerSecond || framesPerSecond > kMaxFramesPerSecond)
        return std::to_string(framesPerSecond) + " frames a second, not 1000 to 384000";
    return std::nullopt;
}

/// Converts decoded frames to the output format and keeps the samples; set up
/// anew whenever the frames' own format changes (a chained Ogg stream).
class Resampler {
public:
    explicit Resampler(const SampleFormat& format) : format_(format) {
        av_channel_layout_default(&layout_, format.channels);
    }
    ~Resampler() {
        av_channel_layout_uninit(&layout_);
        av_channel_layout_uninit(&inputLayout_);
    }
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    /// False when the frame's format cannot be converted.
    bool add(const AVFrame& frame) {
        // The converter is rebuilt only when the frame's sample type, rate or layout differs from
        // those it was set up for.
        if (!fits(frame) && !setUp(frame)) return false;
        return convert(frame.extended_data, frame.nb_samples);
    }

    /// The samples still held for the filter's delay.
    void finish() {
        // Converting with no input writes out the samples held back by the converter's delay;
        // without a converter there is nothing to flush.
        if (resampler_) convert(nullptr, 0);
    }

    std::string takeSamples() { return std::move(samples_); }

private:
    bool fits(const AVFrame& frame) const {
        return resampler_ && frame.format == inputType_ && frame.sample_rate == inputRate_ &&
               av_channel_layout_compare(&frame.ch_layout, &inputLayout_) == 0;
    }

    bool setUp(const AVFrame& frame) {
        // The old converter is flushed before it is replaced, so the tail of the previous format
        // is not lost.
        finish();
        resampler_.reset();
        av_channel_layout_uninit(&inputLayout_);
        if (av_channel_layout_copy(&inputLayout_, &frame.ch_layout) < 0) return false;
        inputType_ = frame.format;
        inputRate_ = frame.sample_rate;
        // Channels without named positions (a WAVE file without a mask) are taken in the usual order.
        AVChannelLayout used{};
        // An unspecified order carries only a count, so the default layout for that count is used
        // in its place.
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&used, frame.ch_layout.nb_channels);
        else if (av_channel_layout_copy(&used, &frame.ch_layout) < 0)
            return false;
        SwrContext* made = nullptr;
        const int result =
            swr_alloc_set_opts2(&made, &layout_, libavSampleFormat(format_.type), format_.framesPerSecond, &used,
                                static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&used);
        // The context is owned even when setting the options failed, so it is freed on that path
        // too.
        resampler_.reset(made);
        return result >= 0 && swr_init(resampler_.get()) >= 0;
    }

    bool convert(const std::uint8_t* const* input, int count) {
        // swr_get_out_samples bounds the output for count input frames plus those buffered; the
        // string grows by that much and is cut back to what swr_convert produced.
        const int room = swr_get_out_samples(resampler_.get(), count);
        if (room < 0) return false;
        const auto held = samples_.size();
        const auto bytesPerFrame = static_cast<std::size_t>(format_.bytesPerFrame());
        samples_.resize(held + static_cast<std::size_t>(room) * bytesPerFrame);
        // The output formats chosen are all packed (interleaved), so one pointer into the string
        // serves as the only plane.
        auto* output = reinterpret_cast<std::uint8_t*>(samples_.data() + held);
        const int made = swr_convert(resampler_.get(), &output, room, const_cast<const std::uint8_t**>(input), count);
        samples_.resize(held + static_cast<std::size_t>(std::max(made, 0)) * bytesPerFrame);
        return made >= 0;
    }

    SampleFormat format_;
    AVChannelLayout layout_{};
    AVChannelLayout inputLayout_{};
    int inputType_ = AV_SAMPLE_FMT_NONE;
    int inputRate_ = 0;
    ResamplerPointer resampler_;
    std::string samples_;
};

/// The decoding of one file's bytes.
class SoundDecoder {
public:
    SoundDecoder(std::string_view bytes, const SampleFormat& format)
        : file_{bytes, 0}, format_(format), resampler_(format) {}

    SoundDecoding decode() {
        if (auto problem = open()) return refused(std::move(*problem));
        if (auto problem = decodeAll()) return refused(std::move(*problem));
        resampler_.finish();
        auto samples = resampler_.takeSamples();
        if (samples.empty()) return refused("It holds no sound");
        return {DecodedSound{format_, std::move(samples)}, {}};
    }

private:
    static SoundDecoding refused(std::string problem) { return {std::nullopt, std::move(problem)}; }

    std::optional<std::string> open() {
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
        if (!buffer) return "Out of memory";
        io_.reset(avio_alloc_context(buffer, kIoBufferBytes, 0, &file_, readMemory, nullptr, seekMemory));
        if (!io_) {
            av_free(buffer);
            return "Out of memory";
        }
        AVFormatContext* format = avformat_alloc_context();
        if (!format) return "Out of memory";
        format->pb = io_.get();
        format->io_open = openNothing;
        AVDictionary* options = nullptr;
        // format_whitelist limits probing to the listed demuxers, so any other format fails to
        // open.
        av_dict_set(&options, "format_whitelist", kContainers, 0);
        const int opened = avformat_open_input(&format, nullptr, nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) return kNotSound;  // the context was freed
        input_.reset(format);
        if (avformat_find_stream_info(format, nullptr) < 0) return kNotSound;
        const AVCodec* codec = nullptr;
        // Picks libav's preferred audio stream and its decoder; packets of other streams are read
        // and dropped later.
        stream_ = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) return kNotSound;
        const AVCodecParameters& parameters = *format->streams[stream_]->codecpar;
        // The stream's declared shape is checked before decoding; each frame is checked again,
        // since a chained stream can change it.
        if (auto problem = shapeProblem(parameters.ch_layout.nb_channels, parameters.sample_rate)) return problem;
        codec_.reset(avcodec_alloc_context3(codec));
        if (!codec_ || avcodec_parameters_to_context(codec_.get(), &parameters) < 0 ||
            avcodec_open2(codec_.get(), codec, nullptr) < 0)
            return kNotSound;
        return std::nullopt;
    }

    std::optional<std::string> decodeAll() {
        const PacketPointer packet(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        if (!packet || !frame_) return "Out of memory";
        while (av_read_frame(input_.get(), packet.get()) >= 0) {
            const bool ours = packet->stream_index == stream_;
            // A damaged packet is passed over.
            const bool sent = ours && avcodec_send_packet(codec_.get(), packet.get()) >= 0;
            av_packet_unref(packet.get());
            if (!sent) continue;
            if (auto problem = receiveFrames()) return problem;
        }
        // Sending null starts draining; if that fails, the samples decoded so far still stand.
        if (avcodec_send_packet(codec_.get(), nullptr) < 0) return std::nullopt;
        return receiveFrames();
    }

    std::optional<std::string> receiveFrames() {
        for (;;) {
            const int result = avcodec_receive_frame(codec_.get(), frame_.get());
            // EAGAIN means the decoder wants another packet, and EOF means draining is done.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return std::nullopt;
            if (result < 0) return std::nullopt;  // a damaged frame: on with the next packet
            const AVFrame& frame = *frame_;
            if (auto problem = shapeProblem(frame.ch_layout.nb_channels, frame.sample_rate)) return problem;
            // Length is counted in source frames before resampling; for example, 441 frames at
            // 44100 a second add 0.01 s.
            seconds_ += double(frame.nb_samples) / frame.sample_rate;
            // The check follows the addition, so decoding stops at the first frame that takes the
            // total past the limit.
            if (seconds_ > kMaxSoundSeconds) return kTooLong;
            const bool added = resampler_.add(frame);
            // The frame is released before a failed conversion is reported, so frame_ holds no
            // data on return.
            av_frame_unref(frame_.get());
            if (!added) return kNotSound;
        }
    }

    MemoryFile file_;
    SampleFormat format_;
    // Declared before input_, so it is destroyed after the format context that reads through it.
    IoPointer io_;
    InputPointer input_;
    CodecPointer codec_;
    FramePointer frame_;
    int stream_ = -1;
    double seconds_ = 0;
    Resampler resampler_;
};

}  // namespace

SoundDecoding decodeSoundWithLibav(std::string_view bytes, const SampleFormat& format) {
    static std::once_flag once;
    // Runs once per process, even across threads, and quiets libav's logging for the whole
    // program.
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
    // The requested output is held to the same shape limits as the input, before any bytes are
    // read.
    if (auto problem = shapeProblem(format.channels, format.framesPerSecond))
        return {std::nullopt, "The output takes " + *problem};
    // The decoder is a temporary, so all its libav state is freed when decode returns.
    return SoundDecoder(bytes, format).decode();
}

}  // namespace spinewise
