#pragma once

#include "controls/SwitchSlider_LAF.h"

/** The hold switch's look: track, fill and thumb with a padlock on it. */
class SwitchHold_LAF : public SwitchSlider_LAF
{
public:
    SwitchHold_LAF();

    void setSwitchLAFbounds (float const& x, float const& y, float const& w, float const& h,
                             PluginSize const& size) override;

    /** The padlock's body, around the thumb's centre; `iconPath` is its shackle. */
    juce::Rectangle<float> lockBody;
};
