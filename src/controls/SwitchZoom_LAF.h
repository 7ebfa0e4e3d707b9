#pragma once

#include "controls/SwitchSlider_LAF.h"

/** The zoom switch's look: track and a narrow thumb with a magnifier on it, no fill; square on the left,
    rounded on the right, where it joins the zoom tab. */
class SwitchZoom_LAF : public SwitchSlider_LAF
{
public:
    SwitchZoom_LAF();

    void setSwitchLAFbounds (float const& x, float const& y, float const& w, float const& h,
                             PluginSize const& size) override;
};
