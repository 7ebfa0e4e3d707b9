/*
 * Builds the look-ahead switch's look, laying out its shapes from the width and height alone on
 * each bounds change.
 */
#include "controls/LikeSwitchSlider_LAF.h"

LikeSwitchSlider_LAF::LikeSwitchSlider_LAF() : SwitchSlider_LAF (true, true) {}

void LikeSwitchSlider_LAF::setSwitchLAFbounds (float const&, float const&, float const& w, float const& h,
                                               PluginSize const&)
{
    layoutShapes (0.5f, w, h, false, true);
}
