#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MySlider;

/** An end label of a slider ("FAST", "-60 dB", the ratio knob's infinity sign). When `clickable`, a press
    sets the owner slider to `clickValue`, as one change gesture of the slider's parameter. */
class SliderValueLabel : public juce::Label
{
public:
    void mouseDown (const juce::MouseEvent& e) override;

    bool clickable = false;
    double clickValue = 0.0;
    MySlider* ownerSlider = nullptr;
};
