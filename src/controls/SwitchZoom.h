#pragma once

#include "controls/LikeSwitchSlider.h"

/** The level display's zoom switch (lowest dB shown); no parameter. */
class SwitchZoom : public LikeSwitchSlider
{
public:
    SwitchZoom();

    void setSwitchBounds (float const& x, float const& y, float const& w, float const& h,
                          PluginSize const& size) override;
};
