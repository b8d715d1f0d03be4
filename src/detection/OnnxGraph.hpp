#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace spinewise {

/// A constant tensor of an ONNX model: float or 64-bit integer elements.
struct OnnxTensor {
    std::vector<std::int64_t> dims;
    std::vector<float> floats;
    std::vector<std::int64_t> integers;

    std::size_t elementCount() const;
};

/// One attribute of a node: the scalar, list and tensor values the networks we run use.
struct OnnxAttribute {
    std::optional<std::int64_t> integer;
    std::optional<float> real;
    std::vector<std::int64_t> integers;
    std::optional<OnnxTensor> tensor;
};

struct OnnxNode {
    std::string opType;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::map<std::string, OnnxAttribute> attributes;

    const OnnxAttribute* attribute(const std::string& name) const;
};

/// The main graph of an ONNX model: its nodes in file order, its named
/// constants, and the names of its inputs (constants excluded) and outputs.
struct OnnxGraph {
    std::vector<OnnxNode> nodes;
    std::map<std::string, OnnxTensor> initializers;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
};

/// Reads the graph of a serialised ONNX model. Only what running a small
/// convolutional network needs is kept: nested graphs, documentation and
/// shapes of values are skipped. Malformed bytes, a tensor whose data does
/// not match its dimensions, element types other than float and int64, and
/// tensors over 64 M elements throw ModelFormatError.
OnnxGraph readOnnxGraph(std::span<const std::uint8_t> modelBytes);
/// The same from a file; one that cannot be read throws ModelFormatError.
OnnxGraph readOnnxGraphFile(const std::filesystem::path& path);

}  // namespace spinewise
