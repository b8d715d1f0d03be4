/*
 * Writes 8-bit BGR test pictures as PNG (libpng's simplified API), JPEG (TurboJPEG) or AVI video
 * (libav). Each entry point first rejects pictures that are not three 8-bit channels, and every
 * failure becomes a std::runtime_error naming the file and the reason. For video, writeVideoFile
 * sizes a VideoFileWriter from the first picture and feeds it each picture in turn. It then calls
 * finish once, which drains the encoder and writes the trailer; without that call, held-back
 * packets and the trailer are never written.
 */
#include "support/MediaFiles.hpp"

#include "camera/LibavPointers.hpp"

#include <png.h>
#include <turbojpeg.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace spinewise::testing {
namespace {

namespace fs = std::filesystem;

// Message shape: "cannot write out.png: not a BGR picture".
[[noreturn]] void cannotWrite(const fs::path& file, const std::string& why) {
    throw std::runtime_error("cannot write " + file.string() + ": " + why);
}

void requireBgr(const fs::path& file, const cv::Mat& picture) {
    // Also rejects empty pictures, so no library is handed a null data pointer.
    if (picture.type() != CV_8UC3 || picture.empty()) cannotWrite(file, "not a BGR picture");
}

// Closes the file handle only if avio_open set one, so a writer that failed before opening its
// file is still freed.
struct OutputClose {
    void operator()(AVFormatContext* format) const {
        if (format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

/// One AVI file being written: a video stream, its encoder and the conversion from BGR.
class VideoFileWriter {
public:
    // The steps follow the order libav needs: muxer, opened encoder, stream parameters copied from
    // it, file header, then scaler and frame buffer. A failing step throws, and the members
    // already set are freed by their own deleters.
    VideoFileWriter(const fs::path& file, cv::Size size, double framesPerSecond, VideoCodec codec) : file_(file) {
        // Without the scaler's warning that full-range formats are deprecated.
        av_log_set_level(AV_LOG_ERROR);
        AVFormatContext* format = nullptr;
        if (avformat_alloc_output_context2(&format, nullptr, "avi", file.c_str()) < 0) cannotWrite(file, "no muxer");
        format_.reset(format);

        const bool motionJpeg = codec == VideoCodec::motionJpeg;
        const AVCodec* encoder = avcodec_find_encoder(motionJpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
        if (!encoder) cannotWrite(file, "no encoder");
        encoder_.reset(avcodec_alloc_context3(encoder));
        encoder_->width = size.width;
        encoder_->height = size.height;
        // The time base is the inverse of the rate as a rational with denominator at most 1000.
        // For 25 fps it is 1/25, so each pts step is one frame.
        encoder_->time_base = av_inv_q(av_d2q(framesPerSecond, 1000));
        encoder_->framerate = av_d2q(framesPerSecond, 1000);
        // Motion JPEG takes the full range of levels, as JPEG files do.
        encoder_->pix_fmt = motionJpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
        // A key picture every 8 frames; MPEG-4 may place up to two bidirectional pictures between
        // others, Motion JPEG none.
        encoder_->gop_size = 8;
        encoder_->max_b_frames = motionJpeg ? 0 : 2;
        // Fine quantisation, so that the flat grey levels of the test pictures survive.
        encoder_->flags |= AV_CODEC_FLAG_QSCALE;
        // With QSCALE set, global_quality fixes the quantiser at 2, given in lambda units.
        encoder_->global_quality = FF_QP2LAMBDA * 2;
        // This must be set before avcodec_open2 for muxers that keep codec headers in the
        // container.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(encoder_.get(), encoder, nullptr) < 0) cannotWrite(file, "encoder refused the settings");

        stream_ = avformat_new_stream(format_.get(), nullptr);
        if (!stream_ || avcodec_parameters_from_context(stream_->codecpar, encoder_.get()) < 0)
            cannotWrite(file, "no stream");
        // avformat_write_header may change the stream's time base, which is why encode rescales
        // every packet.
        stream_->time_base = encoder_->time_base;
        if (avio_open(&format_->pb, file.c_str(), AVIO_FLAG_WRITE) < 0 ||
            avformat_write_header(format_.get(), nullptr) < 0)
            cannotWrite(file, "cannot start the file");

        // Converts packed BGR to the encoder's planar YUV at the same size.
        scale_.reset(sws_getContext(size.width, size.height, AV_PIX_FMT_BGR24, size.width, size.height,
                                    encoder_->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr));
        frame_->format = encoder_->pix_fmt;
        frame_->width = size.width;
        frame_->height = size.height;
        if (!scale_ || av_frame_get_buffer(frame_.get(), 0) < 0) cannotWrite(file, "no picture buffer");
    }

    void write(const cv::Mat& picture) {
        requireBgr(file_, picture);
        if (picture.cols != encoder_->width || picture.rows != encoder_->height) cannotWrite(file_, "sizes differ");
        // Copies the buffer first if the encoder still holds a reference to the previous picture.
        if (av_frame_make_writable(frame_.get()) < 0) cannotWrite(file_, "picture buffer busy");
        // Packed BGR is one plane, so one pointer and one stride are enough; step[0] covers rows
        // with padding.
        const std::uint8_t* const planes[] = {picture.data};
        const int strides[] = {static_cast<int>(picture.step[0])};
        sws_scale(scale_.get(), planes, strides, 0, picture.rows, frame_->data, frame_->linesize);
        // pts runs 0, 1, 2… in the encoder's time base.
        frame_->pts = next_++;
        encode(frame_.get());
    }

    void finish() {
        // A null frame puts the encoder into draining, so frames it held back (such as those
        // before B-frames) come out before the trailer.
        encode(nullptr);
        if (av_write_trailer(format_.get()) < 0) cannotWrite(file_, "cannot end the file");
    }

private:
    void encode(const AVFrame* frame) {
        if (avcodec_send_frame(encoder_.get(), frame) < 0) cannotWrite(file_, "encoding failed");
        // One frame sent may yield zero or more packets; the loop stops when the encoder needs
        // more input or has ended.
        while (avcodec_receive_packet(encoder_.get(), packet_.get()) >= 0) {
            av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            if (av_interleaved_write_frame(format_.get(), packet_.get()) < 0) cannotWrite(file_, "write failed");
        }
    }

    const fs::path file_;
    std::unique_ptr<AVFormatContext, OutputClose> format_;
    libav::CodecPointer encoder_;
    AVStream* stream_ = nullptr;
    libav::ScalePointer scale_;
    libav::FramePointer frame_{av_frame_alloc()};
    libav::PacketPointer packet_{av_packet_alloc()};
    std::int64_t next_ = 0;
};

}  // namespace

// The row stride is step[0], so padded rows are written as they are.
void writePngFile(const fs::path& file, const cv::Mat& picture) {
    requireBgr(file, picture);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(picture.cols);
    png.height = static_cast<png_uint_32>(picture.rows);
    png.format = PNG_FORMAT_BGR;
    // On failure, png.message holds libpng's reason.
    if (!png_image_write_to_file(&png, file.c_str(), 0, picture.data, static_cast<png_int_32>(picture.step[0]),
                                 nullptr))
        cannotWrite(file, png.message);
}

void writeJpegFile(const fs::path& file, const cv::Mat& picture) {
    requireBgr(file, picture);
    // The handle, and later the compressed buffer, are released with TurboJPEG's own functions
    // even when a throw follows.
    const std::unique_ptr<void, int (*)(tjhandle)> encoder(tjInitCompress(), tjDestroy);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    // Uses 4:2:0 subsampling at quality 95; TurboJPEG allocates the output buffer and sets size.
    if (!encoder || tjCompress2(encoder.get(), picture.data, picture.cols, static_cast<int>(picture.step[0]),
                                picture.rows, TJPF_BGR, &bytes, &size, TJSAMP_420, 95, 0) != 0)
        cannotWrite(file, "JPEG compression failed");
    const std::unique_ptr<unsigned char, void (*)(unsigned char*)> compressed(bytes, tjFree);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(compressed.get()), static_cast<std::streamsize>(size));
    // The stream's state after writing also reflects a failure to open the file.
    if (!out) cannotWrite(file, "write failed");
}

void writeVideoFile(const fs::path& file, const std::vector<cv::Mat>& pictures, double framesPerSecond,
                    VideoCodec codec) {
    // The list must not be empty because the size comes from the first picture; a later picture of
    // another size throws in write.
    if (pictures.empty()) cannotWrite(file, "no pictures");
    VideoFileWriter writer(file, pictures.front().size(), framesPerSecond, codec);
    for (const auto& picture : pictures) writer.write(picture);
    writer.finish();
}

}  // namespace spinewise::testing
