#pragma once

#include "controls/RoundedCornersRect.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset browser's previous or next button: a grey tab, rounded on its outer side, with a small triangle
    pointing left or right. The button's name chooses the direction. */
class PresetNAV_Button : public juce::Button, public RoundedCornersRect
{
public:
    /** Names that give the two directions; any other name draws a plain tab. */
    static constexpr const char* previousPresetName = "Previous preset";
    static constexpr const char* nextPresetName = "Next preset";

    explicit PresetNAV_Button (const juce::String& name);

    /** Places the button and prepares its tab and triangle for the editor scale. Bounds that are empty or a
        scale that is not finite and positive draw nothing. */
    void setNavBounds (juce::Rectangle<int> bounds, float const& scale);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void resized() override;

    /** The editor scale; the outer corners are rounded by 2 × `navScale`. */
    float navScale = 1.0f;
    /** 1 = previous (points left), 2 = next (points right), 0 = neither. */
    int navDirection = 0;

private:
    void prepareShapes();

    juce::Path tabPath;
    juce::Path trianglePath;
};
