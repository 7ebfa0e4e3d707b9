#pragma once

#include "editor/DisplayRig.h"
#include "support/FreshHome.h"

#include <memory>

/** A processor of its own in a fresh HOME, for displays laid out on it. */
class DisplayTest : public FreshHome
{
protected:
    void SetUp() override
    {
        FreshHome::SetUp();
        processor = std::make_unique<ZanOrvoAudioProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        FreshHome::TearDown();
    }

    /** A display laid out for a window `height` pixels high, on the processor's current zoom. */
    std::unique_ptr<DisplayRig> makeRig (float height, int channels = 2)
    {
        auto rig = std::make_unique<DisplayRig> (*processor);
        rig->layOut (height, channels);
        return rig;
    }

    std::unique_ptr<ZanOrvoAudioProcessor> processor;
};
