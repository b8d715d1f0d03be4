/*
 * Tests how BlazeFaceDecoder turns raw per-anchor logits and regressor values into faces. It
 * covers anchor centres on two grids, scores passed through a sigmoid and compared with a
 * threshold, and boxes and six keypoints offset from their anchor. Overlapping anchors are merged,
 * weighted by score, and the results are ordered by size. RawOutput starts every anchor at
 * kHopeless, so only the anchors that setFace plants can pass, and each test controls exactly
 * which ones those are.
 */
#include "detection/BlazeFaceDecoder.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace spinewise {
namespace {

// Scores are given as logits; the expected scores below show that decode applies the sigmoid
// itself.
constexpr float kConfident = 5.0f;   // sigmoid ~0.993
constexpr float kHopeless = -10.0f;  // sigmoid ~0.00005

/// Raw model output with every anchor hopeless until told otherwise.
struct RawOutput {
    // Both vectors are sized from the decoder's own constants, so an anchor index here addresses
    // the same anchor as decoder.anchors().
    std::vector<float> scores = std::vector<float>(BlazeFaceDecoder::kAnchorCount, kHopeless);
    std::vector<float> regressors =
        std::vector<float>(BlazeFaceDecoder::kAnchorCount * BlazeFaceDecoder::kValuesPerAnchor, 0.0f);

