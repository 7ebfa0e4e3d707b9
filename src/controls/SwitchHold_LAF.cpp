/*
 * Lays out the hold switch in two steps. First come the base class's shared track, fill and thumb
 * shapes, then a padlock drawn around the thumb's centre. The shackle is an open three-sided line
 * that prepareIcon strokes, and the body is a filled rectangle.
 */
#include "controls/SwitchHold_LAF.h"

namespace
{
// Padlock, in design pixels from the thumb's centre.
constexpr float bodyWidth = 7.0f;
constexpr float bodyHeight = 5.0f;
constexpr float bodyTop = 0.5f;
constexpr float shackleHalfWidth = 2.0f;
constexpr float shackleTop = -3.0f;
constexpr float shackleBottom = 1.0f;
constexpr float shackleCorner = 2.0f;
} // namespace

SwitchHold_LAF::SwitchHold_LAF() : SwitchSlider_LAF (false, true) {}

void SwitchHold_LAF::setSwitchLAFbounds (float const&, float const&, float const& w, float const& h, PluginSize const&)
{
    // The thumb gets half the width, and the shapes are framed and rounded on both sides.
    // lookScale is read only after this call, because layoutShapes sets it.
    layoutShapes (0.5f, w, h, true, true);

    const auto s = lookScale;
    // The body is centred across the thumb. At scale 1 it spans -3.5 to 3.5 across and 0.5 to 5.5
    // down, so it covers the shackle's ends at 1.
    lockBody = { -0.5f * bodyWidth * s, bodyTop * s, bodyWidth * s, bodyHeight * s };

    juce::Path shackle;
    shackle.startNewSubPath (-shackleHalfWidth * s, shackleBottom * s);
    shackle.lineTo (-shackleHalfWidth * s, shackleTop * s);
    shackle.lineTo (shackleHalfWidth * s, shackleTop * s);
    shackle.lineTo (shackleHalfWidth * s, shackleBottom * s);
    iconPath = shackle.createPathWithRoundedCorners (shackleCorner * s);

    juce::Path body;
    body.addRectangle (lockBody);
    prepareIcon (body);
}
