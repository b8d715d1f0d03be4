/*
 * Translates a parsed ONNX graph, node by node, into an XNNPACK subgraph, and binds buffers for
 * one input and the named outputs. XNNPACK keeps every tensor in NHWC order while the ONNX graph
 * works in NCHW, so each value carries a Layout recording how ONNX sees it; transposes and
 * reshapes change only that tag and move no data. The builder walks the nodes in file order, so a
 * node must come after the nodes that make its inputs. Anything it does not cover throws
 * Unsupported, which build turns into the returned message. After translation, createRuntime
 * builds the runtime over the result's input and output vectors, whose sizes are fixed by then.
 */
#include "detection/XnnpackGraph.hpp"

#include <xnnpack.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace spinewise {
namespace {

/// The graph holds what the translation does not cover.
class Unsupported : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Shape = std::array<std::size_t, 4>;  ///< N, H, W, C

/// How the ONNX graph sees a value that XNNPACK holds in NHWC order.
enum class Layout {
    nhwc,  ///< as stored: the model's input, or a head transposed back
    nchw,  ///< the graph's own convolution order
    flat,  ///< reshaped: only a graph output
};

// A translated ONNX value: its XNNPACK id, its shape in stored NHWC order whatever the layout, and
// how ONNX sees it.
struct Value {
    std::uint32_t id;
    Shape shape;
    Layout layout;
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The product of the four dimensions; for example the shape 1, 128, 128, 3 holds 49152 elements.
std::size_t elementCount(const Shape& shape) {
    std::size_t count = 1;
    for (const auto dim : shape) count *= dim;
    return count;
}

// Turns any XNNPACK failure into Unsupported, so that a refusal while building ends as build's
// message.
void check(xnn_status status, const char* what) {
    if (status != xnn_status_success)
        throw Unsupported(std::string("XNNPACK refused ") + what + " (status " + std::to_string(status) + ")");
}

// Returns the attribute's integer list, or the fallback when the node lacks the attribute; an
// attribute that is present with an empty list yields that empty list.
std::vector<std::int64_t> integersOr(const OnnxNode& node, const char* name, std::vector<std::int64_t> fallback) {
    const auto* attribute = node.attribute(name);
    return attribute ? attribute->integers : fallback;
}

/// A size or count from the file, refused when negative or absurdly large.
std::uint32_t bounded(std::int64_t value, const char* what) {
    // Zero passes here; windowOf rejects zero kernels, strides and dilations separately.
    if (value < 0 || value > 4096) throw Unsupported(std::string(what) + " out of range");
    return static_cast<std::uint32_t>(value);
}

/// 2D window parameters of Conv and MaxPool: ONNX pads are top, left, bottom, right.
struct Window {
    std::uint32_t kernelH, kernelW, strideH, strideW, dilationH, dilationW;
    std::uint32_t padTop, padLeft, padBottom, padRight;

