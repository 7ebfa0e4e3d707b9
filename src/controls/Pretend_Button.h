#pragma once

#include "controls/FILTER_Button_LAF.h"
#include "controls/MyToggle_Button.h"

/** An invisible toggle button that lies over another control and passes the pointer on to it. It holds an
    on/off state that only code changes, never its own clicks. */
class Pretend_Button : public MyToggle_Button
{
public:
    ~Pretend_Button() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** Places the button; the editor gives it exactly the bounds of the control beneath. */
    void setButtonSize (float x, float y, float w, float h, float const& scale) override;

    /** The control that receives the forwarded events (not owned). */
    juce::Component* target = nullptr;
    FILTER_Button_LAF pretendLook;

protected:
    explicit Pretend_Button (juce::Component* targetComponent);

    /** Calls one of the target's mouse handlers with the event, as seen from the target. */
    void forward (const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&));
};
