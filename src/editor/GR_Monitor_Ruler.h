/*
 * A meter grid ruler for the gain-reduction bars; it differs from its base only by its component
 * ID.
 */
#pragma once

#include "editor/MeterGridRuler.h"

/** Grid lines behind the gain-reduction bars. */
class GR_Monitor_Ruler : public MeterGridRuler
{
public:
    GR_Monitor_Ruler (std::atomic<float>& zoom, std::atomic<float>& offset, std::atomic<float>& labelStep)
        : MeterGridRuler (zoom, offset, labelStep)
    {
        setComponentID ("grMonitorRuler");
    }
};
