#pragma once

#include "detection/BlazeFaceNetwork.hpp"
#include "detection/XnnpackGraph.hpp"

namespace spinewise {

/// The front BlazeFace model rebuilt on XNNPACK from the weights and the
/// node list of its ONNX file, run on the calling thread.
class XnnpackBlazeFaceNetwork final : public BlazeFaceNetwork {
public:
    /// The network, or why it cannot run on XNNPACK here (the processor, or a
    /// model file that cannot be read or translated).
    static std::variant<std::unique_ptr<BlazeFaceNetwork>, std::string> open(const std::filesystem::path& modelPath);

    Output run(const cv::Mat& bgrInput) override;
    NetworkEngine engine() const override { return NetworkEngine::xnnpack; }

private:
    explicit XnnpackBlazeFaceNetwork(std::unique_ptr<XnnpackGraph> graph) : graph_(std::move(graph)) {}

    std::unique_ptr<XnnpackGraph> graph_;
};

}  // namespace spinewise
