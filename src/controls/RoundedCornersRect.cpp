/*
 * Builds rectangle outlines with a separate radius for each corner. The outline is walked
 * clockwise from the top edge, and each rounded corner is drawn as a polyline. RoundedCornersRect
 * clears, rebuilds and fills its outline on every call. NewRoundedCornersRect builds its path in
 * prepareRoundRectPath, and paint only fills or strokes it, so prepareRoundRectPath has to run
 * again after the bounds, radii, mode or thickness change.
 */
#include "controls/RoundedCornersRect.h"

namespace
{
constexpr float cornerStep = 0.05f;
constexpr float quarterTurn = juce::MathConstants<float>::halfPi;

// Adds segments around (cx, cy) from startAngle to a quarter turn past it. Angle 0 points straight
// up and angles grow clockwise on screen, so a start of 0 runs from the top of the top-right
// corner down to its right end.
void addCorner (juce::Path& path, float cx, float cy, float r, float startAngle)
{
    const auto pointAt = [&] (float a) { return juce::Point<float> (cx + r * std::sin (a), cy - r * std::cos (a)); };

    // With steps of 0.05 the loop adds about 32 points (0 to 1.55). The final lineTo closes the
    // gap to exactly a quarter turn, so the corner ends on the next edge.
    for (float a = startAngle; a < startAngle + quarterTurn; a += cornerStep)
        path.lineTo (pointAt (a));

    path.lineTo (pointAt (startAngle + quarterTurn));
}
} // namespace

void addRoundedCornersOutline (juce::Path& path, juce::Rectangle<float> area, const std::array<float, 4>& radii)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto [rTL, rTR, rBR, rBL] = radii;

    // Starts just right of the top-left corner, because the top-left arc is drawn last and ends at
    // this same point.
    path.startNewSubPath (x + rTL, y);

    path.lineTo (x + w - rTR, y);
    // A radius of zero or less skips the arc, and the two straight lines meet at the corner point
    // itself.
    if (rTR > 0.0f)
        addCorner (path, x + w - rTR, y + rTR, rTR, 0.0f);

    path.lineTo (x + w, y + h - rBR);
    if (rBR > 0.0f)
        addCorner (path, x + w - rBR, y + h - rBR, rBR, quarterTurn);

    path.lineTo (x + rBL, y + h);
    if (rBL > 0.0f)
        addCorner (path, x + rBL, y + h - rBL, rBL, 2.0f * quarterTurn);

    path.lineTo (x, y + rTL);
    if (rTL > 0.0f)
        addCorner (path, x + rTL, y + rTL, rTL, 3.0f * quarterTurn);

    path.closeSubPath();
}

void RoundedCornersRect::drawRoundedRectangle (DRAW_OR_FILL, juce::Graphics& g, juce::Rectangle<float> area)
{
    // The member path is reused between calls. The mode argument is ignored, so the shape is
    // always filled.
    outline.clear();
    addRoundedCornersOutline (outline, area, cornerRadii);
    g.fillPath (outline);
}

void NewRoundedCornersRect::prepareRoundRectPath()
{
    path.clear();

    // A stroke is centred on its outline. Shrinking by the full thickness and shifting by half
    // keeps a DRAW stroke inside bounds. For example, bounds 0,0,20,10 with thickness 2 give an
    // area of 1,1,18,8.
    const auto inset = drawOrFill == DRAW ? lineThickness : 0.0f;
    const auto half = inset * 0.5f;
    const juce::Rectangle<float> area{ bounds.getX() + half, bounds.getY() + half, bounds.getWidth() - inset,
                                       bounds.getHeight() - inset };
    std::array<float, 4> radii = cornerRadii;
    // The radii shrink by the same half, so radii of 2 become 1 in that example. In FILL mode the
    // half is 0 and the radii stay unchanged.
    for (auto& r : radii)
        r -= half;

    addRoundedCornersOutline (path, area, radii);
}

void NewRoundedCornersRect::paint (juce::Graphics& g) const
{
    if (drawOrFill == FILL)
        g.fillPath (path);
    else
        g.strokePath (path,
                      juce::PathStrokeType (lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
