/*
 * Creates the hold switch with its padlock look and places it through the base class's framed
 * placement.
 */
#include "controls/SwitchHold.h"

#include "controls/SwitchHold_LAF.h"

SwitchHold::SwitchHold() : LikeSwitchSlider (std::make_unique<SwitchHold_LAF>()) {}

void SwitchHold::setSwitchBounds (float const& x, float const& y, float const& w, float const& h,
                                  PluginSize const& size)
{
    placeFramedSwitch (x, y, w, h, size);
}
