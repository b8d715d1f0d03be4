#include "posture/FaceChoice.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace spinewise {
namespace {

DetectedFace faceAt(Rect bounds) { return {bounds, {}, {}}; }

TEST(FaceChoice, PicksTheFacePlacedNearestTheCalibratedOneByPositionAndSizeElseTheLargest) {
    const Size frame{200, 100};
    // Largest first, as the detector reports them.
    const std::vector<DetectedFace> faces{
        faceAt({120, 20, 60, 60}),  // large, right
        faceAt({20, 30, 30, 30}),   // small, left
        faceAt({130, 35, 30, 30}),  // small, right: centred on the large one
    };
    const struct {
        const char* name;
        std::optional<FacePlacement> calibrated;
        std::size_t chosen;
    } cases[] = {
        {"nothing calibrated", std::nullopt, 0},
        {"exactly the small left one", placementOf({20, 30, 30, 30}, frame), 1},
        {"near the left, a little larger", FacePlacement{0.2, 0.5, 0.2, 0.4}, 1},
        {"on the right at the small size", FacePlacement{0.72, 0.5, 0.15, 0.3}, 2},
        {"on the right at the large size", FacePlacement{0.75, 0.5, 0.3, 0.6}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseUserFace(faces, frame, c.calibrated), c.chosen);
    }
    EXPECT_EQ(chooseUserFace(std::vector{faces[1]}, frame, FacePlacement{0.9, 0.9, 0.1, 0.1}), 0U)
        << "a lone face is judged wherever it is";
}

TEST(FaceChoice, APlacementIsAFractionOfTheFrameSoItHoldsAtAnyCaptureSize) {
    const Rect face{160, 120, 160, 120};
    EXPECT_EQ(placementOf(face, {640, 480}), (FacePlacement{0.375, 0.375, 0.25, 0.25}));
    EXPECT_EQ(placementOf({80, 60, 80, 60}, {320, 240}), placementOf(face, {640, 480}));
    EXPECT_DOUBLE_EQ(placementDistance({0.5, 0.5, 0.2, 0.2}, {0.8, 0.9, 0.3, 0.1}), 0.5 + 0.1 + 0.1);
}

}  // namespace
}  // namespace spinewise
