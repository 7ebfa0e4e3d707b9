/*
 * Drives the gain fader. The fader holds its look from construction to destruction. A drag moves
 * the value from the press origin in proportion to vertical travel. Placement rescales the look,
 * changes the bounds and then lays the look out for them.
 */
#include "controls/LinearSlider.h"

#include "controls/ControlGeometry.h"
#include "controls/GlobalHeight.h"

namespace
{
constexpr float unitsPerFullHeight = 48.0f; // the whole -24 .. +24 dB of the gains
}

LinearSlider::LinearSlider()
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setLookAndFeel (&faderLook);
    lastY = 0.0f;
}

LinearSlider::~LinearSlider()
{
    // The look is detached before the member look is destroyed, so the framework never holds a
    // look that no longer exists.
    setLookAndFeel (nullptr);
}

void LinearSlider::mouseDown (const juce::MouseEvent& e)
{
    linearDragging = beginPress (e);
}

void LinearSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (!linearDragging || commandClicked)
        return;

    lastY = (float)e.getPosition().y;
    // Upward travel raises the value: on a 200-pixel fader, 50 pixels up adds 48 × 50 / 200 = 12
    // dB.
    dragFromOrigin (dragStartY.load() - lastY.load(), unitsPerFullHeight, (float)getHeight(), e.mods.isShiftDown());
}

void LinearSlider::mouseUp (const juce::MouseEvent&)
{
    endPress();
    linearDragging = false;
}

void LinearSlider::setSliderBounds (const float& x, const float& y, const float& width, const float& height,
                                    const PluginSize&)
{
    const auto s = GlobalHeight::getInstance().scale;
    takeScale (s);
    faderLook.rescaleComponent (s);
    placeComponent (truncatedBounds (x, y, width, height));
    faderLook.prepareLayout (*this);
}
