#pragma once

#include "controls/ZanTooggleButton_LAF.h"

/** Look of the side-chain buttons (source, input-gain routing, meter view): a loop open on its left with an
    arrow running into it. */
class SideChainButton_LAF : public ZanTooggleButton_LAF
{
public:
    void setButtonSize (float w, float h, float const& scale) override;

    juce::Path iconPath;
    juce::Path arrowPath;
    float iconStrokeWidth = 1.0f;

protected:
    void drawIcon (juce::Graphics& g) const override;
};
