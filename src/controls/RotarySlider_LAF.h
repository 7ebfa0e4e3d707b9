#pragma once

#include "controls/DashedRingKnob_LAF.h"

/** The look of the plain knobs: one dashed ring in the primary colour from end to end. */
class RotarySlider_LAF : public DashedRingKnob_LAF
{
public:
    RotarySlider_LAF();
};