    std::size_t outputSize(std::size_t input, std::uint32_t kernel, std::uint32_t dilation, std::uint32_t stride,
                           std::uint32_t padding) const {
        // span is the extent a dilated kernel covers: a kernel of 3 with dilation 2 spans 5 input
        // positions.
        const std::size_t span = static_cast<std::size_t>(dilation) * (kernel - 1) + 1;
        if (input + padding < span) throw Unsupported("window larger than its input");
        // For an input of 128 with kernel 3, dilation 1, stride 2 and padding 0 + 1, the span is
        // 3, so the output is (129 - 3) / 2 + 1 = 64.
        return (input + padding - span) / stride + 1;
    }
    // Keeps N, derives H and W from the window, and takes the channel count from the caller, since
    // only the operator knows it.
    Shape output(const Shape& input, std::size_t channels) const {
        return {input[0], outputSize(input[1], kernelH, dilationH, strideH, padTop + padBottom),
                outputSize(input[2], kernelW, dilationW, strideW, padLeft + padRight), channels};
    }
};

Window windowOf(const OnnxNode& node, std::vector<std::int64_t> kernel) {
    // auto_pad would derive the padding from the input size, which this translation does not
    // compute.
    if (node.attribute("auto_pad")) throw Unsupported(node.opType + " with auto_pad");
    const auto strides = integersOr(node, "strides", {1, 1});
    const auto dilations = integersOr(node, "dilations", {1, 1});
    const auto pads = integersOr(node, "pads", {0, 0, 0, 0});
    // Attributes the node lacks default to stride 1, dilation 1 and no padding, all in two
    // dimensions.
    if (kernel.size() != 2 || strides.size() != 2 || dilations.size() != 2 || pads.size() != 4)
        throw Unsupported(node.opType + " that is not two-dimensional");
    Window window{bounded(kernel[0], "kernel"),  bounded(kernel[1], "kernel"),      bounded(strides[0], "stride"),
                  bounded(strides[1], "stride"), bounded(dilations[0], "dilation"), bounded(dilations[1], "dilation"),
                  bounded(pads[0], "padding"),   bounded(pads[1], "padding"),       bounded(pads[2], "padding"),
                  bounded(pads[3], "padding")};
    // A zero stride would divide by zero in outputSize.
    if (!window.kernelH || !window.kernelW || !window.strideH || !window.strideW || !window.dilationH ||
        !window.dilationW)
        throw Unsupported(node.opType + " with a zero window");
    return window;
}

}  // namespace

// Holds the state of one translation: the XNNPACK subgraph it owns, the Value for each ONNX name
// made so far, the zero tensors waiting to be appended, and the external id chosen for each
// requested output. It writes the input, output and constant buffers straight into the
// XnnpackGraph it fills.
class XnnpackGraphBuilder {
public:
    XnnpackGraphBuilder(const OnnxGraph& graph, XnnpackGraph& result) : graph_(graph), result_(result) {
        // The first kFirstInternalId ids are reserved for external values: 0 for the input and 1
        // upward for the outputs.
        check(xnn_create_subgraph(kFirstInternalId, 0, &subgraph_), "a new subgraph");
    }
    // The subgraph is deleted on every path, including when translation throws, since build lets
    // the builder go out of scope.
    ~XnnpackGraphBuilder() { xnn_delete_subgraph(subgraph_); }
    XnnpackGraphBuilder(const XnnpackGraphBuilder&) = delete;
    XnnpackGraphBuilder& operator=(const XnnpackGraphBuilder&) = delete;

    void translate(const Shape& inputShape, std::span<const std::string> outputNames) {
        if (graph_.inputs.size() != 1) throw Unsupported("a graph of other than one input");
        // With ids 0 to 15 reserved, at most 15 outputs fit beside the input.
        if (outputNames.size() + 1 > kFirstInternalId) throw Unsupported("too many outputs");
        for (std::size_t index = 0; index < outputNames.size(); ++index)
            outputIds_[rootOf(outputNames[index])] = static_cast<std::uint32_t>(index + 1);
        // The single graph input is defined as stored, in NHWC, so the first Transpose to NCHW
        // only retags it.
        values_[graph_.inputs.front()] = {define(inputShape, kInputId, XNN_VALUE_FLAG_EXTERNAL_INPUT), inputShape,
                                          Layout::nhwc};
        // Sized before setup, because createRuntime hands this buffer's address to XNNPACK and it
        // must not be resized afterwards.
        result_.input_.resize(elementCount(inputShape));
        // Nodes are translated in file order; a node that reads a name not yet made throws in
        // input.
        for (const auto& node : graph_.nodes) translate(node);
        for (const auto& name : outputNames) {
            const auto found = values_.find(name);
            // An output must exist, must not be tagged NCHW (so it is a head transposed back or
            // reshaped), and must carry the external id assigned to its root; otherwise XNNPACK
            // would not write it into an output buffer.
            if (found == values_.end() || found->second.layout == Layout::nchw ||
                found->second.id != outputIds_.at(rootOf(name)))
                throw Unsupported("output " + name + " not made by the graph as a head");
            // Buffers are appended in the order of outputNames, matching the ids index + 1 given
            // above.
            result_.outputs_.emplace_back(elementCount(found->second.shape));
        }
    }

