/*
 * Turns BlazeFace's raw outputs into faces. The constructor lays out the anchor centres once;
 * decode() keeps anchors whose sigmoid score passes, places boxes and keypoints relative to them,
 * then merges overlapping candidates by score-weighted averaging and orders the result by box
 * area.
 */
#include "detection/BlazeFaceDecoder.hpp"

#include "foundation/Fatal.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace spinewise {
namespace {

struct AnchorLayer {
    int gridSize;
    int anchorsPerCell;
};
// 16x16x2 + 8x8x6 = 512 + 384 = 896 anchors, in the order the network's outputs are joined.
constexpr std::array kAnchorLayers{AnchorLayer{16, 2}, AnchorLayer{8, 6}};

float sigmoid(float logit) {
    // Clipped so that extreme logits stay finite.
    return 1.0f / (1.0f + std::exp(-std::clamp(logit, -100.0f, 100.0f)));
}

// Zero when the union has no area, e.g. two empty boxes, rather than dividing by zero.
float intersectionOverUnion(const cv::Rect2f& a, const cv::Rect2f& b) {
    const float intersection = (a & b).area();
    const float united = a.area() + b.area() - intersection;
    return united > 0 ? intersection / united : 0.0f;
}

BlazeFaceDetection weightedMean(const std::vector<const BlazeFaceDetection*>& cluster) {
    BlazeFaceDetection merged;
    // The merged face keeps the score of the cluster's first member, the best, not an average.
    merged.score = cluster.front()->score;
    float total = 0;
    cv::Point2f topLeft, bottomRight;
    for (const auto* detection : cluster) {
        const float weight = detection->score;
        total += weight;
        topLeft += weight * detection->box.tl();
        bottomRight += weight * detection->box.br();
        for (std::size_t k = 0; k < merged.keypoints.size(); ++k)
            merged.keypoints[k] += weight * detection->keypoints[k];
    }
    // Corners are averaged by score: scores 0.9 and 0.6 with left edges 10 and 20 give (9 + 12) /
    // 1.5 = 14.
    merged.box = cv::Rect2f(topLeft / total, bottomRight / total);
    for (auto& keypoint : merged.keypoints) keypoint /= total;
    return merged;
}

}  // namespace

BlazeFaceDecoder::BlazeFaceDecoder() {
    anchors_.reserve(kAnchorCount);
    for (const auto& layer : kAnchorLayers) {
        // 128 / 16 = 8 for the first layer, 128 / 8 = 16 for the second; all anchors of a cell
        // share its centre, so cell (0, 0) gives (4, 4) in the first layer and (8, 8) in the
        // second.
        const float stride = static_cast<float>(kInputSize) / static_cast<float>(layer.gridSize);
        for (int row = 0; row < layer.gridSize; ++row)
            for (int column = 0; column < layer.gridSize; ++column)
                for (int anchor = 0; anchor < layer.anchorsPerCell; ++anchor)
                    anchors_.emplace_back((static_cast<float>(column) + 0.5f) * stride,
                                          (static_cast<float>(row) + 0.5f) * stride);
    }
}

std::vector<BlazeFaceDetection> BlazeFaceDecoder::decode(std::span<const float> scores,
                                                         std::span<const float> regressors, float minScore,
                                                         float minIou) const {
    if (scores.size() != anchors_.size() || regressors.size() != anchors_.size() * kValuesPerAnchor)
        fatalError("BlazeFace output of unexpected size: " + std::to_string(scores.size()) + " scores, " +
                   std::to_string(regressors.size()) + " regressors");

    std::vector<BlazeFaceDetection> candidates;
    for (std::size_t i = 0; i < anchors_.size(); ++i) {
        const float score = sigmoid(scores[i]);
        if (score < minScore) continue;
        const auto anchor = anchors_[i];
        const float* raw = regressors.data() + i * kValuesPerAnchor;
        BlazeFaceDetection detection;
        detection.score = score;
        // Offsets are added to the anchor centre in input pixels: anchor (4, 4) with raw 1, 2, 10,
        // 12 gives centre (5, 6) and box (0, 0, 10, 12).
        const cv::Point2f centre(anchor.x + raw[0], anchor.y + raw[1]);
        detection.box = cv::Rect2f(centre.x - raw[2] / 2, centre.y - raw[3] / 2, raw[2], raw[3]);
        for (std::size_t k = 0; k < detection.keypoints.size(); ++k)
            detection.keypoints[k] = cv::Point2f(anchor.x + raw[4 + 2 * k], anchor.y + raw[5 + 2 * k]);
        candidates.push_back(detection);
    }
    std::ranges::sort(candidates, std::greater{}, &BlazeFaceDetection::score);

    std::vector<BlazeFaceDetection> faces;
    std::vector<bool> taken(candidates.size(), false);
    // Greedy clustering: each candidate not yet taken, highest score first, absorbs itself and
    // every later untaken one overlapping it by more than minIou.
    for (std::size_t best = 0; best < candidates.size(); ++best) {
        if (taken[best]) continue;
        std::vector<const BlazeFaceDetection*> cluster;
        for (std::size_t other = best; other < candidates.size(); ++other) {
            if (taken[other]) continue;
            if (other != best && intersectionOverUnion(candidates[best].box, candidates[other].box) <= minIou) continue;
            taken[other] = true;
            cluster.push_back(&candidates[other]);
        }
        faces.push_back(weightedMean(cluster));
    }
    std::ranges::sort(faces, std::greater{}, [](const BlazeFaceDetection& face) { return face.box.area(); });
    return faces;
}

}  // namespace spinewise
