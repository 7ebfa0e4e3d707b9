/*
 * Handles the knob's mouse input and placement. A press opens a gesture and records the drag
 * origin through the base's beginPress. Each drag computes the value afresh from that origin
 * instead of from the previous event, and release closes the gesture. Placement copies the shared
 * scale, rescales the look, sets the bounds and then lays the look out for them.
 */
#include "controls/KnobSlider.h"

#include "controls/ControlGeometry.h"
#include "controls/GlobalHeight.h"

#include <cmath>

namespace
{
constexpr float proportionPerPixel = 0.004f; // 250 pixels sweep the whole range
}

KnobSlider::KnobSlider()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    beginPress (e);
}

void KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (commandClicked)
        return;

    lastY = e.position.y;
    // A drag that has not yet left the press point changes nothing, so a plain click never moves
    // the value.
    if (e.getPosition() == e.getMouseDownPosition())
        return;

    auto dy = dragStartY.load() - e.position.y;
    if (e.mods.isShiftDown())
        dy *= fineFactor;

    // The share of travel is added to the start value's position: 50 pixels up from 0.3 gives 0.3
    // + 50 × 0.004 = 0.5, limited to 0 .. 1.
    const auto proportion =
        juce::jlimit (0.0f, 1.0f, (float)valueToProportionOfLength (dragStartValue.load()) + dy * proportionPerPixel);
    const auto limits = valueLimits();
    auto v =
        juce::jlimit ((float)limits.getStart(), (float)limits.getEnd(), (float)proportionOfLengthToValue (proportion));

    // The detent stops a drag coming from below; from above the knob moves freely past it.
    if (detentEnabled && !e.mods.isAltDown() && getValue() <= detentValue && v > detentValue)
        v = detentValue;

    setGesturedValue (snapValue (v, absoluteDrag));
}

void KnobSlider::mouseUp (const juce::MouseEvent&)
{
    endPress();
}

bool KnobSlider::hitTest (int x, int y)
{
    const auto halfWidth = getWidth() / 2;
    const auto halfHeight = getHeight() / 2;
    // Only points closer to the centre than half the width take presses, so the corners of the
    // bounds do not.
    return std::hypot ((float)(x - halfWidth), (float)(y - halfHeight)) < (float)halfWidth;
}

void KnobSlider::setSliderBounds (const float& x, const float& y, const float& width, const float& height,
                                  const PluginSize&)
{
    const auto s = GlobalHeight::getInstance().scale;
    takeScale (s);
    scaleEndLabelFonts();

    auto& look = knobLookAndFeel();
    // The look is rescaled before the bounds change and laid out after it, so its layout sees both
    // the new scale and the new size.
    look.rescaleComponent (s);
    placeComponent (truncatedBounds (x, y, width, height));
    look.prepareLayout (*this);
}
