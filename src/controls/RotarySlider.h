#pragma once

#include "controls/KnobWithLook.h"
#include "controls/RotarySlider_LAF.h"

/** A knob of the compressor section (threshold, knee, attack, release, side-chain filter, style, mix). */
class RotarySlider : public KnobWithLook<RotarySlider_LAF>
{
};
