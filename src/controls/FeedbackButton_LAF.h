#pragma once

#include "controls/ZanTooggleButton_LAF.h"

/** Look of the feedback button: a line running right, down and back left into an arrow. */
class FeedbackButton_LAF : public ZanTooggleButton_LAF
{
public:
    juce::Path iconPath;
    juce::Path arrowPath;
    juce::PathStrokeType iconStroke{ 1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };

protected:
    void buildIcon (float w, float h, float scale) override;
    void drawIcon (juce::Graphics& g) const override;
};
