/*
 * Builds the face network as an XNNPACK graph from an ONNX file and runs it per frame. open turns
 * read and translation failures into a message. run fills the graph's input from the image,
 * invokes the graph and gathers its four outputs.
 */
#include "detection/XnnpackBlazeFaceNetwork.hpp"

#include "detection/ProtobufReader.hpp"
#include "foundation/Fatal.hpp"

namespace spinewise {

std::variant<std::unique_ptr<BlazeFaceNetwork>, std::string> XnnpackBlazeFaceNetwork::open(
    const std::filesystem::path& modelPath) {
    std::variant<std::unique_ptr<XnnpackGraph>, std::string> graph;
    try {
        constexpr std::size_t side = kInputSize;
        graph = XnnpackGraph::build(readOnnxGraphFile(modelPath), {1, side, side, 3}, kOutputNames);
    } catch (const ModelFormatError& error) {
        return "cannot read " + modelPath.string() + ": " + error.what();
    }
    // The graph can also refuse without throwing, for example on an unsupported processor; its
    // message is passed on unchanged.
    if (auto* problem = std::get_if<std::string>(&graph)) return std::move(*problem);
    auto& built = std::get<std::unique_ptr<XnnpackGraph>>(graph);
    return std::unique_ptr<BlazeFaceNetwork>(new XnnpackBlazeFaceNetwork(std::move(built)));
}

BlazeFaceNetwork::Output XnnpackBlazeFaceNetwork::run(const cv::Mat& bgrInput) {
    writeInput(bgrInput, graph_->input());
    if (!graph_->run()) fatalError("The face network failed on XNNPACK");
    return gather({graph_->output(0), graph_->output(1), graph_->output(2), graph_->output(3)});
}

}  // namespace spinewise
