/*
 * Sets up the ratio knob's ring with its red-end and beige-start fractions of the sweep.
 */
#include "controls/RatioSlider_LAF.h"

namespace
{
constexpr float positiveRatiosEnd = 10.0f / 13.0f;
constexpr float negativeRatiosStart = 50.0f / 59.0f;
} // namespace

RatioSlider_LAF::RatioSlider_LAF() : DashedRingKnob_LAF (positiveRatiosEnd, negativeRatiosStart) {}
