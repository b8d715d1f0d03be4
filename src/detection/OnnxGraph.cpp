/*
 * Reads just enough of a serialised ONNX model to run a small network. readOnnxGraph finds the
 * model's graph field, and readGraph collects its nodes, initializers and input and output names.
 * readNode, readAttribute and readTensor decode the nested messages with ProtobufReader. Tensor
 * data, whether in typed repeated fields or raw little-endian bytes, is checked against the
 * tensor's dimensions. Every malformed or unsupported case throws ModelFormatError, and unknown
 * field numbers are skipped throughout.
 */
#include "detection/OnnxGraph.hpp"

#include "detection/ProtobufReader.hpp"

#include <bit>
#include <fstream>
#include <iterator>

namespace spinewise {
namespace {

using Field = ProtobufReader::Field;
using WireType = ProtobufReader::WireType;

// Field numbers of onnx.proto.
namespace model {
constexpr std::uint32_t graph = 7;
}
namespace graph {
constexpr std::uint32_t node = 1, initializer = 5, input = 11, output = 12;
}
namespace node {
constexpr std::uint32_t input = 1, output = 2, opType = 4, attribute = 5;
}
namespace attribute {
constexpr std::uint32_t name = 1, real = 2, integer = 3, tensor = 5, integers = 8;
}
namespace tensor {
constexpr std::uint32_t dims = 1, dataType = 2, floatData = 4, int64Data = 7, name = 8, rawData = 9, dataLocation = 14;
constexpr std::int64_t floatType = 1, int64Type = 7;
}  // namespace tensor
namespace valueInfo {
constexpr std::uint32_t name = 1;
}

// Limits enforced while reading: at most eight dimensions and 2^26 elements per tensor, which
// keeps element counts and byte sizes far from overflow.
constexpr std::size_t kMaxDims = 8;
constexpr std::size_t kMaxElements = std::size_t{1} << 26;

// Strings and sub-messages must be length-delimited; any other wire type means the field does not
// match the schema.
std::string textOf(const Field& field) {
    if (field.type != WireType::lengthDelimited) throw ModelFormatError("text field of a wrong wire type");
    return ProtobufReader::text(field);
}

std::span<const std::uint8_t> messageOf(const Field& field) {
    if (field.type != WireType::lengthDelimited) throw ModelFormatError("message field of a wrong wire type");
    return field.bytes;
}

// Builds the value least significant byte first by walking from the last byte, so {0x01, 0x02}
// gives 0x0201.
std::uint64_t littleEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
    return value;
}

// Raw data is a packed array of 4-byte floats or 8-byte int64 values, and its byte count must
// equal the element count times that width. For example, float dims {2, 3} need exactly 24 bytes.
void decodeRaw(std::span<const std::uint8_t> raw, std::int64_t dataType, OnnxTensor& out) {
    const bool floats = dataType == tensor::floatType;
    const std::size_t width = floats ? 4 : 8;
    if (raw.size() != out.elementCount() * width) throw ModelFormatError("tensor data does not match its dimensions");
    if (floats)
        out.floats.reserve(raw.size() / width);
    else
        out.integers.reserve(raw.size() / width);
    for (std::size_t offset = 0; offset < raw.size(); offset += width) {
        const auto value = littleEndian(raw.subspan(offset, width));
        if (floats)
            out.floats.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(value)));
        else
            out.integers.push_back(static_cast<std::int64_t>(value));
    }
}

// Fields may come in any order, so the element type and the raw data are only acted on once the
// whole message has been read.
OnnxTensor readTensor(std::span<const std::uint8_t> bytes) {
    OnnxTensor result;
    std::int64_t dataType = 0;
    std::optional<std::span<const std::uint8_t>> raw;
    ProtobufReader reader(bytes);
    while (!reader.atEnd()) {
        const auto field = reader.next();
        switch (field.number) {
        case tensor::dims: ProtobufReader::appendVarints<std::int64_t>(field, result.dims); break;
        case tensor::dataType: dataType = static_cast<std::int64_t>(field.value); break;
        case tensor::floatData: ProtobufReader::appendFloats(field, result.floats); break;
        case tensor::int64Data: ProtobufReader::appendVarints<std::int64_t>(field, result.integers); break;
        case tensor::rawData: raw = messageOf(field); break;
        case tensor::dataLocation:
            if (field.value != 0) throw ModelFormatError("tensor data outside the model file");
            break;
        default: break;
        }
        // Checked after each field, so an oversized dims list is stopped as soon as it appears.
        if (result.dims.size() > kMaxDims) throw ModelFormatError("tensor of too many dimensions");
    }
    if (dataType != tensor::floatType && dataType != tensor::int64Type)
        throw ModelFormatError("tensor of element type " + std::to_string(dataType));
    const std::size_t count = result.elementCount();
    // Data given both raw and in a typed field is rejected rather than merged.
    if (raw) {
        if (!result.floats.empty() || !result.integers.empty())
            throw ModelFormatError("tensor with its data given twice");
        decodeRaw(*raw, dataType, result);
    }
    // The vector for the declared type must hold exactly the element count, and the other vector
    // must be empty; float values in an int64 tensor fail here.
    const auto values = dataType == tensor::floatType ? result.floats.size() : result.integers.size();
    const auto others = dataType == tensor::floatType ? result.integers.size() : result.floats.size();
    if (values != count || others != 0) throw ModelFormatError("tensor data does not match its dimensions");
    return result;
}

