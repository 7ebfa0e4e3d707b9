#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <initializer_list>

/** True when every layout value is a finite number. A value that is not would truncate to an undefined
    integer when it becomes component bounds. */
inline bool isFiniteLayout (std::initializer_list<float> values)
{
    for (auto v : values)
        if (!std::isfinite (v))
            return false;
    return true;
}

/** True when a size and its scale can be drawn: every value finite and above zero. Paths built from a zero
    or non-finite size can stall the framework's stroke routines, so looks skip drawing otherwise. */
inline bool isDrawableSize (float width, float height, float scale)
{
    return isFiniteLayout ({ width, height, scale }) && width > 0.0f && height > 0.0f && scale > 0.0f;
}

/** Layout values made into integer component bounds, each truncated toward zero. Converting a float that is
    not finite or lies beyond the int range is undefined, so such a value becomes 0 and the rest are limited to
    a range no real layout comes near. */
inline juce::Rectangle<int> truncatedBounds (float x, float y, float w, float h)
{
    constexpr float largestCoordinate = 1.0e6f; // pixels
    const auto truncated = [] (float v)
    { return std::isfinite (v) ? static_cast<int> (juce::jlimit (-largestCoordinate, largestCoordinate, v)) : 0; };
    return { truncated (x), truncated (y), truncated (w), truncated (h) };
}

/** A polyline through design points given at scale 1 relative to `origin`, each multiplied by `scale`;
    closed when asked. `points` is any non-empty sequence of `juce::Point<float>`. */
template <typename Points>
juce::Path scaledPolyline (const Points& points, juce::Point<float> origin, float scale, bool closed)
{
    juce::Path path;
    auto point = std::begin (points);
    path.startNewSubPath (origin + *point * scale);
    for (++point; point != std::end (points); ++point)
        path.lineTo (origin + *point * scale);
    if (closed)
        path.closeSubPath();
    return path;
}
