#include "controls/MasterSlider_LAF.h"

#include "controls/KnobFrame.h"
#include "shared/ZanPalette.h"

namespace
{
constexpr float bodyMargin = 2.0f;         // pixels at scale 1: the body's diameter is the smaller side less this
constexpr float dotDiameterShare = 0.25f;  // indicator dot, of the body's diameter
constexpr float dotOuterEdgeShare = 0.48f; // from the centre to the dot's outer edge, of the diameter
constexpr float barThicknessShare = 1.0f / 9.0f;
} // namespace

bool MasterSlider_LAF::buildShapes (juce::Rectangle<int> area, float, float)
{
    const KnobFrame frame (area, bodyMargin * drawScale);
    if (!scaleIsDrawable() || !frame.isDrawable())
        return false;

    centreX = frame.centreX;
    centreY = frame.centreY;
    const auto d = frame.diameter;
    body = frame.centredSquare (d);

    // Dot and bar form one shape around the origin, pointing up; paint turns it to the value.
    indicator.clear();
    indicator.addEllipse (-0.5f * dotDiameterShare * d, -dotOuterEdgeShare * d, dotDiameterShare * d,
                          dotDiameterShare * d);
    indicator.addRectangle (-frame.radius(), -0.5f * barThicknessShare * d, d, barThicknessShare * d);
    return true;
}

void MasterSlider_LAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float startAngle, float endAngle, juce::Slider&)
{
    if (!prepareFor ({ x, y, width, height }, startAngle, endAngle))
        return;

    g.setColour (INACTIVE_BUTTON);
    g.fillEllipse (body);

    g.setColour (_ZAN_BACKGROUND);
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    g.fillPath (indicator, juce::AffineTransform::rotation (angle).translated (centreX, centreY));
}
