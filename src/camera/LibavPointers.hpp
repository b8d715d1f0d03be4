/*
 * Aliases of std::unique_ptr whose deleters call libav's own free functions, so that each codec
 * context, packet, frame and scaler is released the way libav requires when its owner goes away.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace spinewise::libav {

struct CodecFree {
    // libav's free functions take a pointer to the pointer and null it; here only the local copy
    // is nulled.
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScaleFree {
    void operator()(SwsContext* scale) const { sws_freeContext(scale); }
};

/// Owners of libav's objects, each freed the way libav frees it.
using CodecPointer = std::unique_ptr<AVCodecContext, CodecFree>;
using PacketPointer = std::unique_ptr<AVPacket, PacketFree>;
using FramePointer = std::unique_ptr<AVFrame, FrameFree>;
using ScalePointer = std::unique_ptr<SwsContext, ScaleFree>;

}  // namespace spinewise::libav
