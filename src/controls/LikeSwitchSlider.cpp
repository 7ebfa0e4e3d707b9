/*
 * Gives the switches their mouse handling. A plain press starts a drag that moves the value in
 * proportion to the horizontal travel from the press point; a command press starts no drag.
 * Release, or leaving the switch, closes the parameter gesture. Plain pointer moves are swallowed,
 * and when labelFollowsValue is set the value label shows and hides as the pointer enters and
 * leaves. Placement lays out the look before the component's bounds change.
 */
#include "controls/LikeSwitchSlider.h"

#include "controls/ControlGeometry.h"
#include "controls/GlobalHeight.h"

namespace
{
constexpr float defaultDragSensitivity = 0.4f;
constexpr float switchFineFactor = 0.25f;
constexpr double minimumSwitchWheelStep = 0.01;
constexpr PluginSize largestWidenedSize = 4;
constexpr float widening = 2.0f; // pixels
} // namespace

LikeSwitchSlider::LikeSwitchSlider (std::unique_ptr<SwitchSlider_LAF> look)
    : SwitchSlider (std::move (look)), dragSensitivity (defaultDragSensitivity)
{
    setSliderSnapsToMousePosition (false);
    fineFactor = switchFineFactor;
    wheelFineFactor = switchFineFactor;
}

// Left empty, so plain pointer moves reach no handler of the base.
void LikeSwitchSlider::mouseMove (const juce::MouseEvent&) {}

void LikeSwitchSlider::mouseEnter (const juce::MouseEvent&)
{
    if (labelFollowsValue)
        valueEditLabel.setVisible (true);
}

void LikeSwitchSlider::mouseExit (const juce::MouseEvent&)
{
    // Leaving closes any gesture still open, such as one a wheel step opened.
    endGesture();
    if (labelFollowsValue)
        hideValueLabel();
}

void LikeSwitchSlider::mouseDown (const juce::MouseEvent& e)
{
    switchDragging = beginPress (e);
}

void LikeSwitchSlider::mouseDrag (const juce::MouseEvent& e)
{
    // switchDragging is false after a command press, which has already restored the default.
    if (!switchDragging || commandClicked)
        return;

    lastX = (float)e.getPosition().x;
    const auto range = (float)(getMaximum() - getMinimum());
    // A drag across the full width moves dragSensitivity of the range: on a 0 .. 10 switch 100
    // pixels wide, 50 pixels right adds 10 × 0.4 × 50 / 100 = 2.
    dragFromOrigin (lastX.load() - dragStartX.load(), range * dragSensitivity, (float)getWidth(), e.mods.isShiftDown());
}

void LikeSwitchSlider::mouseUp (const juce::MouseEvent&)
{
    endPress();
    switchDragging = false;
}

double LikeSwitchSlider::minimumWheelStep() const
{
    return minimumSwitchWheelStep;
}

void LikeSwitchSlider::placeSwitch (float x, float y, float lookWidth, float width, float h, PluginSize const& size)
{
    takeScale (GlobalHeight::getInstance().scale);
    // The look first: the framework asks it for the slider area as soon as the bounds change.
    switchLook->setSwitchLAFbounds (x, y, lookWidth, h, size);
    placeComponent (truncatedBounds (x, y, width, h));
}

void LikeSwitchSlider::placeFramedSwitch (float x, float y, float w, float h, PluginSize const& size)
{
    // At w = 40, size code 3 and a 1-pixel line, the look is 42 wide and the switch 41.
    const auto lookWidth = size <= largestWidenedSize ? w + widening : w;
    placeSwitch (x, y, lookWidth, lookWidth - GlobalHeight::getInstance().lineWidth, h, size);
}
