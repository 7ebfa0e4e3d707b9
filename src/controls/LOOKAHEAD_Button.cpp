#include "controls/LOOKAHEAD_Button.h"

// None of these call the button's own handlers: a press and release here must never toggle the button.

LOOKAHEAD_Button::LOOKAHEAD_Button (juce::Component* lookAheadSwitch) : Pretend_Button (lookAheadSwitch) {}

void LOOKAHEAD_Button::mouseExit (const juce::MouseEvent& e)
{
    forward (e, &juce::Component::mouseExit);
}

void LOOKAHEAD_Button::mouseDown (const juce::MouseEvent& e)
{
    forward (e, &juce::Component::mouseDown);
}

void LOOKAHEAD_Button::mouseDrag (const juce::MouseEvent& e)
{
    forward (e, &juce::Component::mouseDrag);
}

void LOOKAHEAD_Button::mouseUp (const juce::MouseEvent& e)
{
    forward (e, &juce::Component::mouseUp);
}

void LOOKAHEAD_Button::mouseDoubleClick (const juce::MouseEvent& e)
{
    forward (e, &juce::Component::mouseDoubleClick);
}

void LOOKAHEAD_Button::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    if (target != nullptr)
        target->modifierKeysChanged (modifiers);
}
