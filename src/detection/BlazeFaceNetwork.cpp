/*
 * Shared BlazeFace plumbing: BGR input conversion, joining the four outputs in anchor order, and
 * choosing the engine, XNNPACK first, else OpenCV dnn.
 */
#include "detection/BlazeFaceNetwork.hpp"

#include "detection/DnnBlazeFaceNetwork.hpp"
#include "detection/XnnpackBlazeFaceNetwork.hpp"
#include "foundation/Log.hpp"

namespace spinewise {

// Graph tensor names in the order gather() expects: the two score outputs, then the two regressor
// outputs.
const std::array<std::string, 4> BlazeFaceNetwork::kOutputNames{"Identity:0", "Identity_1:0", "Identity_2:0",
                                                                "Identity_3:0"};

std::string_view toString(NetworkEngine engine) {
    switch (engine) {
    case NetworkEngine::xnnpack: return "xnnpack";
    case NetworkEngine::opencvDnn: return "opencv-dnn";
    }
    return "unknown";
}

void BlazeFaceNetwork::writeInput(const cv::Mat& bgrInput, std::span<float> destination) {
    // CV_Assert throws cv::Exception on a wrong type, size or destination length other than 128 x
    // 128 x 3 = 49152 floats.
    CV_Assert(bgrInput.type() == CV_8UC3 && bgrInput.rows == kInputSize && bgrInput.cols == kInputSize &&
              destination.size() == static_cast<std::size_t>(kInputSize * kInputSize * 3));
    constexpr float scale = 2.0f / 255.0f;
    float* out = destination.data();
    for (int row = 0; row < kInputSize; ++row) {
        const auto* pixel = bgrInput.ptr<std::uint8_t>(row);
        for (int column = 0; column < kInputSize; ++column, pixel += 3, out += 3) {
            // Channels are swapped to RGB and mapped from 0..255 to -1..1: 0 gives -1, 255 gives
            // 1.
            out[0] = static_cast<float>(pixel[2]) * scale - 1.0f;
            out[1] = static_cast<float>(pixel[1]) * scale - 1.0f;
            out[2] = static_cast<float>(pixel[0]) * scale - 1.0f;
        }
    }
}

BlazeFaceNetwork::Output BlazeFaceNetwork::gather(const std::array<std::span<const float>, 4>& outputs) {
    // The 16x16 grid comes before the 8x8, the decoder's anchor order: 512 + 384 = 896 scores; the
    // members hold the data behind the returned spans until the next call.
    scores_.assign(outputs[0].begin(), outputs[0].end());
    scores_.insert(scores_.end(), outputs[1].begin(), outputs[1].end());
    regressors_.assign(outputs[2].begin(), outputs[2].end());
    regressors_.insert(regressors_.end(), outputs[3].begin(), outputs[3].end());
    return {scores_, regressors_};
}

std::unique_ptr<BlazeFaceNetwork> openBlazeFaceNetwork(const std::filesystem::path& modelPath) {
    return openBlazeFaceNetwork(modelPath, XnnpackBlazeFaceNetwork::open);
}

std::unique_ptr<BlazeFaceNetwork> openBlazeFaceNetwork(const std::filesystem::path& modelPath,
                                                       const XnnpackNetworkOpener& openOnXnnpack) {
    auto fast = openOnXnnpack(modelPath);
    // A failed XNNPACK open carries its reason, which is logged before falling back.
    if (auto* network = std::get_if<std::unique_ptr<BlazeFaceNetwork>>(&fast)) return std::move(*network);
    logLine("Face network on OpenCV dnn: " + std::get<std::string>(fast));
    return std::make_unique<DnnBlazeFaceNetwork>(modelPath);
}

}  // namespace spinewise
