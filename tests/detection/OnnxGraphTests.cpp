// The ONNX reader on the shipped model and on damaged bytes, and the
// translation of small graphs to XNNPACK.
#include "detection/BlazeFaceNetwork.hpp"
#include "detection/OnnxGraph.hpp"
#include "detection/ProtobufReader.hpp"
#include "detection/XnnpackGraph.hpp"
#include "support/TestPhotos.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <iterator>

namespace spinewise {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Emits seven bits at a time, low bits first, setting the high bit on every byte but the last; 300
// gives 0xAC 0x02. The do-while still emits one byte for zero.
Bytes varint(std::uint64_t value) {
    Bytes bytes;
    do {
        bytes.push_back(static_cast<std::uint8_t>((value & 0x7f) | (value > 0x7f ? 0x80 : 0)));
        value >>= 7;
    } while (value);
    return bytes;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A key is the field number shifted left by three, with the wire type in the low bits: 0 for a
// number, 2 for length-prefixed content. message writes the content's byte length after the key.
Bytes number(std::uint32_t field, std::uint64_t value) { return varint(field << 3) + varint(value); }
Bytes message(std::uint32_t field, const Bytes& content) {
    return varint(field << 3 | 2) + varint(content.size()) + content;
}
Bytes text(std::uint32_t field, const std::string& value) { return message(field, Bytes(value.begin(), value.end())); }

/// A model whose graph holds one initializer, a float tensor of `dims` with `raw` as its data.
Bytes modelWithTensor(const Bytes& tensorFields) { return message(7, message(5, text(8, "w") + tensorFields)); }

// Writes each float's bit pattern least significant byte first, whatever the host's byte order.
Bytes floatsRaw(std::vector<float> values) {
    Bytes bytes;
    for (const float value : values)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(std::bit_cast<std::uint32_t>(value) >> shift));
    return bytes;
}

// Reads the whole model file into memory.
Bytes shippedModel() {
    std::ifstream in(kModel, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(OnnxGraphTest, ReadsTheShippedModelsNodesWeightsAndNames) {
    const auto graph = readOnnxGraph(shippedModel());
    EXPECT_EQ(graph.inputs, std::vector<std::string>{"input:0"});
    EXPECT_EQ(graph.outputs,
              std::vector<std::string>(BlazeFaceNetwork::kOutputNames.begin(), BlazeFaceNetwork::kOutputNames.end()));
    ASSERT_FALSE(graph.nodes.empty());
    const auto& first = graph.nodes.front();
    EXPECT_EQ(first.opType, "Transpose");
    ASSERT_TRUE(first.attribute("perm"));
    EXPECT_EQ(first.attribute("perm")->integers, (std::vector<std::int64_t>{0, 3, 1, 2}));
    const auto& stem = graph.nodes[1];
    EXPECT_EQ(stem.opType, "Conv");
    EXPECT_EQ(stem.attribute("pads")->integers, (std::vector<std::int64_t>{1, 1, 2, 2}));
    const auto& weights = graph.initializers.at(stem.inputs[1]);
    EXPECT_EQ(weights.dims, (std::vector<std::int64_t>{24, 3, 5, 5}));
    EXPECT_EQ(weights.floats.size(), 24u * 3 * 5 * 5);
    // Shapes of the zero channels are int64 data, not raw bytes.
    EXPECT_EQ(graph.initializers.at("shape_1x4x64x64").integers, (std::vector<std::int64_t>{1, 4, 64, 64}));
}

TEST(OnnxGraphTest, ReadsFloatDataGivenEitherWay) {
    // The same values are given once in the field the reader takes as raw bytes and once as a
    // packed list of floats, and both must read back identically.
    const auto raw = readOnnxGraph(modelWithTensor(number(1, 2) + number(2, 1) + message(9, floatsRaw({1.5f, -2}))));
    EXPECT_EQ(raw.initializers.at("w").floats, (std::vector<float>{1.5f, -2}));
    const auto packed = readOnnxGraph(modelWithTensor(number(1, 2) + number(2, 1) + message(4, floatsRaw({3, 4}))));
    EXPECT_EQ(packed.initializers.at("w").floats, (std::vector<float>{3, 4}));
}

TEST(OnnxGraphTest, RefusesDamagedBytesWithoutReadingPastThem) {
    const Bytes twoFloats = number(1, 2) + number(2, 1);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"no graph", number(1, 7)},
        {"a number running off the end", Bytes{0x08, 0x80}},
        {"a number of eleven bytes", Bytes{0x08} + Bytes(10, 0xff) + Bytes{0x01}},
        {"a field longer than the message", varint(7 << 3 | 2) + varint(1000) + Bytes{0, 0}},
        {"a length near 2^64", varint(7 << 3 | 2) + varint(~std::uint64_t{0} - 3)},
        {"an unknown wire type", Bytes{0x0b}},
        {"field number zero", Bytes{0x00, 0x00}},
        {"a graph given as a number", number(7, 3)},
        {"raw data shorter than the dimensions", modelWithTensor(twoFloats + message(9, floatsRaw({1})))},
        {"floats beside raw data",
         modelWithTensor(twoFloats + message(9, floatsRaw({1, 2})) + message(4, floatsRaw({1, 2})))},
        {"a negative dimension", modelWithTensor(number(1, ~std::uint64_t{0}) + number(2, 1))},
        {"dimensions whose product overflows",
         modelWithTensor(number(1, 1u << 31) + number(1, 1u << 31) + number(1, 1u << 31) + number(2, 1))},
        {"a tensor of doubles", modelWithTensor(number(1, 1) + number(2, 11) + message(9, Bytes(8, 0)))},
        {"data in another file", modelWithTensor(twoFloats + number(14, 1))},
        {"nine dimensions", modelWithTensor(Bytes(0) + number(1, 1) + number(1, 1) + number(1, 1) + number(1, 1) +
                                            number(1, 1) + number(1, 1) + number(1, 1) + number(1, 1) + number(1, 1))},
    };
    // Each malformed input must surface as ModelFormatError and not as any other exception.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(readOnnxGraph(c.bytes), ModelFormatError);
    }
    // Every cut of the shipped model's first bytes, past the point where its graph begins.
    const auto model = shippedModel();
    ASSERT_GT(model.size(), 4096u);
    // Cuts at 40, 137, 234 and so on below 4096 each end the model part-way through, and every one
    // must be refused.
    for (std::size_t cut = 40; cut < 4096; cut += 97)
        EXPECT_THROW(readOnnxGraph(std::span(model).first(cut)), ModelFormatError) << "cut at " << cut;
}

