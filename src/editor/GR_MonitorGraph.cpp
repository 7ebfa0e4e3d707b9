#include "editor/GR_MonitorGraph.h"

#include "shared/ZanConstants.h"

#include <algorithm>
#include <cmath>

namespace
{
/** What the tick leaves in the source: above any gain the audio thread stores, so its next value wins. */
constexpr float gainReset = 1.001f;
constexpr float unityGain = 1.0f;
constexpr float tenthsPerDb = 10.0f; // readings are rounded to 0.1 dB
} // namespace

GR_MonitorGraph::GR_MonitorGraph (std::atomic<float>& sourceValue, std::atomic<float>& zoom, std::atomic<float>& offset,
                                  std::atomic<float>& peak)
    : source (&sourceValue), graphZoom (&zoom), zoomOffset (&offset), peakValue (&peak)
{
}

float GR_MonitorGraph::roundedDb (float x)
{
    const float floored = x < _BIT_DEPTH ? _BIT_DEPTH : x;
    // Adding 0 turns a rounded -0 into 0, which reads "0.0" rather than "-0.0".
    return std::round (decibelsPerDecade * std::log10 (floored) * tenthsPerDb) / tenthsPerDb + 0.0f;
}

float GR_MonitorGraph::position (float x) const
{
    const float z = graphZoom->load();
    const float offsetShare = zoomOffset->load() / z;
    const float p = x > 0.0f ? (z - decibelsPerDecade * std::log10 (x)) / z + offsetShare : offsetShare;
    return juce::jlimit (0.0f, 1.0f, p);
}

int GR_MonitorGraph::snappedY (float y) const
{
    const float step = pixelStep.load();
    return static_cast<int> (step * std::round (y / step));
}

int GR_MonitorGraph::endFor (float value) const
{
    const int bottom = static_cast<int> (barBottom);
    return std::min (snappedY (barOrigin + barLength - position (value) * barLength), bottom);
}

void GR_MonitorGraph::updateMonitor()
{
    // The reading and the reset are one exchange: a gain the audio thread stores after it stays for the next
    // tick instead of being overwritten by the reset.
    const float x = source->exchange (gainReset);
    if (!(x < held)) // no reading since the last tick, or none deeper
        return;

    held = x;
    levelDb = roundedDb (x);
    if (levelDb < peakValue->load())
    {
        peakValue->store (levelDb);
        peakChanged = true;
    }

    show (held);
    held = gainReset;
}

void GR_MonitorGraph::show (float value)
{
    shownValue = value;
    endY = endFor (value);
    setEnd (barX, static_cast<float> (endY));
}

void GR_MonitorGraph::replot()
{
    show (shownValue);
}

void GR_MonitorGraph::setMonitorBounds (float const& x, float const&, float const& width, float const& height,
                                        float const& margin)
{
    placeBar (x, width, height, margin, false, unityGain);
}

void GR_MonitorGraph::placeBar (float x, float width, float height, float margin, bool fromBottom, float restValue)
{
    barLength = height - 2.0f * margin;
    barBottom = height - margin;
    barX = x + margin + (width - 2.0f * margin) * 0.5f;
    barOrigin = fromBottom ? barBottom : margin;

    trackStart = { barX, barOrigin };
    trackEnd = { barX, fromBottom ? margin : barBottom };
    held = restValue;
    shownValue = restValue;
    endY = snappedY (barOrigin);
    setStart (trackStart);
    setEnd (trackStart);
    source->store (restValue);
}
