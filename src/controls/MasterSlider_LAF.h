#pragma once

#include "controls/Rotary_LAF_interface.h"

/** The look of the master knob: a grey body with a dark indicator dot and a dark bar across it that turn
    with the value. Its colours are fixed: it looks the same whether processing is on or off. */
class MasterSlider_LAF : public Rotary_LAF_interface
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle,
                           float endAngle, juce::Slider& slider) override;

protected:
    bool buildShapes (juce::Rectangle<int> area, float startAngle, float endAngle) override;

private:
    float centreX = 0.0f;
    float centreY = 0.0f;
    juce::Rectangle<float> body;
    juce::Path indicator;
};
