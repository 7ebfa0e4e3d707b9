/*
 * Sets up the plain knob look with both ring fractions at the full sweep.
 */
#include "controls/RotarySlider_LAF.h"

RotarySlider_LAF::RotarySlider_LAF() : DashedRingKnob_LAF (1.0f, 1.0f) {}
