#pragma once

#include "controls/Pretend_Button.h"

/** The invisible look-ahead on/off button over the look-ahead time switch. Every pointer event but plain
    moves goes to the switch, so the area behaves as the switch; the on/off state changes only through the
    switch's title. */
class LOOKAHEAD_Button : public Pretend_Button
{
public:
    explicit LOOKAHEAD_Button (juce::Component* lookAheadSwitch);

    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
};
