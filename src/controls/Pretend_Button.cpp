#include "controls/Pretend_Button.h"

#include "controls/ControlGeometry.h"

Pretend_Button::Pretend_Button (juce::Component* targetComponent) : target (targetComponent)
{
    setLookAndFeel (&pretendLook);
}

Pretend_Button::~Pretend_Button()
{
    // The look is a member and would be gone before the framework's base destructor ran.
    setLookAndFeel (nullptr);
}

void Pretend_Button::forward (const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&))
{
    // Relative to the target, so positions stay right even if the two ever differ in bounds.
    if (target != nullptr)
        (target->*handler) (e.getEventRelativeTo (target));
}

void Pretend_Button::mouseEnter (const juce::MouseEvent& e)
{
    forward (e, &juce::Component::mouseEnter);
}

void Pretend_Button::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (target != nullptr)
        target->mouseWheelMove (e.getEventRelativeTo (target), wheel);
}

void Pretend_Button::setButtonSize (float x, float y, float w, float h, float const& scale)
{
    if (!isFiniteLayout ({ x, y, w, h, scale }))
        return;

    buttonScale = scale;
    pretendLook.setButtonSize (w, h, scale);
    setBounds (truncatedBounds (x, y, w, h));
}
