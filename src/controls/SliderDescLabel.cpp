/*
 * Gives a slider's title label press feedback and lets a click on it toggle an attached button.
 * Enter and exit keep pointerInside current. A drag switches between the pressed and rest colours
 * as the pointer leaves or re-enters. mouseUp toggles the button only when the release is inside
 * the label.
 */
#include "controls/SliderDescLabel.h"

namespace
{
// pressedColour replaces the alpha of textColour with this value.
constexpr juce::uint8 pressedAlpha = 0xf2;
}

juce::Colour SliderDescLabel::pressedColour() const
{
    return textColour.withAlpha (pressedAlpha);
}

void SliderDescLabel::mouseEnter (const juce::MouseEvent&)
{
    // Without an attached button, hovering changes neither pointerInside nor the colour.
    if (attachedButton == nullptr)
        return;
    pointerInside = true;
    setColour (textColourId, textColour);
}

void SliderDescLabel::mouseExit (const juce::MouseEvent&)
{
    if (attachedButton == nullptr)
        return;
    pointerInside = false;
    setColour (textColourId, textColour);
}

void SliderDescLabel::mouseDown (const juce::MouseEvent&)
{
    if (clickable)
        setColour (textColourId, pressedColour());
}

void SliderDescLabel::mouseDrag (const juce::MouseEvent& e)
{
    if (!clickable)
        return;

    const bool over = getLocalBounds().contains (e.getPosition());
    // Only crossings of the label's edge change the colour, so repeated drag events on one side
    // leave it as it is.
    if (over && !pointerInside)
    {
        pointerInside = true;
        setColour (textColourId, pressedColour());
    }
    else if (!over && pointerInside)
    {
        pointerInside = false;
        setColour (textColourId, textColour);
    }
}

void SliderDescLabel::mouseUp (const juce::MouseEvent& e)
{
    if (!clickable)
        return;

    if (attachedButton != nullptr && getLocalBounds().contains (e.getPosition()))
    {
        // The state before the flip is kept in lastButtonState. The button's listeners are
        // notified synchronously, before the colour is reset.
        lastButtonState = attachedButton->getToggleState();
        attachedButton->setToggleState (!lastButtonState, juce::sendNotificationSync);
    }
    // The rest colour comes back even when the release is outside the label or no button is
    // attached.
    setColour (textColourId, textColour);
}
