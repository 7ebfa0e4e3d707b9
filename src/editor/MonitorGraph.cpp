#include "editor/MonitorGraph.h"

#include "shared/ZanConstants.h"

#include <cmath>

namespace
{
/** What the tick leaves in the source: below any level the audio thread stores, so its next value wins. */
constexpr float levelReset = -0.001f;
constexpr float dbToExponent = 0.05f; // decibels to powers of ten of an amplitude
constexpr float decimalBase = 10.0f;
} // namespace

int MonitorGraph::endFor (float value) const
{
    return snappedY (barBottom - position (value) * barLength);
}

void MonitorGraph::updateMonitor()
{
    // The reading and the reset are one exchange: a peak the audio thread stores after it stays for the next
    // tick instead of being overwritten by the reset.
    const float x = source->exchange (levelReset);
    if (x > held)
        held = x;

    if (held <= _BIT_DEPTH)
    {
        held = 0.0f; // the bar keeps its last end
        return;
    }

    levelDb = roundedDb (held);
    if (levelDb > peakValue->load())
    {
        peakValue->store (levelDb);
        peakChanged = true;
    }

    show (held);

    if (std::isinf (held))
        held = 1.0f;

    // Fall back by fallBack times the decibel range: u is the held level's distance below 0 dB as a share of
    // the range.
    const float z = graphZoom->load();
    const float u = (z - decibelsPerDecade * std::log10 (held)) / z;
    held = std::pow (decimalBase, (1.0f - u + fallBack.load()) * dbToExponent * z);
}

void MonitorGraph::setMonitorBounds (float const& x, float const&, float const& width, float const& height,
                                     float const& margin)
{
    placeBar (x, width, height, margin, true, 0.0f);
}
