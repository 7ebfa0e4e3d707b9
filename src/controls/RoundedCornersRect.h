#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

/** Whether a rounded outline is stroked or filled. */
enum DRAW_OR_FILL : std::uint32_t
{
    DRAW = 0,
    FILL = 1
};

/** Builds the outline of a rectangle whose four corners have their own radii (top-left, top-right,
    bottom-right, bottom-left). Corners are polylines in steps of 0.05 radian; a radius of 0 or less gives a
    sharp corner. Radii are not clamped to the rectangle. */
void addRoundedCornersOutline (juce::Path& path, juce::Rectangle<float> area, const std::array<float, 4>& radii);

/** Mix-in for looks that fill a rounded shape at once. */
class RoundedCornersRect
{
public:
    /** Fills the outline of `area` with the context's current colour. Every mode fills. */
    void drawRoundedRectangle (DRAW_OR_FILL mode, juce::Graphics& g, juce::Rectangle<float> area);

    std::array<float, 4> cornerRadii{ 2.0f, 2.0f, 2.0f, 2.0f };

private:
    juce::Path outline;
};

/** A rounded outline prepared when its bounds change and only filled or stroked at paint time. */
class NewRoundedCornersRect
{
public:
    /** Rebuilds `path` from `bounds`, `cornerRadii`, `drawOrFill` and `lineThickness`. In DRAW mode the outline
        is inset by half the thickness, so the stroke stays inside `bounds`. */
    void prepareRoundRectPath();

    /** Fills or strokes the prepared path, as `drawOrFill` says. */
    void paint (juce::Graphics& g) const;

    juce::Rectangle<int> pixelBounds;
    juce::Path path;
    DRAW_OR_FILL drawOrFill = DRAW;
    float lineThickness = 1.0f;
    std::array<float, 4> cornerRadii{ 2.0f, 2.0f, 2.0f, 2.0f };
    juce::Rectangle<float> bounds;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
};
