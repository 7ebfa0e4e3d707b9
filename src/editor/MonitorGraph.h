#pragma once

#include "editor/GR_MonitorGraph.h"

/** One level bar: a line rising from the bottom of the meter component to the highest level the processor
    stored since the last tick, or to a held level that falls back tick by tick. */
class MonitorGraph : public GR_MonitorGraph
{
public:
    using GR_MonitorGraph::GR_MonitorGraph;

    void updateMonitor() override;
    void setMonitorBounds (float const& x, float const& y, float const& width, float const& height,
                           float const& margin) override;

    /** Share of the display's decibel range by which a held level falls per tick. */
    std::atomic<float> fallBack{ 0.025f };

protected:
    int endFor (float value) const override;
};
