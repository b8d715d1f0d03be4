/*
 * Runs the BlazeFace model through OpenCV's dnn module. The constructor loads the ONNX file once
 * and allocates a 1 x size x size x 3 float input. Each run fills that input from the frame,
 * forwards it to the named outputs and hands the four output tensors to gather as flat float
 * views.
 */
#include "detection/DnnBlazeFaceNetwork.hpp"

#include "foundation/Fatal.hpp"

namespace spinewise {
namespace {

// An empty net and a thrown cv::Exception both end in fatalError; the exception's message is added
// when there is one.
cv::dnn::Net loadNet(const std::filesystem::path& modelPath) {
    try {
        auto net = cv::dnn::readNetFromONNX(modelPath.string());
        if (!net.empty()) return net;
    } catch (const cv::Exception& error) {
        fatalError("Cannot load the face model " + modelPath.string() + ": " + error.msg);
    }
    fatalError("Cannot load the face model " + modelPath.string());
}

// The span reads the tensor's floats in place, so it is valid only while outputs_ still holds that
// tensor.
std::span<const float> floatsOf(const cv::Mat& tensor) { return {tensor.ptr<float>(), tensor.total()}; }

}  // namespace

DnnBlazeFaceNetwork::DnnBlazeFaceNetwork(const std::filesystem::path& modelPath)
    : net_(loadNet(modelPath)), outputNames_(kOutputNames.begin(), kOutputNames.end()),
      input_(std::vector<int>{1, kInputSize, kInputSize, 3}, CV_32F) {}

BlazeFaceNetwork::Output DnnBlazeFaceNetwork::run(const cv::Mat& bgrInput) {
    writeInput(bgrInput, {input_.ptr<float>(), input_.total()});
    net_.setInput(input_);
    net_.forward(outputs_, outputNames_);
    return gather({floatsOf(outputs_[0]), floatsOf(outputs_[1]), floatsOf(outputs_[2]), floatsOf(outputs_[3])});
}

}  // namespace spinewise
