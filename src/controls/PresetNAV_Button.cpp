/*
 * Draws a preset navigation tab. The constructor picks a direction from the button's name. Setting
 * the bounds or the scale rebuilds the tab and triangle paths from the size and scale. Painting
 * only fills the two prepared paths, and the triangle changes colour while the button is held
 * down.
 */
#include "controls/PresetNAV_Button.h"

#include "controls/ControlGeometry.h"
#include "shared/ZanPalette.h"

namespace
{
constexpr int previousDirection = 1;
constexpr int nextDirection = 2;
constexpr float outerCornerRadius = 2.0f;
constexpr float third = 1.0f / 3.0f;
constexpr float twoThirds = 2.0f / 3.0f;
} // namespace

PresetNAV_Button::PresetNAV_Button (const juce::String& name) : juce::Button (name)
{
    if (name == previousPresetName)
        navDirection = previousDirection;
    else if (name == nextPresetName)
        navDirection = nextDirection;

    setWantsKeyboardFocus (false);
}

void PresetNAV_Button::setNavBounds (juce::Rectangle<int> bounds, float const& scale)
{
    navScale = scale;
    // Setting the same bounds would not call resized(), so a change of scale alone rebuilds the
    // shapes here.
    if (bounds == getBounds())
        prepareShapes();
    else
        setBounds (bounds); // resized() prepares the shapes
}

void PresetNAV_Button::resized()
{
    prepareShapes();
}

void PresetNAV_Button::prepareShapes()
{
    // Cleared first, so that a size or scale that cannot be drawn paints nothing.
    tabPath.clear();
    trianglePath.clear();

    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    if (!isDrawableSize (w, h, navScale))
        return;

    const auto r = outerCornerRadius * navScale;
    if (navDirection == previousDirection)
    {
        cornerRadii = { r, 0.0f, 0.0f, r };
        // The triangle points left and sits in the h × h square at the tab's left end: for h = 30
        // the tip is at (10, 15) and the base is at x = 20, from y 10 to 20.
        trianglePath.addTriangle (h * third, h * 0.5f, h * twoThirds, h * third, h * twoThirds, h * twoThirds);
    }
    else if (navDirection == nextDirection)
    {
        cornerRadii = { 0.0f, r, r, 0.0f };
        trianglePath.addTriangle (h * third, h * third, h * third, h * twoThirds, h * twoThirds, h * 0.5f);
    }
    addRoundedCornersOutline (tabPath, { 0.0f, 0.0f, w, h }, cornerRadii);
}

void PresetNAV_Button::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    g.setColour (PRESET_COMBO_BACKGROUND);
    g.fillPath (tabPath);
    g.setColour (shouldDrawButtonAsDown ? ZAN_BEIGE : PRESET_COMBO_SYMBOL);
    g.fillPath (trianglePath);
}
