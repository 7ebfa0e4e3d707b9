/*
 * Draws the icon toggle tile. `setButtonSize` records whether the size is drawable, stores the
 * body and scale, rebuilds the rounded tile path and asks the subclass for its icon.
 * `drawToggleButton` then fills the tile and the icon in colours for the button's state. It draws
 * nothing until a drawable size arrives.
 */
#include "controls/ZanTooggleButton_LAF.h"

#include "controls/ControlGeometry.h"

namespace
{
// Alpha of a tile drawn as down: 0xF2 is 242 of 255, about 95 % opaque.
constexpr juce::uint8 pressedTileAlpha = 0xF2;
}

void ZanTooggleButton_LAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool,
                                             bool shouldDrawButtonAsDown)
{
    if (!hasDrawableSize())
        return;

    g.setColour (tileColour (button, shouldDrawButtonAsDown));
    drawTile (g);
    g.setColour (iconColour (button));
    drawIcon (g);
}

void ZanTooggleButton_LAF::setButtonSize (float w, float h, float const& scale)
{
    // Stored even when false, so a later bad size stops drawing of a tile and icon built for an
    // earlier size.
    drawableSize = isDrawableSize (w, h, scale);
    if (!drawableSize)
        return;

    bodyRect = { 0.0f, 0.0f, w, h };
    lookScale = scale;
    prepareTile();
    buildIcon (w, h, scale);
}

void ZanTooggleButton_LAF::setCornerRadii (const std::array<float, 4>& radii)
{
    cornerRadii = radii;
    prepareTile();
}

juce::Colour ZanTooggleButton_LAF::tileColour (const juce::ToggleButton& button, bool shouldDrawButtonAsDown) const
{
    const auto colour = button.getToggleState() ? onColour : INACTIVE_BUTTON;
    return shouldDrawButtonAsDown ? colour.withAlpha (pressedTileAlpha) : colour;
}

juce::Colour ZanTooggleButton_LAF::iconColour (const juce::ToggleButton& button)
{
    return button.getToggleState() ? _ZAN_BACKGROUND : BUTTON_TEXT_OFF;
}

void ZanTooggleButton_LAF::drawTile (juce::Graphics& g) const
{
    g.fillPath (tilePath);
}

void ZanTooggleButton_LAF::prepareTile()
{
    tilePath.clear();
    const auto [rTL, rTR, rBR, rBL] = cornerRadii;
    // Radii that are not finite leave the tile empty. Via `setCornerRadii` before any size,
    // `drawableSize` is still false and nothing is built yet.
    if (drawableSize && isFiniteLayout ({ rTL, rTR, rBR, rBL }))
        addRoundedCornersOutline (tilePath, bodyRect, cornerRadii);
}
