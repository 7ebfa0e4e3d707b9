#pragma once

#include "engine/ZanOrvoAudioProcessor.h"

/** Sets a parameter by its plain value, as a host's automation or an editor control would. */
inline void setPlain (ZanOrvoAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** Look-ahead on with the given lead time, as the editor's switch and time control set them. */
inline void lookAheadOn (ZanOrvoAudioProcessor& processor, float ms)
{
    processor.setOnOff_AHEAD (true);
    processor.aheadMs.store (ms);
    processor.aheadTimeChanged.store (true);
    processor.rampsChanged.store (true);
}
