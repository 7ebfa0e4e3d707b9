#pragma once

#include "controls/ZanTooggleButton_LAF.h"

/** Look of the invisible look-ahead button: draws nothing, not even the tile. */
class FILTER_Button_LAF : public ZanTooggleButton_LAF
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override {}
};
