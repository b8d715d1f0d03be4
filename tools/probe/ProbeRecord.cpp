#include "probe/ProbeRecord.hpp"

#include <nlohmann/json.hpp>

namespace spinewise {
namespace {

// Points become {"x", "y"} objects.
nlohmann::json pointJson(const Point& point) { return {{"x", point.x}, {"y", point.y}}; }

}  // namespace

// Serializes one record as a JSON object. With no face, "face", "leftEye" and "rightEye" each
// become JSON null rather than being left out, so every line carries the same keys.
nlohmann::json toJson(const ProbeRecord& record) {
    const auto& face = record.face;
    return {
        {"source", record.source},
        {"frame", record.frameIndex},
        {"imageSize", {{"width", record.imageSize.width}, {"height", record.imageSize.height}}},
        {"face", face ? nlohmann::json{{"x", face->faceRect.x},
                                       {"y", face->faceRect.y},
                                       {"width", face->faceRect.width},
                                       {"height", face->faceRect.height}}
                      : nlohmann::json()},
        {"leftEye", face ? pointJson(face->leftEyePosition) : nlohmann::json()},
        {"rightEye", face ? pointJson(face->rightEyePosition) : nlohmann::json()},
        {"state", toString(record.state)},
        {"detectionMs", record.detectionMilliseconds},
        {"engine", record.engine},
    };
}

}  // namespace spinewise