    void createRuntime() {
        // No thread pool is passed, so the runtime runs on the calling thread.
        check(xnn_create_runtime_v2(subgraph_, nullptr, 0, &result_.runtime_), "the runtime");
        // External id 0 binds to the input vector and id index + 1 to each output vector, the same
        // ids used when they were defined.
        std::vector<xnn_external_value> external{{kInputId, result_.input_.data()}};
        for (std::size_t index = 0; index < result_.outputs_.size(); ++index)
            external.push_back({static_cast<std::uint32_t>(index + 1), result_.outputs_[index].data()});
        check(xnn_setup_runtime(result_.runtime_, external.size(), external.data()), "the buffers");
    }

private:
    static constexpr std::uint32_t kInputId = 0;
    static constexpr std::uint32_t kFirstInternalId = 16;

    /// The value a name stands for once transposes and reshapes, which move no data here, are followed back.
    std::string rootOf(std::string name) const {
        // The loop takes at most one step per node plus one, so a loop of transposes ends in an
        // exception instead of running forever.
        for (std::size_t steps = 0; steps <= graph_.nodes.size(); ++steps) {
            const auto producer = std::ranges::find_if(graph_.nodes, [&](const OnnxNode& node) {
                return !node.outputs.empty() && node.outputs.front() == name;
            });
            // Stops at a name that no node produces, such as the graph input, or at any producer
            // other than a Transpose or a Reshape.
            if (producer == graph_.nodes.end() || producer->inputs.empty() ||
                (producer->opType != "Transpose" && producer->opType != "Reshape"))
                return name;
            name = producer->inputs.front();
        }
        throw Unsupported("a cycle of transposes");
    }

    std::uint32_t define(const Shape& shape, std::uint32_t externalId = XNN_INVALID_VALUE_ID, std::uint32_t flags = 0,
                         const float* data = nullptr) {
        std::uint32_t id = 0;
        check(xnn_define_tensor_value(subgraph_, xnn_datatype_fp32, shape.size(), shape.data(), data, externalId, flags,
                                      &id),
              "a tensor");
        return id;
    }

    std::uint32_t constant(std::vector<float> data, std::span<const std::size_t> shape) {
        // The data is kept in the XnnpackGraph's constants_, so the weights live as long as the
        // graph does, not only as long as the builder.
        const auto& stored = result_.constants_.emplace_back(std::move(data));
        std::uint32_t id = 0;
        check(xnn_define_tensor_value(subgraph_, xnn_datatype_fp32, shape.size(), shape.data(), stored.data(),
                                      XNN_INVALID_VALUE_ID, 0, &id),
              "a constant");
        return id;
    }

    /// The node's one output, external when it is one of the graph outputs asked for.
    void defineOutput(const OnnxNode& node, const Shape& shape, Layout layout) {
        // Every computing operator passes through here, so each must have exactly one output.
        if (node.outputs.size() != 1) throw Unsupported(node.opType + " of other than one output");
        const auto& name = node.outputs.front();
        const auto output = outputIds_.find(name);
        // A requested output is defined as external with its reserved id, so the runtime writes it
        // straight into the result's buffer.
        const auto id =
            output == outputIds_.end() ? define(shape) : define(shape, output->second, XNN_VALUE_FLAG_EXTERNAL_OUTPUT);
        values_[name] = {id, shape, layout};
    }

    // Requires the layout the operator expects, so that, for example, a Conv cannot read the NHWC
    // input before it is transposed.
    const Value& input(const OnnxNode& node, std::size_t index, Layout layout) const {
        if (node.inputs.size() <= index) throw Unsupported(node.opType + " lacks an input");
        const auto found = values_.find(node.inputs[index]);
        if (found == values_.end())
            throw Unsupported(node.opType + " reads " + node.inputs[index] + " before it is made");
        if (found->second.layout != layout) throw Unsupported(node.opType + " on a value in another layout");
        return found->second;
    }

    // Parameters such as weights, shapes and biases must be initializers in the file, not values
    // the graph computes.
    const OnnxTensor& initializer(const OnnxNode& node, std::size_t index) const {
        if (node.inputs.size() <= index) throw Unsupported(node.opType + " lacks an input");
        const auto found = graph_.initializers.find(node.inputs[index]);
        if (found == graph_.initializers.end()) throw Unsupported(node.opType + " with a computed parameter");
        return found->second;
    }

