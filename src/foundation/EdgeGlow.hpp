#pragma once

namespace spinewise {

/// What an alert cover paints on each screen.
enum class CoverShape {
    /// The whole screen in the colour.
    whole,
    /// A glow of the colour along the edges, strongest at the edge and fading
    /// out kEdgeGlowWidth pixels in; the rest of the screen untouched.
    edgeGlow,
};

/// How far the edge glow reaches into the screen, in pixels.
inline constexpr int kEdgeGlowWidth = 56;

/// The edge glow's strength, 0..1, at `distance` pixels from the screen's
/// nearest edge: 1 on the edge, falling off quadratically to 0 at kEdgeGlowWidth and beyond.
double edgeGlowStrength(int distance);

/// The distance of pixel `x`,`y` from the nearest edge of a `width` x `height` screen: 0 on the outermost pixels.
int edgeDistance(int x, int y, int width, int height);

}  // namespace spinewise
