#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Look of the peak readouts: the label's text centred on the meter background, in the label's own font and
    text colour. */
class LevelLabelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    juce::Font getLabelFont (juce::Label& label) override;
    juce::BorderSize<int> getLabelBorderSize (juce::Label& label) override;
};