    void translate(const OnnxNode& node) {
        const auto& op = node.opType;
        // Each handler either aliases a value (Transpose, Reshape), records zeros
        // (ConstantOfShape) or defines an XNNPACK node; any other operator throws.
        if (op == "Transpose") return transpose(node);
        if (op == "Reshape") return reshape(node);
        if (op == "Conv") return convolution(node);
        if (op == "Relu") return relu(node);
        if (op == "Add") return add(node);
        if (op == "MaxPool") return maxPool(node);
        if (op == "ConstantOfShape") return zeros(node);
        if (op == "Concat") return concatenate(node);
        throw Unsupported("operator " + op);
    }

    void transpose(const OnnxNode& node) {
        const auto perm = integersOr(node, "perm", {});
        // Only the two permutations between NHWC and NCHW are accepted: {0, 3, 1, 2} takes an NHWC
        // value to NCHW and {0, 2, 3, 1} takes it back.
        const bool toNchw = perm == std::vector<std::int64_t>{0, 3, 1, 2};
        if (!toNchw && perm != std::vector<std::int64_t>{0, 2, 3, 1}) throw Unsupported("Transpose of another order");
        auto value = input(node, 0, toNchw ? Layout::nhwc : Layout::nchw);
        value.layout = toNchw ? Layout::nchw : Layout::nhwc;
        // The stored shape and id stay the same and only the layout tag changes, because XNNPACK
        // already holds the data as NHWC.
        alias(node, value);
    }

    void reshape(const OnnxNode& node) {
        // Only an NHWC value may be reshaped, because flattening it keeps the element order that
        // ONNX sees; a value tagged NCHW is stored in another order than ONNX assumes.
        auto value = input(node, 0, Layout::nhwc);
        const auto& shape = initializer(node, 1).integers;
        std::size_t count = 1;
        // The new shape must hold the same number of elements, for example 1, 16, 16, 2 reshaped
        // to 1, 512, 1; the stored shape stays the old one and the value is tagged flat.
        for (const auto dim : shape) count *= bounded(dim, "Reshape dimension");
        if (count != elementCount(value.shape)) throw Unsupported("Reshape that changes the element count");
        value.layout = Layout::flat;
        alias(node, value);
    }

    void alias(const OnnxNode& node, const Value& value) {
        if (node.outputs.size() != 1) throw Unsupported(node.opType + " of other than one output");
        // Points the output name at the same XNNPACK tensor, so no node is added.
        values_[node.outputs.front()] = value;
    }

    void convolution(const OnnxNode& node) {
        const auto& source = input(node, 0, Layout::nchw);
        const auto& weights = initializer(node, 1);
        if (weights.dims.size() != 4) throw Unsupported("Conv weights that are not 4D");
        const std::size_t outputs = bounded(weights.dims[0], "Conv outputs");
        const std::size_t groupInputs = bounded(weights.dims[1], "Conv inputs");
        const auto window = windowOf(node, {weights.dims[2], weights.dims[3]});
        // An absent group attribute, or one with no integer, means a single group.
        const auto groups = node.attribute("group") ? node.attribute("group")->integer.value_or(1) : 1;
        // The stored shape is NHWC, so the channel count is the last dimension even though the
        // value is tagged NCHW.
        const std::size_t channels = source.shape[3];
        // Depthwise means one group per input channel, one input per group and one output per
        // channel; otherwise only a single group spanning all channels is accepted.
        const bool depthwise =
            groups > 1 && static_cast<std::size_t>(groups) == channels && groupInputs == 1 && outputs == channels;
        if (!depthwise && (groups != 1 || groupInputs != channels)) throw Unsupported("grouped Conv");

        // Without a third input, the convolution gets a zero bias with one value per output
        // channel.
        std::vector<float> bias(outputs, 0.0f);
        if (node.inputs.size() > 2) {
            const auto& given = initializer(node, 2).floats;
            if (given.size() != outputs) throw Unsupported("Conv bias of a wrong size");
            bias = given;
        }
        const std::array biasShape{outputs};
        const auto biasId = constant(std::move(bias), biasShape);
        const Shape shape = window.output(source.shape, outputs);
        const auto sourceId = source.id;
        // Defined before the convolution node so that its id exists to pass as that node's output.
        defineOutput(node, shape, Layout::nchw);
        const auto outputId = values_.at(node.outputs.front()).id;

        // ONNX weights are O, I, H, W; XNNPACK wants O, H, W, I, or 1, H, W, C for depthwise.
        const std::size_t kh = window.kernelH, kw = window.kernelW;
        std::vector<float> filter(weights.floats.size());
        for (std::size_t o = 0; o < outputs; ++o)
            for (std::size_t i = 0; i < groupInputs; ++i)
                for (std::size_t y = 0; y < kh; ++y)
                    for (std::size_t x = 0; x < kw; ++x) {
                        const float w = weights.floats[((o * groupInputs + i) * kh + y) * kw + x];
                        filter[depthwise ? (y * kw + x) * outputs + o : ((o * kh + y) * kw + x) * groupInputs + i] = w;
                    }
        const std::array<std::size_t, 4> filterShape =
            depthwise ? std::array{std::size_t{1}, kh, kw, outputs} : std::array{outputs, kh, kw, groupInputs};
        // Compares the file's weight count with the count the filter shape implies.
        if (filter.size() != elementCount(filterShape)) throw Unsupported("Conv weights of a wrong size");
        const auto filterId = constant(std::move(filter), filterShape);
        // The 1 passed is the depth multiplier for depthwise and the group count for the full
        // convolution; clamping from minus to plus infinity fuses no activation, leaving ReLU to
        // its own node.
        if (depthwise)
            check(xnn_define_depthwise_convolution_2d(subgraph_, window.padTop, window.padRight, window.padBottom,
                                                      window.padLeft, window.kernelH, window.kernelW, window.strideH,
                                                      window.strideW, window.dilationH, window.dilationW, 1, channels,
                                                      -kInfinity, kInfinity, sourceId, filterId, biasId, outputId, 0),
                  "a depthwise convolution");
        else
            check(xnn_define_convolution_2d(subgraph_, window.padTop, window.padRight, window.padBottom, window.padLeft,
                                            window.kernelH, window.kernelW, window.strideH, window.strideW,
                                            window.dilationH, window.dilationW, 1, channels, outputs, -kInfinity,
                                            kInfinity, sourceId, filterId, biasId, outputId, 0),
                  "a convolution");
    }

