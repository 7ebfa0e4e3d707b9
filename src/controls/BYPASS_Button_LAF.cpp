/*
 * Turns the bypass square into drawing data. setIconRect builds the power symbol's path from the
 * square and lookScale, so the look's button size must be set first, as BYPASS_Button does.
 * drawTile fills the rounded tile and drawIcon strokes the path.
 */
#include "controls/BYPASS_Button_LAF.h"

#include "controls/ControlGeometry.h"
#include "shared/ZanConstants.h"

namespace
{
constexpr float tileCornerSize = 2.0f;
constexpr float symbolLineWidth = 1.5f;
// Fractions of the tile's height.
constexpr float ringRadius = 0.2f;
constexpr float stemStart = 0.025f;
constexpr float stemEnd = 0.28f;
// The ring leaves a quarter turn open at the top, where the stem stands.
constexpr float ringStartAngle = 0.25f * dPi;
constexpr float ringEndAngle = 1.75f * dPi;
constexpr float ringAngleStep = 0.05f;
} // namespace

void BYPASS_Button_LAF::setIconRect (juce::Rectangle<float> rect)
{
    iconRect = rect;
    symbolPath.clear();
    if (!isDrawableSize (rect.getWidth(), rect.getHeight(), lookScale) ||
        !isFiniteLayout ({ rect.getX(), rect.getY() }))
    {
        // An empty rect makes drawTile skip the fill, and the cleared path gives drawIcon nothing
        // to stroke.
        iconRect = {};
        return;
    }

    const auto h = rect.getHeight();
    const auto centre = rect.getCentre();
    const auto r = ringRadius * h;
    // Angles run clockwise from straight up: angle 0 gives the point r above the centre.
    const auto pointAt = [&] (float a) { return centre + juce::Point<float> (r * std::sin (a), -r * std::cos (a)); };

    symbolPath.startNewSubPath (pointAt (ringStartAngle));
    for (float a = ringStartAngle + ringAngleStep; a < ringEndAngle; a += ringAngleStep)
        symbolPath.lineTo (pointAt (a));
    // The loop stops up to one step short of 1.75π, about 5.50 rad, so this closes the arc exactly
    // at its end.
    symbolPath.lineTo (pointAt (ringEndAngle));

    // The stem runs from just above the centre to 0.28 h, past the ring's 0.2 h radius, through
    // its open top.
    symbolPath.startNewSubPath (centre.x, centre.y - stemStart * h);
    symbolPath.lineTo (centre.x, centre.y - stemEnd * h);

    symbolStrokeWidth = symbolLineWidth * lookScale;
}

void BYPASS_Button_LAF::drawTile (juce::Graphics& g) const
{
    if (!iconRect.isEmpty())
        g.fillRoundedRectangle (iconRect, tileCornerSize * lookScale);
}

void BYPASS_Button_LAF::drawIcon (juce::Graphics& g) const
{
    g.strokePath (symbolPath,
                  juce::PathStrokeType (symbolStrokeWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
