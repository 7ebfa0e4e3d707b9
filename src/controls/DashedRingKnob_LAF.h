#pragma once

#include "controls/Rotary_LAF_interface.h"

#include <array>

/** A red knob with a beige inner disc and pointer inside a dashed ring. The ring may be split: its first
    part in the primary colour, a gap, and a second part in the secondary colour ending in a secondary end
    dot. The editor recolours the knob through `primaryColour` and `secondaryColour`. */
class DashedRingKnob_LAF : public Rotary_LAF_interface
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle,
                           float endAngle, juce::Slider& slider) override;

    juce::Colour primaryColour;
    juce::Colour secondaryColour;
    juce::Path arcPath;
    juce::Path arcPath2;
    juce::Path dashedPath;
    juce::Path dashedPath2;
    juce::PathStrokeType dashStroke{ 1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    juce::PathStrokeType dashStroke2{ 1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    std::array<float, 2> dashLengths{ 1.0f, 2.5f };

protected:
    /** `firstPartEnd` and `secondPartStart` are fractions of the sweep; a second part starting at 1 is
        empty and the end dot then takes the primary colour. */
    DashedRingKnob_LAF (float firstPartEnd, float secondPartStart);

    bool buildShapes (juce::Rectangle<int> area, float startAngle, float endAngle) override;

private:
    float firstPartEnd;
    float secondPartStart;

    float centreX = 0.0f;
    float centreY = 0.0f;
    juce::Path firstRingOutline;
    juce::Path secondRingOutline;
    juce::Rectangle<float> startDot;
    juce::Rectangle<float> endDot;
    juce::Rectangle<float> body;
    juce::Rectangle<float> innerDisc;
    juce::Path pointer;
};
