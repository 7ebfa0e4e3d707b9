#include "editor/SideGR_Ruler.h"

#include "controls/ControlGeometry.h"
#include "editor/DisplayScale.h"
#include "shared/ZanFont.h"

namespace
{
// Design values at scale 1.
constexpr float designScaleHeight = 275.0f;
constexpr float designLabelSize = 20.0f;
constexpr float designFontHeight = 10.0f;
constexpr float designTickStart = 25.0f;
constexpr float designTickEnd = 28.0f;
} // namespace

SideGR_Ruler::SideGR_Ruler (std::atomic<float>& zoom, std::atomic<float>& offset, std::atomic<float>& labelStep)
    : graphZoom (&zoom), zoomOffset (&offset), graphLabelStep (&labelStep)
{
    setComponentID ("sideGrRuler");
}

void SideGR_Ruler::resized()
{
    scaleHeight = designScaleHeight * scale;
    labelSize = designLabelSize * scale;
    labelCentre = labelSize / 2.0f;
    scaleLength.store (scaleHeight);
}

void SideGR_Ruler::setRulerBounds (float x, float y, float w, float h, float s)
{
    if (!isFiniteLayout ({ x, y, w, h, s }))
        return;

    scale = s;
    setBounds (truncatedBounds (x, y, w, h));
    // A new scale at an unchanged size gets no resized() from the framework.
    resized();
    repaint();
}

void SideGR_Ruler::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    g.setFont (zanFontPlain().withHeight (designFontHeight * scale));

    const float z = graphZoom->load();
    const float offset = zoomOffset->load();
    const float length = scaleLength.load();
    const auto box = static_cast<int> (labelSize);

    forEachScaleValue (z, offset, graphLabelStep->load(),
                       [&] (float v)
                       {
                           // The fraction of the range first: for the top value it is exactly -1, so that
                           // value lands on the top edge instead of a rounding error above it, where it
                           // would be skipped.
                           const float y = length * ((v - z) / z) + scaleHeight;
                           if (y < 0.0f)
                               return;
                           g.drawText (juce::String (scaleLabelNumber (v, offset)), 0, static_cast<int> (y), box, box,
                                       juce::Justification::right, true);
                           g.drawLine (designTickStart * scale, y + labelCentre, designTickEnd * scale, y + labelCentre,
                                       scale);
                       });
}
