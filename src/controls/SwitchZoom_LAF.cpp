/*
 * Lays out the zoom switch. It has a framed thumb one fifth of the width, only its right corners
 * rounded, and no fill. The magnifier icon is made entirely of stroked lines.
 */
#include "controls/SwitchZoom_LAF.h"

namespace
{
constexpr float thumbShare = 0.2f; // of the width handed to the look
// Magnifier, in design pixels from the thumb's centre.
constexpr float lensTop = -4.0f;
constexpr float lensSize = 6.0f;
constexpr float handleStartX = -5.0f;
constexpr float handleStartY = 5.0f;
constexpr float handleEndX = 1.0f;
constexpr float handleEndY = 0.35f;
} // namespace

SwitchZoom_LAF::SwitchZoom_LAF() : SwitchSlider_LAF (false, false) {}

void SwitchZoom_LAF::setSwitchLAFbounds (float const&, float const&, float const& w, float const& h, PluginSize const&)
{
    layoutShapes (thumbShare, w, h, true, false);

    const auto s = lookScale;
    iconPath.clear();
    // At scale 1 the lens spans 0 to 6 across and -4 to 2 down. The handle runs from its lower
    // left to a point just inside the lens.
    iconPath.addEllipse (0.0f, lensTop * s, lensSize * s, lensSize * s);
    iconPath.startNewSubPath (handleStartX * s, handleStartY * s);
    iconPath.lineTo (handleEndX * s, handleEndY * s);
    // An empty solid path is passed because the magnifier has no filled part.
    prepareIcon ({});
}
