#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** Base of the knob and fader looks. The control hands it the editor scale at layout; the look applies it
    when it next prepares its shapes: at layout or, when none were prepared for the area being painted, at
    paint. Painting then only fills what was prepared. */
class Rotary_LAF_interface : public juce::LookAndFeel_V4
{
public:
    /** Stores a new scale that the next preparation of the shapes applies. */
    virtual void rescaleComponent (const float& scale);

    /** Builds the shapes for the slider's current size and rotary angles. */
    void prepareLayout (juce::Slider& slider);

    std::atomic<bool> rescalePending{ true };
    float newScale = 1.0f;
    float drawScale = 1.0f;

protected:
    /** Prepares the shapes for an area and rotary angles unless they were prepared for them at the current
        scale. False when there is nothing to draw. */
    bool prepareFor (juce::Rectangle<int> area, float startAngle, float endAngle);

    /** Builds the shapes at `drawScale`; false when the area or the scale leaves nothing to draw. */
    virtual bool buildShapes (juce::Rectangle<int> area, float startAngle, float endAngle) = 0;

    /** A scale the shapes can be built with: finite and positive. */
    bool scaleIsDrawable() const;

private:
    bool prepared = false;
    juce::Rectangle<int> preparedArea;
    float preparedStartAngle = 0.0f;
    float preparedEndAngle = 0.0f;
};
