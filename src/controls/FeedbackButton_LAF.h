#pragma once

#include "controls/ZanTooggleButton_LAF.h"

/** Look of the feedback button: a line running right, down and back left into an arrow. */
class FeedbackButton_LAF : public ZanTooggleButton_LAF
{
public:
    void setButtonSize (float w, float h, float const& scale) override;

    juce::Path iconPath;
    juce::Path arrowPath;
    juce::PathStrokeType iconStroke{ 1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };

protected:
    void drawIcon (juce::Graphics& g) const override;
};