TEST(OnnxGraphTest, AFileThatCannotBeOpenedIsAModelFormatError) {
    // An unreadable path is reported as the same error type as damaged bytes.
    EXPECT_THROW(readOnnxGraphFile("/nonexistent/model.onnx"), ModelFormatError);
}

// Graphs built in memory for the translation.

OnnxTensor floatTensor(std::vector<std::int64_t> dims, std::vector<float> values) { return {dims, values, {}}; }
// A one-dimensional tensor whose only dimension is the number of values.
OnnxTensor integerTensor(std::vector<std::int64_t> values) {
    return {{static_cast<std::int64_t>(values.size())}, {}, values};
}
OnnxNode node(std::string op, std::vector<std::string> inputs, std::string output,
              std::map<std::string, OnnxAttribute> attributes = {}) {
    // Every test node has exactly one output.
    return {std::move(op), std::move(inputs), {std::move(output)}, std::move(attributes)};
}
// Attributes are filled positionally: a list goes in the third member, which the tests read as
// integers, and a single value goes in the first.
OnnxAttribute integers(std::vector<std::int64_t> values) { return {{}, {}, values, {}}; }
OnnxAttribute integer(std::int64_t value) { return {value, {}, {}, {}}; }

/// NHWC 1x2x2x2 in, a 1x1 convolution of two channels, ReLU, one channel of
/// zeros appended, back to NHWC and flattened to 12 values.
OnnxGraph smallGraph() {
    OnnxGraph graph;
    graph.inputs = {"x"};
    graph.outputs = {"out"};
    // Weights are laid out as output channel, then input channel. With these biases the outputs
    // are out0 = a + 2b + 0.5 and out1 = 3a - 4b - 10.
    graph.initializers["w"] = floatTensor({2, 2, 1, 1}, {1, 2, 3, -4});
    graph.initializers["b"] = floatTensor({2}, {0.5f, -10});
    // A 1x1x2x2 block of zeros concatenated on axis 1 makes three channels, and four pixels times
    // three channels gives the twelve values of the final reshape.
    graph.initializers["zeroShape"] = integerTensor({1, 1, 2, 2});
    graph.initializers["flat"] = integerTensor({1, 12});
    graph.nodes = {
        node("Transpose", {"x"}, "nchw", {{"perm", integers({0, 3, 1, 2})}}),
        node("Conv", {"nchw", "w", "b"}, "conv", {{"kernel_shape", integers({1, 1})}}),
        node("Relu", {"conv"}, "relu"),
        node("ConstantOfShape", {"zeroShape"}, "zeros"),
        node("Concat", {"relu", "zeros"}, "padded", {{"axis", integer(1)}}),
        node("Transpose", {"padded"}, "nhwc", {{"perm", integers({0, 2, 3, 1})}}),
        node("Reshape", {"nhwc", "flat"}, "out"),
    };
    return graph;
}

