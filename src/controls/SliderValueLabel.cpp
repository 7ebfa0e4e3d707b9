#include "controls/SliderValueLabel.h"

#include "controls/MySlider.h"

void SliderValueLabel::mouseDown (const juce::MouseEvent&)
{
    // The press belongs to the label, not the slider, whose press and release would bracket the change:
    // the label sends it as a gesture of its own.
    if (ownerSlider != nullptr && clickable)
        ownerSlider->setValueAsOneGesture (clickValue);
}
