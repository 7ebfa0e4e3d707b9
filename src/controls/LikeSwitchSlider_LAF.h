#pragma once

#include "controls/SwitchSlider_LAF.h"

/** The look-ahead switch's look: track, fill and a thumb half the track wide; no icon. */
class LikeSwitchSlider_LAF : public SwitchSlider_LAF
{
public:
    LikeSwitchSlider_LAF();

    void setSwitchLAFbounds (float const& x, float const& y, float const& w, float const& h,
                             PluginSize const& size) override;
};
