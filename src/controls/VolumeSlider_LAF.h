#pragma once

#include "controls/Rotary_LAF_interface.h"
#include "controls/RoundedCornersRect.h"

/** The look of the input and output faders: a dark track, a bar in the primary colour from the middle of
    the track to the value, and a beige thumb with a line across it. The slider area leaves a margin above
    and below the track for the thumb. */
class VolumeSlider_LAF : public Rotary_LAF_interface, public RoundedCornersRect
{
public:
    VolumeSlider_LAF();

    /** Scales the thumb and the track margins at once; the thumb's corners and line follow at the next
        preparation of the shapes. */
    void rescaleComponent (const float& scale) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;

    /** The thumb: its size follows the scale, its position the value at each paint. */
    juce::Rectangle<float> thumbArea;
    float thumbOuterWidth;
    float thumbOuterHeight;
    /** Margin above and below the track. */
    float trackInset;
    juce::Colour primaryColour;
    juce::Colour secondaryColour;

protected:
    bool buildShapes (juce::Rectangle<int> area, float startAngle, float endAngle) override;

private:
    float trackCentreX = 0.0f;
    float barWidth = 0.0f;
    float lineThickness = 0.0f;
    juce::Path trackOutline;
    juce::Path thumbOutline;
};
