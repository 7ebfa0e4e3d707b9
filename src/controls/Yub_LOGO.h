#pragma once

#include "shared/ZanPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The edition's mark: a plate with two dark outlines and one orange outline, rebuilt from design coordinates
    at every layout. The editor greys the plate and fades the orange while processing is switched off. */
class Yub_LOGO : public juce::Component
{
public:
    Yub_LOGO();

    /** Places the logo (each value truncated toward zero) and rebuilds its plate and outlines for the editor
        scale. Values that are not finite, or a scale that is not positive, leave it empty. */
    void setLogoBounds (float x, float y, float w, float h, float const& scale);

    void paint (juce::Graphics& g) override;

    juce::Rectangle<float> plateRect;
    juce::Path darkPath1;
    juce::Path darkPath2;
    juce::Path accentPath;
    /** Opacity of the orange outline, 0 to 1. */
    float accentAlpha = 1.0f;
    juce::Colour plateColour = ZAN_BEIGE;

private:
    /** The orange outline as designed, before it is fitted to its box. */
    juce::Path accentArtwork;
};
