#pragma once

#include "controls/ZanTooggleButton_LAF.h"

/** Look of the audition button: a loudspeaker with two sound waves. */
class AuditionButton_LAF : public ZanTooggleButton_LAF
{
public:
    void setButtonSize (float w, float h, float const& scale) override;

    juce::PathStrokeType iconStroke{ 1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    juce::Path speakerPath;
    juce::Path innerWavePath;
    juce::Path outerWavePath;

protected:
    void drawIcon (juce::Graphics& g) const override;
};