    /// A face at `anchor`: box centre offset (dx, dy) and size; keypoint k at (dx + k - 3, dy + k).
    void setFace(std::size_t anchor, float logit, float dx, float dy, float size) {
        scores[anchor] = logit;
        // Each anchor owns a contiguous block of values. setFace fills the first 16: centre
        // offset, width, height, then x and y for each of six keypoints.
        float* raw = regressors.data() + anchor * BlazeFaceDecoder::kValuesPerAnchor;
        raw[0] = dx;
        raw[1] = dy;
        raw[2] = size;
        raw[3] = size;
        for (int k = 0; k < 6; ++k) {
            // Each keypoint gets a different offset so a test can tell which one landed where: k =
            // 0 sits at (dx - 3, dy), k = 5 at (dx + 2, dy + 5).
            raw[4 + 2 * k] = dx + static_cast<float>(k) - 3;
            raw[5 + 2 * k] = dy + static_cast<float>(k);
        }
    }
};

TEST(BlazeFaceDecoder, LaysOutTheAnchorsOfBothGridsCellByCell) {
    const BlazeFaceDecoder decoder;
    const auto& anchors = decoder.anchors();
    ASSERT_EQ(anchors.size(), 896u);
    // Anchor index is 2 * (16r + c) + a, and cell (c, r) centres at (8c + 4, 8r + 4). Index 32 is
    // therefore cell (0, 1), and 511 is cell (15, 15) at 124.
    EXPECT_EQ(anchors[0], cv::Point2f(4, 4));  // 16x16 grid, stride 8, 2 per cell
    EXPECT_EQ(anchors[1], cv::Point2f(4, 4));
    EXPECT_EQ(anchors[2], cv::Point2f(12, 4));   // next cell to the right
    EXPECT_EQ(anchors[32], cv::Point2f(4, 12));  // second row
    EXPECT_EQ(anchors[511], cv::Point2f(124, 124));
    // The second grid starts at 512 with centres at (16c + 8, 16r + 8). 518 is cell (1, 0), and
    // 895 = 512 + 6 * 63 + 5 is the last anchor of cell (7, 7).
    EXPECT_EQ(anchors[512], cv::Point2f(8, 8));  // 8x8 grid, stride 16, 6 per cell
    EXPECT_EQ(anchors[517], cv::Point2f(8, 8));
    EXPECT_EQ(anchors[518], cv::Point2f(24, 8));
    EXPECT_EQ(anchors[895], cv::Point2f(120, 120));
}

TEST(BlazeFaceDecoder, DecodesBoxAndKeypointsRelativeToTheAnchor) {
    RawOutput raw;
    // Offsets are added to the anchor in pixels. The centre is (24 + 2, 8 - 3) = (26, 5), and a
    // side of 40 gives the top-left corner (6, -15). Keypoints 0, 1 and 5 land at (23, 5), (24, 6)
    // and (28, 10), so rightEye, leftEye and leftEar are those three.
    raw.setFace(518, kConfident, 2, -3, 40);  // anchor (24, 8)
    const auto faces = BlazeFaceDecoder().decode(raw.scores, raw.regressors, 0.5f, 0.3f);
    ASSERT_EQ(faces.size(), 1u);
    // sigmoid(5) ≈ 0.9933.
    EXPECT_NEAR(faces[0].score, 0.9933f, 1e-4);
    EXPECT_EQ(faces[0].box, cv::Rect2f(6, -15, 40, 40));  // centre (26, 5)
    EXPECT_EQ(faces[0].keypoints[BlazeFaceDetection::rightEye], cv::Point2f(23, 5));
    EXPECT_EQ(faces[0].keypoints[BlazeFaceDetection::leftEye], cv::Point2f(24, 6));
    EXPECT_EQ(faces[0].keypoints[BlazeFaceDetection::leftEar], cv::Point2f(28, 10));
}

TEST(BlazeFaceDecoder, DropsAnchorsBelowTheScoreThreshold) {
    RawOutput raw;
    // sigmoid(-0.1) ≈ 0.475 falls below 0.5; after the change, sigmoid(0.1) ≈ 0.525 passes.
    raw.setFace(100, -0.1f, 0, 0, 20);  // sigmoid just under 0.5
    EXPECT_TRUE(BlazeFaceDecoder().decode(raw.scores, raw.regressors, 0.5f, 0.3f).empty());
    raw.scores[100] = 0.1f;
    EXPECT_EQ(BlazeFaceDecoder().decode(raw.scores, raw.regressors, 0.5f, 0.3f).size(), 1u);
}

TEST(BlazeFaceDecoder, MergesOverlappingAnchorsWeightedByScore) {
    RawOutput raw;
    // Both anchors of the cell at (4, 4); boxes 40 wide, centres 4 apart.
    raw.setFace(0, 2.0f, 0, 0, 40);
    // A logit of 0 scores exactly 0.5, above the 0.4 threshold. The 40-wide boxes centred at 4 and
    // 8 have an IoU of 1440/1760 ≈ 0.82, so they merge. The merged centre is 4 + 4 * 0.5 / (0.881
    // + 0.5) ≈ 5.45.
    raw.setFace(1, 0.0f, 4, 0, 40);
    const auto faces = BlazeFaceDecoder().decode(raw.scores, raw.regressors, 0.4f, 0.3f);
    ASSERT_EQ(faces.size(), 1u);
    const float high = 1 / (1 + std::exp(-2.0f));
    const float low = 0.5f;
    const float centreX = 4 + 4 * low / (high + low);
    EXPECT_NEAR(faces[0].box.x + faces[0].box.width / 2, centreX, 1e-4);
    // Keypoint 0 sits 3 left of the box centre in both anchors, so the merged keypoint follows the
    // merged centre.
    EXPECT_NEAR(faces[0].keypoints[BlazeFaceDetection::rightEye].x, centreX - 3, 1e-4);
    EXPECT_FLOAT_EQ(faces[0].score, high) << "the merged face keeps the best score";
}

TEST(BlazeFaceDecoder, KeepsSeparateFacesLargestFirst) {
    RawOutput raw;
    raw.setFace(0, kConfident, 0, 0, 20);  // at (4, 4), small, best score
    // These boxes are far apart, so both survive. The larger one comes first even though the
    // smaller one scores higher.
    raw.setFace(895, 2.0f, 0, 0, 60);      // at (120, 120), large
    const auto faces = BlazeFaceDecoder().decode(raw.scores, raw.regressors, 0.5f, 0.3f);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_FLOAT_EQ(faces[0].box.width, 60);
    EXPECT_FLOAT_EQ(faces[1].box.width, 20);
}

}  // namespace
}  // namespace spinewise