std::variant<std::unique_ptr<XnnpackGraph>, std::string> build(const OnnxGraph& graph) {
    const std::vector<std::string> outputs{"out"};
    // The input shape is NHWC, matching the first Transpose's perm.
    return XnnpackGraph::build(graph, {1, 2, 2, 2}, outputs);
}

TEST(XnnpackGraphTest, RunsATranslatedGraphWithItsWeightsInTheirPlaces) {
    auto built = build(smallGraph());
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<XnnpackGraph>>(built)) << std::get<std::string>(built);
    auto& graph = *std::get<std::unique_ptr<XnnpackGraph>>(built);
    // Pixels in row-major order: (1, 2), (3, -1), (0, 0), (5, 5).
    const std::vector<float> pixels{1, 2, 3, -1, 0, 0, 5, 5};  // (a, b) per pixel
    std::ranges::copy(pixels, graph.input().begin());
    ASSERT_TRUE(graph.run());
    std::vector<float> expected;
    for (std::size_t pixel = 0; pixel < 4; ++pixel) {
        const float a = pixels[2 * pixel], b = pixels[2 * pixel + 1];
        // For pixel (1, 2): 1 + 4 + 0.5 = 5.5, 3 - 8 - 10 is clamped to 0, then the appended zero
        // channel.
        expected.insert(expected.end(), {std::max(0.0f, a + 2 * b + 0.5f), std::max(0.0f, 3 * a - 4 * b - 10), 0});
    }
    const auto output = graph.output(0);
    EXPECT_EQ(std::vector<float>(output.begin(), output.end()), expected);
}

TEST(XnnpackGraphTest, RefusesWhatItDoesNotTranslateSayingWhat) {
    // Copies smallGraph and applies a single edit, so each case differs from the working graph in
    // one way only.
    const auto changed = [](auto change) {
        auto graph = smallGraph();
        change(graph);
        return graph;
    };
    const struct {
        const char* name;
        OnnxGraph graph;
        const char* reason;
    } cases[] = {
        {"another operator", changed([](OnnxGraph& g) { g.nodes[2].opType = "Sigmoid"; }), "operator Sigmoid"},
        {"padding worked out by the runtime", changed([](OnnxGraph& g) { g.nodes[1].attributes["auto_pad"] = {}; }),
         "auto_pad"},
        {"grouped convolution", changed([](OnnxGraph& g) { g.nodes[1].attributes["group"] = integer(2); }),
         "grouped Conv"},
        {"a transpose of another order", changed([](OnnxGraph& g) {
             // Only the two layout changes are translated, and this order is neither.
             g.nodes[5].attributes["perm"] = integers({0, 1, 3, 2});
         }),
         "Transpose"},
        {"an output the graph does not make", changed([](OnnxGraph& g) { g.nodes.pop_back(); }), "output out"},
        {"a value read before it is made", changed([](OnnxGraph& g) { std::swap(g.nodes[1], g.nodes[2]); }),
         "before it is made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto built = build(c.graph);
        ASSERT_TRUE(std::holds_alternative<std::string>(built));
        // The error message must name the reason, not merely fail.
        EXPECT_NE(std::get<std::string>(built).find(c.reason), std::string::npos) << std::get<std::string>(built);
    }
}

}  // namespace
}  // namespace spinewise
