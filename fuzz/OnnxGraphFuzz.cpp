// The ONNX reader: any bytes give a graph whose tensors hold what their
// dimensions say, or a refusal that says why, without reading outside them.
#include "FuzzCheck.hpp"

#include "detection/OnnxGraph.hpp"
#include "detection/ProtobufReader.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto graph = spinewise::readOnnxGraph({data, size});
        for (const auto& [name, tensor] : graph.initializers)
            spinewise::fuzz::require(tensor.floats.size() + tensor.integers.size() == tensor.elementCount(),
                                     "a tensor holds as many values as its dimensions say");
    } catch (const spinewise::ModelFormatError& error) {
        spinewise::fuzz::require(*error.what() != '\0', "a refusal says why");
    }
    return 0;
}
