#pragma once

#include "controls/RoundedCornersRect.h"
#include "shared/PluginSize.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Base of the switch looks: a dark rounded track, an optional fill from the left end to the thumb, a beige
    thumb centred on the slider position and an optional icon on the thumb. The shapes are built when the
    switch is laid out; painting places the thumb and icon and fills. The editor greys a switch through
    the three colours. */
class SwitchSlider_LAF : public juce::LookAndFeel_V4, public RoundedCornersRect
{
public:
    /** The travel leaves half a thumb at each end, so the thumb never leaves the track. */
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;

    /** Lays the look out for a switch of `w` by `h` pixels, in the switch's own coordinates, with the
        editor's current scale and line width. */
    virtual void setSwitchLAFbounds (float const& x, float const& y, float const& w, float const& h,
                                     PluginSize const& size) = 0;

    juce::Colour thumbColour;
    juce::Colour iconColour;
    juce::Colour fillColour;
    float thumbWidth = 30.0f;
    float thumbHalfWidth = 15.0f;
    float trackHeight = 20.0f;
    float trackHalfHeight = 10.0f;
    /** Built around the thumb's centre; painting moves it to the slider position. */
    NewRoundedCornersRect thumbShape;
    NewRoundedCornersRect trackShape;
    /** The outline the fill takes, cut off at the slider position when painted. */
    NewRoundedCornersRect fillShape;
    /** The editor scale taken at the last layout. */
    float lookScale = 1.0f;
    /** The editor's line width taken at the last layout. */
    float lookLineWidth = 1.0f;
    /** The icon's lines, around the thumb's centre; empty for a switch without icon. */
    juce::Path iconPath;

protected:
    /** `wholePixels`: the thumb is centred on the whole-pixel half of the height, and the travel width is
        the component's width less the thumb's whole pixels; otherwise both are computed in float. `withFill`:
        whether the fill is drawn. */
    SwitchSlider_LAF (bool wholePixels, bool withFill);

    /** Takes the editor's scale and line width and prepares the track, thumb and fill of a switch laid out
        `w` by `h`: the thumb is `thumbShare` of `w` wide; a `framed` switch takes one line width off the
        thumb and the track. The shapes are rounded on both sides or, with `roundedLeft` false, on the right
        only. */
    void layoutShapes (float thumbShare, float w, float h, bool framed, bool roundedLeft);

    /** Prepares the icon from `iconPath` (stroked) and `solid` (filled), both around the thumb's centre. */
    void prepareIcon (const juce::Path& solid);

private:
    bool wholePixels;
    bool withFill;
    bool laidOut = false;
    juce::Path iconSolid;
    juce::Path iconLines;
};
