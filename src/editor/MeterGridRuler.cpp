/*
 * Draws one horizontal line per scale value over a meter. setRulerBounds stores the scale and, as
 * the scale length, the ruler's height; paint reads the zoom, offset and label step on each call.
 */
#include "editor/MeterGridRuler.h"

#include "controls/ControlGeometry.h"
#include "editor/DisplayScale.h"
#include "shared/ZanPalette.h"

namespace
{
constexpr float designScaleHeight = 275.0f; // the zoom value's line, times the scale
} // namespace

MeterGridRuler::MeterGridRuler (std::atomic<float>& zoom, std::atomic<float>& offset, std::atomic<float>& labelStep)
    : graphZoom (&zoom), zoomOffset (&offset), graphLabelStep (&labelStep)
{
}

void MeterGridRuler::setRulerBounds (float x, float y, float w, float h, float s)
{
    if (!isFiniteLayout ({ x, y, w, h, s }))
        return;

    scale = s;
    scaleLength.store (h);
    setBounds (truncatedBounds (x, y, w, h));
    repaint();
}

void MeterGridRuler::paint (juce::Graphics& g)
{
    g.setColour (LINES_COLOUR);

    const float z = graphZoom->load();
    const float length = scaleLength.load();
    const float bottom = designScaleHeight * scale;
    const auto width = static_cast<float> (getWidth());

    forEachScaleValue (z, zoomOffset->load(), graphLabelStep->load(),
                       [&] (float v)
                       {
                           // The zoom value's line sits at the design bottom, and 0 dB lies one
                           // length above it: at scale 1 with length 273, that is y 275 and y 2.
                           // Lines are one scale thick.
                           const float y = length * (v - z) / z + bottom;
                           g.drawLine (0.0f, y, width, y, scale);
                       });
}
