#pragma once

#include "controls/RoundedCornersRect.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Look of the zoom value tab: a filled tab, rounded on its left, with the label's text centred in dark grey.
    The label's own colours, border and font are not used. */
class ZoomLabel_LAF : public juce::LookAndFeel_V4, public RoundedCornersRect
{
public:
    ZoomLabel_LAF();

    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    /** Takes the label's size and the editor scale: the tab fills the label, its left corners are rounded by
        2 × scale and the font is scaled. A size or scale that is not finite and positive draws nothing. */
    void setTabBounds (float w, float h, float const& scale);

    juce::Rectangle<float> tabRect;
    /** Tab colour; the editor sets it for the processor's on/off state. Transparent until then. */
    juce::Colour tabColour{ 0x00000000 };
    juce::Font tabFont;

private:
    juce::Path tabPath;
};
