#pragma once

#include <cmath>

/** Calls `use (v)` for each decibel value of the level display's scale: from -`offset` downward in steps of
    `step` while v is at least `zoom` + `offset` (0, -step, -2 step, ... down to the zoom value when the offset
    is 0). Nothing for a step that is not a positive finite number or a zoom or offset that is not finite, and
    never more values than any scale of the display shows, so a bad step cannot stall the message thread. */
template <typename Use> void forEachScaleValue (float zoom, float offset, float step, Use&& use)
{
    constexpr int mostScaleValues = 256; // the finest scale, 1 dB down to -60 dB, has 61
    if (!std::isfinite (zoom) || !std::isfinite (offset) || !std::isfinite (step) || !(step > 0.0f))
        return;

    const float top = -offset;
    const float bottom = zoom + offset;
    for (int i = 0; i < mostScaleValues; ++i)
    {
        const float v = top - static_cast<float> (i) * step;
        if (v < bottom)
            return;
        use (v);
    }
}

/** The text of a scale value: the whole number nearest to `offset` + `v` (halves away from zero). */
inline int scaleLabelNumber (float v, float offset)
{
    return static_cast<int> (std::round (offset + v));
}
