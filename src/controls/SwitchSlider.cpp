/*
 * Sets up a horizontal slider drawn as a switch. The slider owns its look and routes the generic
 * slider placement to each subclass's setSwitchBounds.
 */
#include "controls/SwitchSlider.h"

SwitchSlider::SwitchSlider (std::unique_ptr<SwitchSlider_LAF> look) : switchLook (std::move (look))
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setLookAndFeel (switchLook.get());
    setVelocityBasedMode (false);
}

SwitchSlider::~SwitchSlider()
{
    // The slider holds only a raw pointer to the look. Clearing it here, before the switchLook
    // member is destroyed, keeps the slider from referring to a freed look.
    setLookAndFeel (nullptr);
}

void SwitchSlider::valueChanged()
{
    if (labelFollowsValue)
        refreshValueLabel();
}

void SwitchSlider::setSliderBounds (const float& x, const float& y, const float& width, const float& height,
                                    const PluginSize& size)
{
    setSwitchBounds (x, y, width, height, size);
}
