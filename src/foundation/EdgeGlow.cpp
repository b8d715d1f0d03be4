/*
 * Computes the edge glow's quadratic fall-off and a pixel's distance to the nearest screen edge.
 */
#include "foundation/EdgeGlow.hpp"

#include <algorithm>

namespace spinewise {

double edgeGlowStrength(int distance) {
    if (distance >= kEdgeGlowWidth) return 0;
    // A negative distance counts as 0: at 28 pixels the strength is 0.25.
    const double remaining = 1.0 - double(std::max(distance, 0)) / kEdgeGlowWidth;
    return remaining * remaining;
}

int edgeDistance(int x, int y, int width, int height) { return std::min({x, y, width - 1 - x, height - 1 - y}); }

}  // namespace spinewise
