#pragma once

#include "controls/KnobWithLook.h"
#include "controls/RatioSlider_LAF.h"
#include "controls/SliderValueLabel.h"

/** The ratio knob. Beside it `ratioLabel` shows the infinity sign; a press on it sets the ratio's infinity
    position. The editor enables the detent at that position. */
class RatioSlider : public KnobWithLook<RatioSlider_LAF>
{
public:
    RatioSlider();

    /** Places the knob, then the infinity label at its right-hand side. */
    void setSliderBounds (const float& x, const float& y, const float& width, const float& height,
                          const PluginSize& size) override;

    SliderValueLabel ratioLabel;
};
