#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The title of a slider ("THRESHOLD", "Look ahead", ...). With `clickable` and an `attachedButton` a click on
    the title toggles that button; the text brightens while pressed. */
class SliderDescLabel : public juce::Label
{
public:
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Text colour at rest; the editor sets it together with the label's text colour. */
    juce::Colour textColour;
    bool pointerInside = false;
    /** The button a click on the title toggles (the look-ahead switch's title only). */
    juce::Button* attachedButton = nullptr;
    bool clickable = false;
    /** The button's toggle state before the last click. */
    bool lastButtonState = false;

private:
    juce::Colour pressedColour() const;
};
