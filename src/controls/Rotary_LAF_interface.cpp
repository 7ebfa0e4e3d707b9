/*
 * Holds a pending scale and remembers the area and angles the shapes were last prepared for. The
 * shapes are rebuilt only when a rescale is pending or the layout has changed.
 */
#include "controls/Rotary_LAF_interface.h"

#include <cmath>

void Rotary_LAF_interface::rescaleComponent (const float& scale)
{
    newScale = scale;
    rescalePending.store (true);
}

void Rotary_LAF_interface::prepareLayout (juce::Slider& slider)
{
    const auto rotary = slider.getRotaryParameters();
    prepareFor (getSliderLayout (slider).sliderBounds, rotary.startAngleRadians, rotary.endAngleRadians);
}

bool Rotary_LAF_interface::prepareFor (juce::Rectangle<int> area, float startAngle, float endAngle)
{
    const bool sameLayout = area == preparedArea && startAngle == preparedStartAngle && endAngle == preparedEndAngle;
    // The exchange consumes the pending flag, so one rescale causes only one rebuild, even when
    // the layout is unchanged.
    const bool rescaled = rescalePending.exchange (false);
    if (rescaled)
        drawScale = newScale;

    if (rescaled || !sameLayout)
    {
        preparedArea = area;
        preparedStartAngle = startAngle;
        preparedEndAngle = endAngle;
        prepared = buildShapes (area, startAngle, endAngle);
    }
    // When nothing changed, returns the result of the last build.
    return prepared;
}

bool Rotary_LAF_interface::scaleIsDrawable() const
{
    return std::isfinite (drawScale) && drawScale > 0.0f;
}
