#pragma once

#include "controls/KnobWithLook.h"
#include "controls/MasterSlider_LAF.h"

/** The master gain knob. */
class MasterSlider : public KnobWithLook<MasterSlider_LAF>
{
};
