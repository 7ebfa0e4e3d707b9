/*
 * Draws the column of decibel numbers. setWindowBounds stores the sizes scaled for the editor
 * scale, and each paint reads the zoom, offset and label step afresh, drawing one centred number
 * per scale value that fits the column. hitTest always refuses the mouse.
 */
#include "editor/GraphWindow.h"

#include "controls/ControlGeometry.h"
#include "editor/DisplayScale.h"
#include "shared/ZanFont.h"

#include <cmath>

namespace
{
// Design values at scale 1.
constexpr float designAreaHeight = 295.0f;
constexpr float designScaleHeight = 275.0f;
constexpr float designLabelSize = 20.0f;
constexpr float designFontHeight = 10.0f;
// Labels may reach this far (times the scale) below the area less half a label.
constexpr float designBottomAllowance = 2.0f;
} // namespace

GraphWindow::GraphWindow (std::atomic<float>& zoom, std::atomic<float>& labelStep, std::atomic<float>& offset)
    : graphZoom (&zoom), graphLabelStep (&labelStep), zoomOffset (&offset)
{
    setComponentID ("graphWindow");
}

bool GraphWindow::hitTest (int, int)
{
    return false;
}

void GraphWindow::setWindowBounds (float x, float y, float w, float h, float s)
{
    if (!isFiniteLayout ({ x, y, w, h, s }))
        return;

    areaHeight = designAreaHeight * s;
    scale = s;
    scaleHeight = designScaleHeight * s;
    labelSize = designLabelSize * s;
    setBounds (truncatedBounds (x, y, w, h));
    repaint();
}

void GraphWindow::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    g.setFont (zanFontPlain().withHeight (designFontHeight * scale));

    // Number boxes sit at the right edge of the window.
    const auto x = static_cast<int> (static_cast<float> (getWidth()) - labelSize);
    const auto box = static_cast<int> (labelSize);
    const float z = graphZoom->load();
    const float offset = zoomOffset->load();
    // At scale 1: 295 − 10 + 2 = 287.
    const float lowestTop = areaHeight - labelSize / 2.0f + designBottomAllowance * scale;

    forEachScaleValue (z, offset, graphLabelStep->load(),
                       [&] (float v)
                       {
                           // Maps 0 dB to half a label and the zoom value to scaleHeight plus half
                           // a label: at scale 1, 10 and 285, rounded up to whole pixels.
                           const float y = std::ceil (scaleHeight + labelSize / 2.0f + (v - z) * scaleHeight / z);
                           // The zoom value's number at 285 stays below 287 at scale 1, so it is
                           // still drawn.
                           if (y >= labelSize / 2.0f && y < lowestTop)
                               g.drawText (juce::String (scaleLabelNumber (v, offset)), x, static_cast<int> (y), box,
                                           box, juce::Justification::centred, true);
                       });
}
