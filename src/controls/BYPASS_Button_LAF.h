#pragma once

#include "controls/ZanTooggleButton_LAF.h"

/** Look of the processing on/off button: a power symbol on a square tile that fills the button's hit area. */
class BYPASS_Button_LAF : public ZanTooggleButton_LAF
{
public:
    /** Takes the tile square (the button's hit area) and builds the power symbol for it. A rectangle that is
        not finite and positive leaves the tile and symbol undrawn. */
    void setIconRect (juce::Rectangle<float> rect);

    juce::Rectangle<float> iconRect;

protected:
    void drawTile (juce::Graphics& g) const override;
    void drawIcon (juce::Graphics& g) const override;

private:
    juce::Path symbolPath;
    float symbolStrokeWidth = 1.0f;
};
