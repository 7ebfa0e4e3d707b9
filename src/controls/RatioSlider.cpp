#include "controls/RatioSlider.h"

#include "controls/ControlGeometry.h"
#include "shared/ZanConstants.h"
#include "shared/ZanFont.h"
#include "shared/ZanPalette.h"

namespace
{
// Design sizes at scale 1, in pixels.
constexpr float labelFontHeight = 15.0f;
constexpr float labelHeight = 15.0f;
constexpr float labelInsetFromRight = 11.0f; // the label starts this far left of the knob's right edge
constexpr float labelRaise = 9.0f;           // above the level of the knob's half width

/** The label's design width for a scale: wider at small scales. */
float labelDesignWidth (float scale)
{
    struct Step
    {
        float scaleBelow, width;
    };
    constexpr Step steps[] = {
        { 0.57f, 28.0f }, { 0.64f, 25.0f }, { 0.76f, 22.0f }, { 0.8f, 21.0f }, { 0.885f, 20.0f }
    };
    for (const auto& step : steps)
        if (scale < step.scaleBelow)
            return step.width;
    return 19.0f;
}
} // namespace

RatioSlider::RatioSlider()
{
    ratioLabel.setComponentID ("ratioLabel");

    ratioLabel.setText (juce_infSymbol, juce::dontSendNotification);
    ratioLabel.setColour (juce::Label::textColourId, ZAN_RED);
    ratioLabel.setJustificationType (juce::Justification::centred);
    ratioLabel.setEditable (false, false);
    ratioLabel.ownerSlider = this;
}

void RatioSlider::setSliderBounds (const float& x, const float& y, const float& width, const float& height,
                                   const PluginSize& size)
{
    KnobSlider::setSliderBounds (x, y, width, height, size);

    const auto s = sliderScale;
    ratioLabel.setFont (zanFontPlain().withHeight (labelFontHeight * s));
    ratioLabel.setBounds (truncatedBounds (x + width - labelInsetFromRight * s, y + 0.5f * width - labelRaise * s,
                                         labelDesignWidth (s) * s, labelHeight * s));
}
