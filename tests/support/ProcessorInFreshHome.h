#pragma once

#include "engine/ZanOrvoAudioProcessor.h"
#include "support/FreshHome.h"

#include <memory>

/** A processor of its own, made once HOME points at the fresh folder (its first start writes the factory
    presets there) and deleted before HOME is restored. A fixture that holds anything referring to the
    processor releases it before calling this `TearDown`. */
class ProcessorInFreshHome : public FreshHome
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

    std::unique_ptr<ZanOrvoAudioProcessor> processor;
};
