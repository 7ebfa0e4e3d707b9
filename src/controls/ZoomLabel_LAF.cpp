/*
 * `setTabBounds` builds a tab filling the label, rounded on its left corners, and scales the font.
 * `drawLabel` fills the tab in `tabColour` and centres the text in `ZAN_GREY`, drawing nothing
 * while `tabRect` is empty.
 */
#include "controls/ZoomLabel_LAF.h"

#include "controls/ControlGeometry.h"
#include "shared/ZanFont.h"
#include "shared/ZanPalette.h"

namespace
{
constexpr float tabFontHeight = 11.0f;
constexpr float tabCornerRadius = 2.0f;
} // namespace

ZoomLabel_LAF::ZoomLabel_LAF() : tabFont (zanFontPlain().withHeight (tabFontHeight)) {}

void ZoomLabel_LAF::setTabBounds (float w, float h, float const& scale)
{
    tabPath.clear();
    if (!isDrawableSize (w, h, scale))
    {
        tabRect = {};
        return;
    }

    tabRect = { 0.0f, 0.0f, w, h };
    const auto r = tabCornerRadius * scale;
    // Radii run top-left, top-right, bottom-right, bottom-left, so only the left side rounds; at
    // scale 1.5 r is 3.
    cornerRadii = { r, 0.0f, 0.0f, r };
    tabFont = zanFontPlain().withHeight (tabFontHeight * scale);
    addRoundedCornersOutline (tabPath, tabRect, cornerRadii);
}

void ZoomLabel_LAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (tabRect.isEmpty())
        return;

    g.setColour (tabColour);
    g.fillPath (tabPath);
    g.setColour (ZAN_GREY);
    g.setFont (tabFont);
    g.drawText (label.getText(), tabRect, juce::Justification::centred, true);
}
