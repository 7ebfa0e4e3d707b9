/*
 * Creates the look-ahead switch with the shared switch look and places it through placeSwitch,
 * passing the width twice.
 */
#include "controls/SwitchLookAH.h"

#include "controls/LikeSwitchSlider_LAF.h"

SwitchLookAH::SwitchLookAH() : LikeSwitchSlider (std::make_unique<LikeSwitchSlider_LAF>()) {}

void SwitchLookAH::setSwitchBounds (float const& x, float const& y, float const& w, float const& h,
                                    PluginSize const& size)
{
    placeSwitch (x, y, w, w, h, size);
}
