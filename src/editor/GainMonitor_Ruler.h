#pragma once

#include "editor/MeterGridRuler.h"

/** Grid lines behind the input and output level bars. */
class GainMonitor_Ruler : public MeterGridRuler
{
public:
    GainMonitor_Ruler (std::atomic<float>& zoom, std::atomic<float>& offset, std::atomic<float>& labelStep)
        : MeterGridRuler (zoom, offset, labelStep)
    {
        setComponentID ("gainMonitorRuler");
    }
};
