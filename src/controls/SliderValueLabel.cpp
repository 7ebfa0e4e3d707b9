#include "controls/SliderValueLabel.h"

void SliderValueLabel::mouseDown (const juce::MouseEvent&)
{
    // The press belongs to the label, not the slider: the value is set like a typed one, without a gesture.
    if (ownerSlider != nullptr && clickable)
        ownerSlider->setValue (clickValue, juce::sendNotificationSync);
}
