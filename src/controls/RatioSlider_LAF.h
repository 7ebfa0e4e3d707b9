#pragma once

#include "controls/DashedRingKnob_LAF.h"

/** The look of the ratio knob: the ring is red up to 10/13 of the sweep (ratios up to infinity), then
    leaves a gap where the knob's detent lies, and is beige from 50/59 of the sweep on (negative ratios). */
class RatioSlider_LAF : public DashedRingKnob_LAF
{
public:
    RatioSlider_LAF();
};
