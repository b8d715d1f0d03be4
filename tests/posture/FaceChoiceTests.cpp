/*
 * Checks chooseUserFace, which returns the index of the detected face taken as the user's, or
 * none. Without a calibrated placement it takes the first face, which the detector lists largest
 * first; with one, it takes the face nearest the calibrated placement or the last one judged, and
 * none when every face is beyond reach. A placement holds the face's centre and size as fractions
 * of the frame, and placementDistance adds the straight-line distance between centres to the
 * differences in width and height.
 */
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
    // With the calibrated placement (0.2, 0.5, 0.2, 0.4), the small left face (0.175, 0.45, 0.15,
    // 0.3) lies about 0.056 + 0.05 + 0.1 = 0.21 away, against 0.68 for the small right face and
    // 0.85 for the large one.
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
    EXPECT_EQ(chooseUserFace(std::vector{faces[1]}, frame, std::nullopt), 0U) << "uncalibrated, a lone face is judged";
    EXPECT_EQ(chooseUserFace(std::vector{faces[1]}, frame, FacePlacement{0.9, 0.9, 0.1, 0.1}), std::nullopt)
        << "calibrated, a face out of reach is not the user's";
}

/// A square face of side `size` centred on (x, y).
DetectedFace faceCentredAt(double x, double y, double size) { return faceAt({x - size / 2, y - size / 2, size, size}); }

TEST(FaceChoice, TheCalibratedUserIsFollowedWithinReachAndAMissedUserIsNoFaceNotTheColleague) {
    const Size frame{320, 240};
    const auto calibrated = placementOf(faceCentredAt(160, 120, 60).faceRect, frame);  // reach: 60 pixels
    const auto colleague = faceCentredAt(300, 100, 70);                                // larger: listed first
    const struct {
        const char* name;
        std::vector<DetectedFace> faces;
        std::optional<double> userX;  ///< the centre of the face chosen, if any
    } frames[] = {
        {"both, the user where calibrated", {colleague, faceCentredAt(165, 120, 60)}, 165},
        {"the user missed: only the colleague", {colleague}, std::nullopt},
        {"the user back", {colleague, faceCentredAt(175, 118, 60)}, 175},
        {"the user leaning over", {colleague, faceCentredAt(205, 120, 60)}, 205},
        {"further, out of the calibrated reach but near the last", {colleague, faceCentredAt(240, 120, 60)}, 240},
        {"missed again, the colleague just beyond reach", {colleague}, std::nullopt},
        {"the user alone, back where calibrated", {faceCentredAt(160, 120, 60)}, 160},
        {"only the colleague", {colleague}, std::nullopt},
        {"nobody", {}, std::nullopt},
    };
    std::optional<FacePlacement> lastJudged;
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        const auto chosen = chooseUserFace(f.faces, frame, calibrated, lastJudged);
        ASSERT_EQ(chosen.has_value(), f.userX.has_value());
        // lastJudged only changes when a face is chosen, so after a missed frame the next one is
        // still measured from the last face judged.
        if (!chosen) continue;
        const auto& rect = f.faces[*chosen].faceRect;
        EXPECT_DOUBLE_EQ(rect.x + rect.width / 2, *f.userX);
        lastJudged = placementOf(rect, frame);
    }
}

TEST(FaceChoice, APlacementIsAFractionOfTheFrameSoItHoldsAtAnyCaptureSize) {
    const Rect face{160, 120, 160, 120};
    // The centre (240, 180) within 640 by 480 gives 0.375 on both axes, and the size 160 by 120
    // gives 0.25 on both.
    EXPECT_EQ(placementOf(face, {640, 480}), (FacePlacement{0.375, 0.375, 0.25, 0.25}));
    EXPECT_EQ(placementOf({80, 60, 80, 60}, {320, 240}), placementOf(face, {640, 480}));
    // The centres are 0.3 and 0.4 apart, 0.5 in a straight line, and width and height each differ
    // by 0.1.
    EXPECT_DOUBLE_EQ(placementDistance({0.5, 0.5, 0.2, 0.2}, {0.8, 0.9, 0.3, 0.1}), 0.5 + 0.1 + 0.1);
}

}  // namespace
}  // namespace spinewise
