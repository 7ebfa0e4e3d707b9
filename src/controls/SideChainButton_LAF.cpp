/*
 * Builds and draws the side-chain icon: a loop polyline with rounded corners and an arrow, both
 * placed from design units scaled to the tile. buildIcon must run before drawIcon. drawIcon only
 * strokes the stored loop and fills the stored arrow in the graphics context's current colour.
 */
#include "controls/SideChainButton_LAF.h"

#include "controls/ControlGeometry.h"

namespace
{
// Design units at scale 1, relative to the loop's left edge and the tile's vertical centre.
constexpr float loopLeftFromCentre = 6.0f;
const juce::Point<float> loopPoints[] = { { 0.0f, -2.0f }, { 0.0f, -5.0f }, { 14.0f, -5.0f },
                                          { 14.0f, 5.0f }, { 0.0f, 5.0f },  { 0.0f, 2.0f } };
constexpr float loopCornerRadius = 2.0f;
constexpr float arrowStartX = -6.0f;
constexpr float arrowEndX = 9.0f;
constexpr float iconLineWidth = 1.2f;
constexpr float arrowHeadSize = 5.0f;
} // namespace

void SideChainButton_LAF::drawIcon (juce::Graphics& g) const
{
    g.strokePath (iconPath,
                  juce::PathStrokeType (iconStrokeWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.fillPath (arrowPath);
}

void SideChainButton_LAF::buildIcon (float w, float h, float scale)
{
    const auto s = scale;
    iconStrokeWidth = iconLineWidth * s;
    // The loop's left edge sits 6 scaled units left of the tile's centre. For example, w 40 and
    // scale 2 give x0 = 8.
    const auto x0 = w * 0.5f - loopLeftFromCentre * s;
    const auto cy = h * 0.5f;

    iconPath = scaledPolyline (loopPoints, { x0, cy }, s, false).createPathWithRoundedCorners (loopCornerRadius * s);

    arrowPath.clear();
    // The arrow runs along the vertical centre, from 6 units left of the loop's open side to 9
    // units inside it. Its line width matches the loop's stroke width.
    arrowPath.addArrow ({ x0 + arrowStartX * s, cy, x0 + arrowEndX * s, cy }, iconLineWidth * s, arrowHeadSize * s,
                        arrowHeadSize * s);
}
