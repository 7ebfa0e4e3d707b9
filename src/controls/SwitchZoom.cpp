/*
 * Creates the zoom switch with its magnifier look and places it through the base class's framed
 * placement.
 */
#include "controls/SwitchZoom.h"

#include "controls/SwitchZoom_LAF.h"

SwitchZoom::SwitchZoom() : LikeSwitchSlider (std::make_unique<SwitchZoom_LAF>()) {}

void SwitchZoom::setSwitchBounds (float const& x, float const& y, float const& w, float const& h,
                                  PluginSize const& size)
{
    placeFramedSwitch (x, y, w, h, size);
}
