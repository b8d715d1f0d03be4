/*
 * Finds faces in a BGR frame by asking a RegionFaceFinder to search square regions, trying first
 * the square around the face kept from the last call. features tries that square and falls back to
 * a square covering the whole image. The result then goes through refined, which may search once
 * more around the first face found, and through remember, which keeps that first face's bounds for
 * the next call. follow overwrites the kept face from outside.
 */
#include "detection/TrackingFaceDetector.hpp"

#include "detection/ImageCoordinates.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace spinewise {
namespace {

// The search square's side is this many times the larger of the face's width and height.
constexpr double kSearchScale = 2.0;
/// How far the square searched may be from the one around the face found,
/// as a fraction of its side, before the face is searched again.
constexpr double kPlacementTolerance = 0.1;

// The tolerance scales with the ideal side: for an ideal side of 200, each of x, y and width may
// differ from it by up to 20.
bool closeTo(const cv::Rect2d& searched, const cv::Rect2d& ideal) {
    const double tolerance = kPlacementTolerance * ideal.width;
    return std::abs(searched.x - ideal.x) <= tolerance && std::abs(searched.y - ideal.y) <= tolerance &&
           std::abs(searched.width - ideal.width) <= tolerance;
}

double area(const Rect& r) { return r.width * r.height; }

/// Whether the centre of `b` lies inside `a`.
bool overlaps(const Rect& a, const Rect& b) {
    const double x = b.x + b.width / 2;
    const double y = b.y + b.height / 2;
    return x >= a.x && x <= a.x + a.width && y >= a.y && y <= a.y + a.height;
}

}  // namespace

TrackingFaceDetector::TrackingFaceDetector(std::unique_ptr<RegionFaceFinder> finder) : finder_(std::move(finder)) {}

std::vector<FaceFeature> TrackingFaceDetector::features(const cv::Mat& bgrImage) {
    if (lastFace_) {
        const auto around = searchSquareAround(*lastFace_, bgrImage.rows);
        if (auto nearby = finder_->findFaces(bgrImage, around); !nearby.empty())
            return remember(refined(bgrImage, around, std::move(nearby)));
    }
    // Reached when no face is kept, or when the search near the kept face found nothing.
    const auto whole = wholeImageSquare(bgrImage.size());
    return remember(refined(bgrImage, whole, finder_->findFaces(bgrImage, whole)));
}

std::vector<FaceFeature> TrackingFaceDetector::refined(const cv::Mat& bgrImage, const cv::Rect2d& searched,
                                                       std::vector<FaceFeature> faces) {
    if (faces.empty()) return faces;
    const auto ideal = searchSquareAround(faces.front().bounds, bgrImage.rows);
    if (closeTo(searched, ideal)) return faces;
    auto again = finder_->findFaces(bgrImage, ideal);
    if (again.empty()) return faces;
    // The second look places the largest face only: the others found by the first stay.
    for (auto& face : faces)
        if (std::ranges::none_of(again,
                                 [&](const FaceFeature& placed) { return overlaps(placed.bounds, face.bounds); }))
            again.push_back(std::move(face));
    // The sort is stable, so faces of equal area keep their order; the largest comes first, and
    // that is the face remember keeps.
    std::ranges::stable_sort(again, std::greater{}, [](const FaceFeature& face) { return area(face.bounds); });
    return again;
}

std::vector<FaceFeature> TrackingFaceDetector::remember(std::vector<FaceFeature> faces) {
    // An empty result clears the kept face, so the next frame searches the whole image.
    lastFace_ = faces.empty() ? std::nullopt : std::optional(faces.front().bounds);
    return faces;
}

cv::Rect2d TrackingFaceDetector::searchSquareAround(const Rect& face, int imageHeight) {
    const auto bounds = topLeftRect(face, imageHeight);
    const double side = kSearchScale * std::max(bounds.width, bounds.height);
    // For a face of 100 x 80 at (50, 60) in OpenCV terms, the side is 200 and the square is (0, 0,
    // 200, 200), centred on (100, 100).
    return {bounds.x + bounds.width / 2 - side / 2, bounds.y + bounds.height / 2 - side / 2, side, side};
}

cv::Rect2d TrackingFaceDetector::wholeImageSquare(cv::Size imageSize) {
    const double side = std::max(imageSize.width, imageSize.height);
    // For a 640 x 480 image the square is (0, -80, 640, 640), reaching 80 past the top and the
    // bottom.
    return {(imageSize.width - side) / 2, (imageSize.height - side) / 2, side, side};
}

}  // namespace spinewise
