#pragma once

#include "controls/ZanTooggleButton_LAF.h"

/** Look of the side-chain buttons (source, input-gain routing, meter view): a loop open on its left with an
    arrow running into it. */
class SideChainButton_LAF : public ZanTooggleButton_LAF
{
public:
    juce::Path iconPath;
    juce::Path arrowPath;
    float iconStrokeWidth = 1.0f;

protected:
    void buildIcon (float w, float h, float scale) override;
    void drawIcon (juce::Graphics& g) const override;
};