// An attribute keeps whichever value fields appear. A repeated scalar or tensor field keeps the
// last value read, while the integers list accumulates.
std::pair<std::string, OnnxAttribute> readAttribute(std::span<const std::uint8_t> bytes) {
    std::pair<std::string, OnnxAttribute> result;
    auto& [name, value] = result;
    ProtobufReader reader(bytes);
    while (!reader.atEnd()) {
        const auto field = reader.next();
        switch (field.number) {
        case attribute::name: name = textOf(field); break;
        case attribute::real:
            if (field.type != WireType::fixed32) throw ModelFormatError("float attribute of a wrong wire type");
            value.real = std::bit_cast<float>(static_cast<std::uint32_t>(field.value));
            break;
        case attribute::integer: value.integer = static_cast<std::int64_t>(field.value); break;
        case attribute::tensor: value.tensor = readTensor(messageOf(field)); break;
        case attribute::integers: ProtobufReader::appendVarints<std::int64_t>(field, value.integers); break;
        default: break;
        }
    }
    return result;
}

OnnxNode readNode(std::span<const std::uint8_t> bytes) {
    OnnxNode result;
    ProtobufReader reader(bytes);
    while (!reader.atEnd()) {
        const auto field = reader.next();
        switch (field.number) {
        case node::input: result.inputs.push_back(textOf(field)); break;
        case node::output: result.outputs.push_back(textOf(field)); break;
        case node::opType: result.opType = textOf(field); break;
        // map::insert keeps the first attribute of a given name, so a later duplicate is dropped.
        case node::attribute: result.attributes.insert(readAttribute(messageOf(field))); break;
        default: break;
        }
    }
    return result;
}

/// The last text of field `number` in a message: the name of a tensor or of a graph's input or output.
std::string nameIn(std::span<const std::uint8_t> bytes, std::uint32_t number) {
    ProtobufReader reader(bytes);
    std::string name;
    while (!reader.atEnd())
        if (const auto field = reader.next(); field.number == number) name = textOf(field);
    return name;
}

OnnxGraph readGraph(std::span<const std::uint8_t> bytes) {
    OnnxGraph result;
    std::vector<std::string> declaredInputs;
    ProtobufReader reader(bytes);
    while (!reader.atEnd()) {
        const auto field = reader.next();
        switch (field.number) {
        case graph::node: result.nodes.push_back(readNode(messageOf(field))); break;
        case graph::initializer: {
            const auto message = messageOf(field);
            // The tensor message is parsed twice, once for its name and once for its data, and a
            // repeated name replaces the earlier initializer.
            result.initializers.insert_or_assign(nameIn(message, tensor::name), readTensor(message));
            break;
        }
        case graph::input: declaredInputs.push_back(nameIn(messageOf(field), valueInfo::name)); break;
        case graph::output: result.outputs.push_back(nameIn(messageOf(field), valueInfo::name)); break;
        default: break;
        }
    }
    // Inputs that also name an initializer are constants, not values the caller feeds, so they are
    // left out. This filtering runs after the loop because initializers may follow the inputs in
    // the file.
    for (auto& name : declaredInputs)
        if (!result.initializers.contains(name)) result.inputs.push_back(std::move(name));
    return result;
}

}  // namespace

// Multiplies the dimensions, checking before each product that it stays within kMaxElements. For
// example, {4096, 4096, 4} reaches exactly 2^26 and passes, while {4096, 4096, 8} throws. A zero
// dimension makes the count 0, and no dimensions give 1.
std::size_t OnnxTensor::elementCount() const {
    std::size_t count = 1;
    for (const auto dim : dims) {
        if (dim < 0) throw ModelFormatError("tensor of a negative dimension");
        if (dim != 0 && count > kMaxElements / static_cast<std::size_t>(dim))
            throw ModelFormatError("tensor too large");
        count *= static_cast<std::size_t>(dim);
    }
    return count;
}

const OnnxAttribute* OnnxNode::attribute(const std::string& name) const {
    const auto found = attributes.find(name);
    return found == attributes.end() ? nullptr : &found->second;
}

// If several graph fields appear, only the last one counts; a model with none throws.
OnnxGraph readOnnxGraph(std::span<const std::uint8_t> modelBytes) {
    std::optional<OnnxGraph> result;
    ProtobufReader reader(modelBytes);
    while (!reader.atEnd())
        if (const auto field = reader.next(); field.number == model::graph) result = readGraph(messageOf(field));
    if (!result) throw ModelFormatError("model without a graph");
    return std::move(*result);
}

OnnxGraph readOnnxGraphFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ModelFormatError("cannot open " + path.string());
    // The whole file is read into memory; the decoded graph holds its own vectors and strings, not
    // views into these bytes.
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) throw ModelFormatError("cannot read " + path.string());
    return readOnnxGraph(bytes);
}

}  // namespace spinewise
