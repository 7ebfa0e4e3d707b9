#pragma once

#include "controls/LikeSwitchSlider.h"

/** The look-ahead time switch (milliseconds); no parameter. */
class SwitchLookAH : public LikeSwitchSlider
{
public:
    SwitchLookAH();

    void setSwitchBounds (float const& x, float const& y, float const& w, float const& h,
                          PluginSize const& size) override;
};
