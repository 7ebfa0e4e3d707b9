#include "PresetDocument.h"

#include "engine/ParameterCurves.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "shared/ZanConstants.h"

#include <cmath>
#include <limits>

namespace
{
const juce::Identifier zoomIdAttribute{ "zoomID" };
const juce::Identifier zoomAttribute{ "fZoomID" };
const juce::Identifier zoomOffsetAttribute{ "zoomOffset" };
const juce::Identifier catchThreshAttribute{ "catchThresh" };
const juce::Identifier inputMeterShowsSideChainAttribute{ "inpMonitorForSC" };

// Non-finite texts ("nan", "inf") come back as NaN, which the sanitisers map to their defaults; finite
// values beyond float are pinned first, since narrowing them would be undefined.
float readFloat (const juce::XmlElement& root, const juce::Identifier& name)
{
    const double stored = root.getDoubleAttribute (name, 0.0);

    if (!std::isfinite (stored))
        return std::numeric_limits<float>::quiet_NaN();

    constexpr auto largest = (double)std::numeric_limits<float>::max();
    return (float)juce::jlimit (-largest, largest, stored);
}

} // namespace

std::unique_ptr<juce::XmlElement> createPresetDocument (ZanOrvoAudioProcessor& processor)
{
    const juce::ScopedLock lock (processor.getStateLock());
    // copyState() first moves parameter values that changed since the last timer tick into the tree.
    auto document = processor.valueTreeState.copyState().createXml();

    if (document == nullptr)
        return nullptr;

    document->setAttribute (PLUGIN_NAME_ATTRIBUTE, ZAN_ORVO_YUB_NAME);
    document->setAttribute (zoomIdAttribute, processor.zoomID.load());
    document->setAttribute (zoomAttribute, (double)processor.fZoom.value.load());
    document->setAttribute (zoomOffsetAttribute, (double)processor.zoomOffset.load());
    document->setAttribute (catchThreshAttribute, processor.catchThresh ? 1 : 0);
    document->setAttribute (inputMeterShowsSideChainAttribute, processor.inpMonitorForSCSaved ? 1 : 0);
    document->setAttribute (INP_SC_SLIDER_ID, processor.inpSlider.value ? 1 : 0);
    document->setAttribute (AHE_ON_OFF_ID, processor.aheOnOff.value ? 1 : 0);
    document->setAttribute (AHE_ID, (double)processor.aheTime.value.load());
    document->setAttribute (INT_EXT_SC_ID, processor.sideChainSet.value ? 1 : 0);
    document->setAttribute (AUDITION_ID, processor.audition.value ? 1 : 0);
    return document;
}

bool applyPresetDocument (ZanOrvoAudioProcessor& processor, const juce::XmlElement& document)
{
    const juce::ScopedLock lock (processor.getStateLock());
    processor.presetValuesRecalled = false;

    if (document.getStringAttribute (PLUGIN_NAME_ATTRIBUTE) != ZAN_ORVO_YUB_NAME)
        return false;

    processor.fZoom.value = ParameterCurves::sanitiseZoom (readFloat (document, zoomAttribute));
    processor.inpSlider.value = document.getBoolAttribute (INP_SC_SLIDER_ID, false);
    processor.aheOnOff.value = document.getBoolAttribute (AHE_ON_OFF_ID, false);
    processor.aheTime.value = ParameterCurves::sanitiseLookAheadMs (readFloat (document, AHE_ID));
    processor.sideChainSet.value = document.getBoolAttribute (INT_EXT_SC_ID, false);
    processor.audition.value = document.getBoolAttribute (AUDITION_ID, false);

    // Every other root attribute, file paths such as "PresetFile" included, only becomes a property of
    // the tree: nothing here opens, creates or removes the files a document names.
    processor.replaceParameterState (document);

    processor.recallAllParameters();
    return true;
}
