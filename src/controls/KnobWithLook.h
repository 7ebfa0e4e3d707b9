#pragma once

#include "controls/KnobSlider.h"

/** A knob that owns its look: attached at construction, detached first at destruction, so the framework
    never holds a look that is being destroyed. */
template <typename Look> class KnobWithLook : public KnobSlider
{
public:
    KnobWithLook() { setLookAndFeel (&knobLook); }
    ~KnobWithLook() override { setLookAndFeel (nullptr); }

    Look knobLook;

protected:
    Rotary_LAF_interface& knobLookAndFeel() override { return knobLook; }
};
