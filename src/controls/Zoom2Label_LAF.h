#pragma once

#include "controls/RoundedCornersRect.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Look of the zoom drag button: a stroked magnifier, replaced by up and down arrows and the button's text
    while the pointer is over it. It never draws a background. */
class Zoom2Label_LAF : public juce::LookAndFeel_V4, public RoundedCornersRect
{
public:
    Zoom2Label_LAF();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    /** Takes the button's size and the editor scale and builds the magnifier and the arrows. A size or scale
        that is not finite and positive draws nothing. */
    void setLookBounds (float w, float h, float const& scale);

    juce::Path hoverPath;
    juce::Path iconPath;
    float iconThickness = 1.0f;
    juce::Rectangle<float> bodyRect;
    juce::Rectangle<float> textRect;
    /** Icon, arrow and text colour; the editor sets it for the processor's on/off state. Transparent until then. */
    juce::Colour iconColour{ 0x00000000 };
    juce::Font textFont;
};
