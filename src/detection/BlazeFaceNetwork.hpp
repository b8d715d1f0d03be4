#pragma once

#include <opencv2/core/mat.hpp>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace spinewise {

/// What runs the network.
enum class NetworkEngine { xnnpack, opencvDnn };
/// "xnnpack" or "opencv-dnn".
std::string_view toString(NetworkEngine engine);

/// The front BlazeFace model (128x128). The ONNX graph takes NHWC input,
/// 1x128x128x3 RGB scaled to [-1, 1], and yields per-anchor logits and
/// regressors for the 16x16 and 8x8 anchor grids.
class BlazeFaceNetwork {
public:
    static constexpr int kInputSize = 128;
    /// The graph's outputs: logits of the 16x16 grid (1x512x1), of the 8x8
    /// grid (1x384x1), then the regressors of both (1x512x16, 1x384x16).
    static const std::array<std::string, 4> kOutputNames;

    struct Output {
        std::span<const float> scores;      ///< 896 logits, anchor order
        std::span<const float> regressors;  ///< 896 x 16 values, anchor order
    };

    virtual ~BlazeFaceNetwork() = default;
    /// Runs the model on a 128x128 BGR image (8UC3). The spans stay valid
    /// until the next call.
    virtual Output run(const cv::Mat& bgrInput) = 0;
    virtual NetworkEngine engine() const = 0;

protected:
    /// The model's input from a 128x128 BGR image: RGB, NHWC, in [-1, 1].
    static void writeInput(const cv::Mat& bgrInput, std::span<float> destination);
    /// The four outputs, in the order of kOutputNames, joined in anchor order.
    Output gather(const std::array<std::span<const float>, 4>& outputs);

private:
    std::vector<float> scores_;
    std::vector<float> regressors_;
};

/// The network on XNNPACK, or the reason it cannot run there.
using XnnpackNetworkOpener =
    std::function<std::variant<std::unique_ptr<BlazeFaceNetwork>, std::string>(const std::filesystem::path&)>;

/// The model on XNNPACK where it runs, else on OpenCV's dnn module, saying
/// so in one log line. A model file that neither can load stops the program
/// with a message naming it.
std::unique_ptr<BlazeFaceNetwork> openBlazeFaceNetwork(const std::filesystem::path& modelPath);
/// The same with the way XNNPACK is tried given.
std::unique_ptr<BlazeFaceNetwork> openBlazeFaceNetwork(const std::filesystem::path& modelPath,
                                                       const XnnpackNetworkOpener& openOnXnnpack);

}  // namespace spinewise
