#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

/** Where a knob sits in its drawing area: the centre and the body's diameter (the smaller side less a
    margin). Angles run clockwise from straight up. */
struct KnobFrame
{
    KnobFrame (juce::Rectangle<int> area, float margin)
        : centreX ((float)(area.getX() + area.getWidth() / 2)), centreY ((float)(area.getY() + area.getHeight() / 2)),
          diameter ((float)std::min (area.getWidth(), area.getHeight()) - margin)
    {
    }

    /** False when the area leaves no room for a body. */
    bool isDrawable() const { return diameter > 0.0f; }

    float radius() const { return diameter * 0.5f; }

    juce::Point<float> pointAt (float angle, float r) const
    {
        return { centreX + r * std::sin (angle), centreY - r * std::cos (angle) };
    }

    /** A square of side `size` centred on the knob's centre. */
    juce::Rectangle<float> centredSquare (float size) const
    {
        return { centreX - size * 0.5f, centreY - size * 0.5f, size, size };
    }

    float centreX;
    float centreY;
    float diameter;
};
