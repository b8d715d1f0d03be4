/*
 * Turns a detector name or kind into a working face detector. A name maps to a FaceDetectorKind,
 * and the kind picks a region finder whose model comes from the bundled resources or a fixed dlib
 * path. That finder is then wrapped in a TrackingFaceDetector.
 */
#include "detection/FaceDetectorFactory.hpp"

#include "detection/BlazeFaceFinder.hpp"
#include "detection/DlibFaceFinder.hpp"
#include "detection/TrackingFaceDetector.hpp"
#include "foundation/Fatal.hpp"
#include "foundation/ResourceBundle.hpp"

namespace spinewise {

// Matching is exact and case-sensitive; any other name, including an empty one, gives nullopt.
std::optional<FaceDetectorKind> faceDetectorKindNamed(std::string_view name) {
    if (name == "blazeface") return FaceDetectorKind::blazeFace;
    if (name == "dlib") return FaceDetectorKind::dlib;
    return std::nullopt;
}

namespace {

std::unique_ptr<RegionFaceFinder> makeFinder(FaceDetectorKind kind) {
    switch (kind) {
    case FaceDetectorKind::blazeFace:
        return std::make_unique<BlazeFaceFinder>(
            ResourceBundle::main().requiredResource(BlazeFaceFinder::kModelResource));
    case FaceDetectorKind::dlib: return std::make_unique<DlibFaceFinder>(DlibFaceFinder::kDefaultPredictorPath);
    }
    fatalError("Unknown face detector kind");
}

}  // namespace

std::unique_ptr<FaceDetector> makeFaceDetector(FaceDetectorKind kind) {
    return std::make_unique<TrackingFaceDetector>(makeFinder(kind));
}

}  // namespace spinewise
