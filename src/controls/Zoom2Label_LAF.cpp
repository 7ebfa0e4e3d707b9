/*
 * Draws the zoom drag button. `setLookBounds` scales design units of a 30 x 24 button into a
 * magnifier path and two arrow triangles, and scales the font. `drawButtonText` strokes the
 * magnifier normally and, while highlighted, fills the arrows and draws the button text instead.
 * An empty `bodyRect`, left by a size that cannot be drawn, makes drawing a no-op.
 */
#include "controls/Zoom2Label_LAF.h"

#include "controls/ControlGeometry.h"
#include "shared/ZanFont.h"

namespace
{
constexpr float initialFontHeight = 11.0f;
constexpr float textFontHeight = 12.0f;
// Design units at scale 1 of the 30 x 24 button.
constexpr float centreX = 15.0f;
constexpr float centreY = 12.0f;
constexpr float arrowInsetX = 12.0f;
constexpr float arrowBaseInsetY = 5.0f;
constexpr float lensTopAboveCentre = 4.0f;
constexpr float lensSize = 6.0f;
const juce::Point<float> handleStart{ -5.0f, 5.0f };
const juce::Point<float> handleEnd{ 1.0f, 0.35f };
} // namespace

Zoom2Label_LAF::Zoom2Label_LAF() : textFont (zanFontPlain().withHeight (initialFontHeight)) {}

void Zoom2Label_LAF::setLookBounds (float w, float h, float const& scale)
{
    hoverPath.clear();
    iconPath.clear();
    if (!isDrawableSize (w, h, scale))
    {
        bodyRect = textRect = {};
        return;
    }

    const auto s = scale;
    const auto cx = centreX * s;
    const auto cy = centreY * s;

    // Up arrow: base at y = 5·s, inset 12·s from each side, apex at the top centre; at scale 1 on
    // 30 x 24 it spans x 12 to 18 with its apex at (15, 0).
    hoverPath.addTriangle (arrowInsetX * s, arrowBaseInsetY * s, w - arrowInsetX * s, arrowBaseInsetY * s, cx, 0.0f);
    // The down arrow mirrors it on the bottom edge: base at h − 5·s, apex at (cx, h).
    hoverPath.addTriangle (arrowInsetX * s, h - arrowBaseInsetY * s, w - arrowInsetX * s, h - arrowBaseInsetY * s, cx,
                           h);

    // The lens's top-left corner sits at centre x and 4·s above centre, so at scale 1 it covers
    // (15, 8) to (21, 14).
    iconPath.addEllipse (cx, cy - lensTopAboveCentre * s, lensSize * s, lensSize * s);
    // At scale 1 the handle runs from (10, 17) to (16, 12.35), ending inside the lens.
    iconPath.startNewSubPath (juce::Point<float> (cx, cy) + handleStart * s);
    iconPath.lineTo (juce::Point<float> (cx, cy) + handleEnd * s);

    // Stroke width follows the scale: 1 pixel at scale 1.
    iconThickness = s;
    bodyRect = textRect = { 0.0f, 0.0f, w, h };
    textFont = zanFontPlain().withHeight (textFontHeight * s);
}

void Zoom2Label_LAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                                     bool)
{
    if (bodyRect.isEmpty())
        return;

    g.setColour (iconColour);
    if (!shouldDrawButtonAsHighlighted)
    {
        g.strokePath (iconPath,
                      juce::PathStrokeType (iconThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        return;
    }

    g.fillPath (hoverPath);
    g.setFont (textFont);
    g.drawText (button.getButtonText(), textRect, juce::Justification::centred, true);
}
