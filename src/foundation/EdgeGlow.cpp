#include "foundation/EdgeGlow.hpp"

#include <algorithm>

namespace spinewise {

double edgeGlowStrength(int distance) {
    if (distance < 0 || distance >= kEdgeGlowWidth) return distance < 0 ? 1.0 : 0.0;
    const double remaining = 1.0 - double(distance) / kEdgeGlowWidth;
    return remaining * remaining;
}

int edgeDistance(int x, int y, int width, int height) {
    return std::min({x, y, width - 1 - x, height - 1 - y});
}

}  // namespace spinewise
