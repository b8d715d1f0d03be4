#pragma once

#include "detection/OnnxGraph.hpp"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

struct xnn_runtime;

namespace spinewise {

/// A convolutional ONNX graph (NCHW, as exported from NHWC models) rebuilt as
/// an XNNPACK subgraph, run on the calling thread. The translation covers
/// what small detection networks are made of: an NHWC input transposed to
/// NCHW, convolutions (full and depthwise), ReLU, Add, MaxPool, zero channels
/// appended through ConstantOfShape and Concat, and heads transposed back to
/// NHWC and reshaped. Anything else refuses the graph.
class XnnpackGraph {
public:
    /// Builds the runtime for an input of NHWC shape `inputShape` and the
    /// named outputs, or says why it cannot: XNNPACK does not run on this
    /// processor, or the graph holds what the translation does not cover.
    static std::variant<std::unique_ptr<XnnpackGraph>, std::string> build(const OnnxGraph& graph,
                                                                          std::array<std::size_t, 4> inputShape,
                                                                          std::span<const std::string> outputNames);
    ~XnnpackGraph();
    XnnpackGraph(const XnnpackGraph&) = delete;
    XnnpackGraph& operator=(const XnnpackGraph&) = delete;

    /// Where the next run reads its input (NHWC floats).
    std::span<float> input() { return input_; }
    /// An output of the last run, in the order the names were given; NHWC order flattened.
    std::span<const float> output(std::size_t index) const { return outputs_[index]; }
    /// Runs the network on the input; false when XNNPACK reports a failure.
    bool run();

private:
    XnnpackGraph() = default;
    friend class XnnpackGraphBuilder;

    std::vector<std::vector<float>> constants_;  ///< weights the runtime reads, alive as long as it
    std::vector<float> input_;
    std::vector<std::vector<float>> outputs_;
    xnn_runtime* runtime_ = nullptr;
};

}  // namespace spinewise
