#pragma once

#include "controls/LikeSwitchSlider.h"

/** The hold (lock time) switch, bound to the hold parameter. */
class SwitchHold : public LikeSwitchSlider
{
public:
    SwitchHold();

    void setSwitchBounds (float const& x, float const& y, float const& w, float const& h,
                          PluginSize const& size) override;
};
