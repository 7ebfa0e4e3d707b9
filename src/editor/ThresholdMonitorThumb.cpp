/*
 * Draws the threshold as one horizontal line whose height follows the display's zoom and offset.
 * setThumbBounds stores the display height and calls updateLine, which reruns setThreshold with
 * the stored threshold. setThreshold maps decibels to a y and repaints only the strips of the old
 * and new lines.
 */
#include "editor/ThresholdMonitorThumb.h"

#include "controls/ControlGeometry.h"
#include "shared/ZanPalette.h"

namespace
{
constexpr juce::uint8 disabledAlpha = 0x66;
} // namespace

ThresholdMonitorThumb::ThresholdMonitorThumb (std::atomic<float>& zoom, std::atomic<float>& offset)
    : graphZoom (&zoom), zoomOffset (&offset)
{
    setComponentID ("thresholdThumb");
}

void ThresholdMonitorThumb::setThumbBounds (float x, float y, float w, float h)
{
    if (!isFiniteLayout ({ x, y, w, h }))
        return;

    scaleHeight = h;
    thumbTop = halfThickness;
    setBounds (truncatedBounds (x, y - halfThickness, w, h + 2.0f * halfThickness));
    updateLine();
}

void ThresholdMonitorThumb::setThreshold (float t)
{
    // Offset dB lands at thumbTop, the zoom value scaleHeight lower: zoom -30, offset 0, height
    // 300, t -15 gives y = 151.
    const auto y = (t - zoomOffset->load()) * scaleHeight / graphZoom->load() + thumbTop;
    const juce::Line<float> line (0.0f, y, static_cast<float> (getWidth()), y);
    threshold = t;
    if (line == thumbLine)
        return;

    // The old strip is queued before thumbLine changes, because lineArea reads thumbLine.
    repaint (lineArea());
    thumbLine = line;
    repaint (lineArea());
}

void ThresholdMonitorThumb::updateLine()
{
    setThreshold (threshold);
}

juce::Rectangle<int> ThresholdMonitorThumb::lineArea() const
{
    // One pixel more on each side for the anti-aliased edges.
    const auto y = thumbLine.getStartY();
    return juce::Rectangle<float> (0.0f, y - halfThickness, static_cast<float> (getWidth()), 2.0f * halfThickness)
        .getSmallestIntegerContainer()
        .expanded (0, 1);
}

void ThresholdMonitorThumb::paint (juce::Graphics& g)
{
    g.setColour (thumbEnabled ? ZAN_RED : ZAN_RED.withAlpha (disabledAlpha));
    g.drawLine (thumbLine, 2.0f * halfThickness);
}