    void relu(const OnnxNode& node) {
        const auto source = input(node, 0, Layout::nchw);
        defineOutput(node, source.shape, Layout::nchw);
        // ReLU is expressed as a clamp to zero and above, with no upper bound.
        check(xnn_define_clamp(subgraph_, 0.0f, kInfinity, source.id, values_.at(node.outputs.front()).id, 0),
              "a ReLU");
    }

    void add(const OnnxNode& node) {
        const auto first = input(node, 0, Layout::nchw);
        const auto second = input(node, 1, Layout::nchw);
        // Shapes must be equal, since no broadcasting is translated.
        if (first.shape != second.shape) throw Unsupported("Add of different shapes");
        defineOutput(node, first.shape, Layout::nchw);
        check(xnn_define_add2(subgraph_, -kInfinity, kInfinity, first.id, second.id,
                              values_.at(node.outputs.front()).id, 0),
              "an Add");
    }

    void maxPool(const OnnxNode& node) {
        const auto source = input(node, 0, Layout::nchw);
        const auto* kernel = node.attribute("kernel_shape");
        if (!kernel) throw Unsupported("MaxPool without a kernel");
        const auto* ceil = node.attribute("ceil_mode");
        // ceil_mode rounds output sizes up, which outputSize does not do, so it is refused, as is
        // a storage_order attribute.
        if ((ceil && ceil->integer.value_or(0) != 0) || node.attribute("storage_order"))
            throw Unsupported("MaxPool rounding up or with indices");
        const auto window = windowOf(node, kernel->integers);
        // Max pooling keeps the channel count.
        defineOutput(node, window.output(source.shape, source.shape[3]), Layout::nchw);
        check(xnn_define_max_pooling_2d(subgraph_, window.padTop, window.padRight, window.padBottom, window.padLeft,
                                        window.kernelH, window.kernelW, window.strideH, window.strideW,
                                        window.dilationH, window.dilationW, -kInfinity, kInfinity, source.id,
                                        values_.at(node.outputs.front()).id, 0),
              "a max pooling");
    }

