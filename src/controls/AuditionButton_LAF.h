#pragma once

#include "controls/ZanTooggleButton_LAF.h"

/** Look of the audition button: a loudspeaker with two sound waves. */
class AuditionButton_LAF : public ZanTooggleButton_LAF
{
public:
    juce::PathStrokeType iconStroke{ 1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    juce::Path speakerPath;
    juce::Path innerWavePath;
    juce::Path outerWavePath;

protected:
    void buildIcon (float w, float h, float scale) override;
    void drawIcon (juce::Graphics& g) const override;
};
