#pragma once

#include "editor/DisplayRig.h"
#include "support/ProcessorInFreshHome.h"

#include <memory>

/** A processor of its own in a fresh HOME, for displays laid out on it. */
class DisplayTest : public ProcessorInFreshHome
{
protected:
    /** A display laid out for a window `height` pixels high, on the processor's current zoom. */
    std::unique_ptr<DisplayRig> makeRig (float height, int channels = 2)
    {
        auto rig = std::make_unique<DisplayRig> (*processor);
        rig->layOut (height, channels);
        return rig;
    }
};