    /// A tensor of zeros (N, C, H, W): only ever appended to another's channels.
    void zeros(const OnnxNode& node) {
        const auto& shape = initializer(node, 0).integers;
        // The shape comes from an initializer in ONNX order N, C, H, W; no XNNPACK tensor is
        // defined for it.
        if (shape.size() != 4 || node.outputs.size() != 1) throw Unsupported("ConstantOfShape that is not 4D");
        if (const auto* value = node.attribute("value");
            value && value->tensor && std::ranges::any_of(value->tensor->floats, [](float v) { return v != 0.0f; }))
            throw Unsupported("ConstantOfShape of other than zeros");
        // The shape is stored reordered to N, H, W, C so it compares with stored NHWC shapes: 1,
        // 24, 16, 16 becomes 1, 16, 16, 24.
        zeros_[node.outputs.front()] = {bounded(shape[0], "dimension"), bounded(shape[2], "dimension"),
                                        bounded(shape[3], "dimension"), bounded(shape[1], "dimension")};
    }

    /// One value and zeros joined along the channels: a pad of the channels.
    void concatenate(const OnnxNode& node) {
        const auto* axis = node.attribute("axis");
        // Axis 1 in ONNX's NCHW view is the channels.
        if (!axis || axis->integer != 1) throw Unsupported("Concat along other than the channels");
        std::optional<Value> source;
        std::size_t before = 0, after = 0;
        for (std::size_t index = 0; index < node.inputs.size(); ++index) {
            if (const auto zero = zeros_.find(node.inputs[index]); zero != zeros_.end()) {
                (source ? after : before) += zero->second[3];
                if (source && !std::equal(zero->second.begin(), zero->second.end() - 1, source->shape.begin()))
                    throw Unsupported("Concat of zeros of another size");
            } else if (!source) {
                source = input(node, index, Layout::nchw);
            } else {
                throw Unsupported("Concat of two computed values");
            }
        }
        // Zeros before the value would need a pad at the front, which is refused, as is a Concat
        // made of zeros alone.
        if (!source || before) throw Unsupported("Concat that does not append zeros to one value");
        Shape shape = source->shape;
        shape[3] += after;
        defineOutput(node, shape, Layout::nchw);
        const std::array<std::size_t, 4> pre{0, 0, 0, 0};
        // For example, a 1, 16, 16, 24 value followed by 24 zero channels gives a 1, 16, 16, 48
        // output, padded with 24 zeros at the end of the last dimension.
        const std::array<std::size_t, 4> post{0, 0, 0, after};
        check(xnn_define_static_constant_pad(subgraph_, pre.data(), post.data(), 0.0f, source->id,
                                             values_.at(node.outputs.front()).id, 0),
              "a channel pad");
    }

    const OnnxGraph& graph_;
    XnnpackGraph& result_;
    xnn_subgraph_t subgraph_ = nullptr;
    std::map<std::string, Value> values_;
    // ConstantOfShape outputs by name, with their NHWC shape; only concatenate reads them.
    std::map<std::string, Shape> zeros_;
    std::map<std::string, std::uint32_t> outputIds_;
};

std::variant<std::unique_ptr<XnnpackGraph>, std::string> XnnpackGraph::build(const OnnxGraph& graph,
                                                                             std::array<std::size_t, 4> inputShape,
                                                                             std::span<const std::string> outputNames) {
    // A failure to initialise is returned as a message rather than thrown, with unsupported
    // hardware told apart from other failures.
    if (const auto status = xnn_initialize(nullptr); status != xnn_status_success)
        return status == xnn_status_unsupported_hardware
                   ? "XNNPACK does not run on this processor"
                   : "XNNPACK did not initialise (status " + std::to_string(status) + ")";
    // The result is made before the builder because the builder writes the buffers and the runtime
    // into it; when translation throws, it is destroyed along with whatever it holds.
    std::unique_ptr<XnnpackGraph> result(new XnnpackGraph());
    try {
        XnnpackGraphBuilder builder(graph, *result);
        builder.translate(inputShape, outputNames);
        builder.createRuntime();
    } catch (const Unsupported& problem) {
        return problem.what();
    }
    return result;
}

XnnpackGraph::~XnnpackGraph() {
    // runtime_ stays null when the build ended before the runtime was created.
    if (runtime_) xnn_delete_runtime(runtime_);
}

// Reads the input vector and writes the output vectors that were bound at setup.
bool XnnpackGraph::run() { return xnn_invoke_runtime(runtime_) == xnn_status_success; }

}  // namespace spinewise
