#include "ZanOrvoAudioProcessor.h"

#include "engine/ParameterCurves.h"
#include "presets/FactoryPresets.h"
#include "presets/Preferences.h"
#include "shared/EscapedBytes.h"
#include "shared/XmlParseGuard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace
{
const juce::String stateTreeType{ "SavedParams" };
const juce::String parameterTreeType{ "PARAMETERS" };
const juce::String pluginName{ "zanOrvo_Yub" };
const juce::Identifier presetFileAttribute{ "PresetFile" };
const juce::Identifier presetFileBytesAttribute{ "PresetFileBytes" };

// Skews that put 30 ms (attack), 300 ms (release) and 1 kHz (filter) at the middle of the travel.
constexpr float timeSkew = 0.32691556f;
constexpr float filterSkew = 0.23027414f;

/** The input bus after the main one. */
constexpr int sideChainBusIndex = 1;

bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}

const juce::String paramChildTag{ "PARAM" }, paramIdKey{ "id" }, paramValueKey{ "value" };

/** The "value" of a state's or preset's PARAM child, when it is one a parameter can take: a finite float.
    Anything else would reach the signal path as NaN or as a range end. */
std::optional<float> storedParameterValue (const juce::XmlElement& child)
{
    constexpr auto largest = (double)std::numeric_limits<float>::max();
    const double value = child.getDoubleAttribute (paramValueKey);
    if (!child.hasAttribute (paramValueKey) || !std::isfinite (value) || std::abs (value) > largest)
        return {};
    return (float)value;
}

/** The magic of the framework's binary XML container. */
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!" little-endian
constexpr int stateHeaderSize = 8;

/** Reads the framework's binary XML container. The length field is an unsigned 32-bit count: a text
    longer than the data is cut to the data, one shorter than the data is cut to the length. */
std::unique_ptr<juce::XmlElement> parseStateContainer (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= stateHeaderSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return {};

    const auto storedLength = (juce::uint64)juce::ByteOrder::littleEndianInt (bytes + 4);
    if (storedLength == 0)
        return {};

    const auto available = (juce::uint64) (sizeInBytes - stateHeaderSize);
    const auto length = (size_t)std::min (storedLength, available);
    return parseXmlSafely (bytes + stateHeaderSize, length);
}

/** Names the preset file in a state. XML holds characters, and a path that is no valid UTF-8 would come back
    with replacement characters in place of its bytes, naming another file or none: such a path keeps its
    exact bytes in "PresetFileBytes" besides "PresetFile", which older versions read. */
void writePresetFile (juce::XmlElement& root, const juce::File& file)
{
    // The tree carries along whatever a restored state held: a stale byte form goes with the new path.
    setBytesAttribute (root, presetFileAttribute, presetFileBytesAttribute,
                       file == juce::File() ? juce::String() : file.getFullPathName());
}

/** The preset file that a state names. An older version that restored this state and showed another preset
    wrote its own "PresetFile" and carried the byte form along unchanged: that "PresetFile" holds. */
juce::File readPresetFile (const juce::XmlElement& root)
{
    const auto path = getBytesAttribute (root, presetFileAttribute, presetFileBytesAttribute);

    // Only a path is kept: the file it names is never opened because a state mentions it.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout ZanOrvoAudioProcessor::createParameterLayout()
{
    using Float = juce::AudioParameterFloat;
    using Bool = juce::AudioParameterBool;

    auto param = [] (const juce::String& id, const juce::String& name, ZanRange range, float def) {
        return std::make_unique<Float> (juce::ParameterID{ id, 1 }, name, juce::NormalisableRange<float> (range), def);
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (param (INPUT_ID, INPUT_NAME, { -24.0f, 24.0f, 0.01f, 1.0f }, V_DEF),
                param (OUTPUT_ID, OUTPUT_NAME, { -24.0f, 24.0f, 0.01f, 1.0f }, V_DEF),
                param (THRESHOLD_ID, THRESHOLD_NAME, { -60.0f, 0.0f, 0.01f, 1.0f }, T_DEF),
                param (RATIO_ID, RATIO_NAME, { 0.0f, 9.9f, 1e-7f, 1.0f }, R_DEF),
                param (KNEE_ID, KNEE_NAME, { 0.0f, 1.92f, 0.001f, 1.0f }, K_DEF),
                param (ATTACK_ID, ATTACK_NAME, { 0.0f, 250.0f, 0.001f, timeSkew }, AT_DEF),
                param (RELEASE_ID, RELEASE_NAME, { 0.0f, 2500.0f, 0.01f, timeSkew }, RE_DEF),
                param (HOLD_ID, HOLD_NAME, { 0.0f, 50.0f, 0.01f, 1.0f }, HOLD_DEF),
                param (DIODE_ID, DIODE_NAME, { -1.0f, -0.4f, 0.01f, 1.0f }, DI_DEF),
                param (FILTER_FREQ_ID, FILTER_FREQ_NAME, { 15.0f, 20000.0f, 0.1f, filterSkew }, F_DEF),
                std::make_unique<Bool> (juce::ParameterID{ FEEDBACK_ID, 1 }, FEEDBACK_NAME, false),
                param (DRYWET_ID, DRYWET_NAME, { 0.0f, 100.0f, 0.1f, 1.0f }, MIX_DEF),
                param (MASTER_ID, MASTER_NAME, { -24.0f, 24.0f, 0.01f, 1.0f }, MASTER_DEF),
                std::make_unique<Bool> (juce::ParameterID{ ON_OFF_ID, 1 }, ON_OFF_NAME, true));
    return layout;
}

ZanOrvoAudioProcessor::ZanOrvoAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)),
      valueTreeState (*this, nullptr, parameterTreeType, createParameterLayout()),
      inputParam (valueTreeState.getParameter (INPUT_ID), [this] (const float& v) { inputChanged (v); }),
      outputParam (valueTreeState.getParameter (OUTPUT_ID), [this] (const float& v) { outputChanged (v); }),
      thresholdParam (valueTreeState.getParameter (THRESHOLD_ID), [this] (const float& v) { thresholdChanged (v); }),
      ratioParam (valueTreeState.getParameter (RATIO_ID), [this] (const float& v) { ratioChanged (v); }),
      kneeParam (valueTreeState.getParameter (KNEE_ID), [this] (const float& v) { kneeChanged (v); }),
      attackParam (valueTreeState.getParameter (ATTACK_ID), [this] (const float& v) { attackChangedTo (v); }),
      releaseParam (valueTreeState.getParameter (RELEASE_ID), [this] (const float& v) { releaseChangedTo (v); }),
      holdParam (valueTreeState.getParameter (HOLD_ID), [this] (const float& v) { holdChangedTo (v); }),
      diodeParam (valueTreeState.getParameter (DIODE_ID), [this] (const float& v) { diodeChangedTo (v); }),
      filterFreqParam (valueTreeState.getParameter (FILTER_FREQ_ID),
                       [this] (const float& v) { filterFreqChanged (v); }),
      feedbackParam (valueTreeState.getParameter (FEEDBACK_ID), [this] (const bool& b) { feedbackChanged (b); }),
      dryWetParam (valueTreeState.getParameter (DRYWET_ID), [this] (const float& v) { dryWetChanged (v); }),
      masterParam (valueTreeState.getParameter (MASTER_ID), [this] (const float& v) { masterChanged (v); }),
      onOffParam (valueTreeState.getParameter (ON_OFF_ID), [this] (const bool& b) { onOffSwitched (b); })
{
    // The framework's Standalone switches off every bus that is not a main one and offers no way back, so there
    // the external side-chain switch would leave the detector without a signal: its inputs stay on (see
    // canApplyBusesLayout).
    if (wrapperType == wrapperType_Standalone)
        getBus (true, sideChainBusIndex)->enable();

    thresholdRamp.settle (1.0f);

    // First start: write the factory presets unless the preferences say they exist or the folder is there.
    bool presetsExist = true;
    getAttributeFromZanOrvoPreferences (nullptr, nullptr, nullptr, nullptr, &presetsExist);
    if (!presetsExist)
    {
        const auto folder = getDefaultPresetFolderPath();
        if (folder.isEmpty() || !juce::File (folder).exists())
            restoreFactoryPresets (folder);
    }

    valueTreeState.replaceState (juce::ValueTree (stateTreeType));
    filterFreq.store (F_DEF);
    filterChanged.store (false);
    sideChainBus = 0;
    externalSideChain.store (0);
    inpSliderOn.store (false);
    paramsChanged.store (false);

    // Initial state: the user's default preset when it parses, else the built-in default text.
    std::unique_ptr<juce::XmlElement> initial;
    const auto userDefault = getUserDefaultPresetFile();
    if (userDefault.existsAsFile())
        initial = parseXmlFileSafely (userDefault);
    if (initial == nullptr)
    {
        indexOfChosenPreset.store (1);
        initial = juce::parseXML (getDefaultStateText());
    }

    if (initial != nullptr && initial->getStringAttribute (PLUGIN_NAME_ATTRIBUTE) == ZAN_ORVO_YUB_NAME)
    {
        readLinkedSettings (*initial, true);
        replaceParameterState (*initial);
    }
}

ZanOrvoAudioProcessor::~ZanOrvoAudioProcessor()
{
    cancelPendingUpdate();
}

//==============================================================================
const juce::String ZanOrvoAudioProcessor::getName() const
{
    return pluginName;
}
void ZanOrvoAudioProcessor::releaseResources() {}
double ZanOrvoAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool ZanOrvoAudioProcessor::acceptsMidi() const
{
    return false;
}
bool ZanOrvoAudioProcessor::producesMidi() const
{
    return false;
}
bool ZanOrvoAudioProcessor::isMidiEffect() const
{
    return false;
}
bool ZanOrvoAudioProcessor::hasEditor() const
{
    return true;
}
int ZanOrvoAudioProcessor::getNumPrograms()
{
    return 1;
}
int ZanOrvoAudioProcessor::getCurrentProgram()
{
    return 0;
}
void ZanOrvoAudioProcessor::setCurrentProgram (int) {}
const juce::String ZanOrvoAudioProcessor::getProgramName (int index)
{
    return index == 0 ? ZAN_PROGRAM_NAME : juce::String();
}
void ZanOrvoAudioProcessor::changeProgramName (int, const juce::String&) {}

// createEditor is defined beside the editor (editor/ZanOrvoAudioProcessorEditor.cpp): the engine never
// includes the user interface.

//==============================================================================
// Parameter conversions. Values are stored before the flag that announces them is raised.

void ZanOrvoAudioProcessor::announce (GainRamp& ramp) noexcept
{
    // Whether the ramp goes there now (switched on) or waits for the next switch-on is the audio thread's
    // decision: deciding it here would race with a switch on another thread.
    ramp.changed.store (true);
    rampsChanged.store (true);
}

void ZanOrvoAudioProcessor::routeInputGain()
{
    const float gain = inputGain.load();
    if (inpSliderOn.load())
    {
        inMainGain.store (1.0f);
        inDetGain.store (gain);
    }
    else
    {
        inMainGain.store (gain);
        inDetGain.store (externalSideChain.load() != 0 ? 1.0f : gain);
    }

    announce (inMainRamp);
    announce (inDetRamp);
}

void ZanOrvoAudioProcessor::updateModeIndex()
{
    const int lookAhead = aheadOn.load() ? 1 : 0;
    const int mode = auditionOn.load() ? (lookAhead != 0 ? 8 : 2) : 6 * lookAhead + feedbackOn.load();
    modeIndex.store (mode);
    modeChanged.store (true);
}

void ZanOrvoAudioProcessor::inputChanged (const float& v)
{
    inputGain.store (ParameterCurves::gainFromDecibels (v));
    routeInputGain();
}

void ZanOrvoAudioProcessor::outputChanged (const float& v)
{
    outputGain.store (ParameterCurves::gainFromDecibels (v));
    announce (outputRamp);
}

void ZanOrvoAudioProcessor::masterChanged (const float& v)
{
    masterGain.store (ParameterCurves::gainFromDecibels (v));
    announce (masterRamp);
}

void ZanOrvoAudioProcessor::thresholdChanged (const float& v)
{
    thresholdScale.store (ParameterCurves::thresholdToScale (v));
    announce (thresholdRamp);
}

void ZanOrvoAudioProcessor::ratioChanged (const float& v)
{
    // The audio thread prepares the curve from the published ratio and knee at the top of its next block.
    compressor.publishRatio (ParameterCurves::ratioFromKnob (v));
    // The next block recomputes the attack coefficient after every ratio change.
    attackChanged.store (true);
    paramsChanged.store (true);
}

void ZanOrvoAudioProcessor::kneeChanged (const float& v)
{
    compressor.publishKnee (v);
}

void ZanOrvoAudioProcessor::attackChangedTo (const float& v)
{
    attackMs.store (v);
    attackChanged.store (true);
    paramsChanged.store (true);
}

void ZanOrvoAudioProcessor::releaseChangedTo (const float& v)
{
    releaseMs.store (v);
    releaseChanged.store (true);
    paramsChanged.store (true);
}

void ZanOrvoAudioProcessor::holdChangedTo (const float& v)
{
    holdMs.store (ParameterCurves::holdMsFromKnob (v));
    holdChanged.store (true);
    paramsChanged.store (true);
}

void ZanOrvoAudioProcessor::diodeChangedTo (const float& v)
{
    diode.store (v);
    diodeChanged.store (true);
    paramsChanged.store (true);
}

void ZanOrvoAudioProcessor::filterFreqChanged (const float& v)
{
    filterFreq.store (v);
    filterOn.store (v >= FILTER_ON_HZ);
    filterChanged.store (true);
    rampsChanged.store (true);
}

void ZanOrvoAudioProcessor::feedbackChanged (const bool& b)
{
    feedbackOn.store (b ? 1 : 0);
    updateModeIndex();
}

void ZanOrvoAudioProcessor::dryWetChanged (const float& v)
{
    const float wet = ParameterCurves::wetFromPercent (v);
    wetDryMix.store ({ wet, ParameterCurves::dryFromWet (wet) });
    announce (mixRamp);
}

void ZanOrvoAudioProcessor::onOffSwitched (const bool& b)
{
    // The audio thread follows the switch at the top of its next block (`followSwitch`): it fades every gain
    // and the mix to what goes with the new state, and only it changes the on/off state.
    isOn.store (b);
}

//==============================================================================
void ZanOrvoAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The block processing reads the rate back through getSampleRate(); a host has set it already, a
    // direct caller may not have.
    setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);

    const auto* mainInput = getBus (true, 0);
    const int channels = mainInput != nullptr ? std::min (2, mainInput->getNumberOfChannels()) : 0;
    const int outputs = getTotalNumOutputChannels();

    // Hosts prepare again without stopping when only their block size changes: Ardour does so on its audio
    // engine's thread, between two blocks of a playing track. Nothing the signal path holds depends on the
    // block size, so everything goes on as it was: the delayed audio, the gain plan, the ramps. Doing nothing
    // more also keeps that thread free of the recall's lock and of any allocation.
    if (sampleRate == preparedSampleRate && channels == numChannels && outputs == numOutputChannels)
        return;

    preparedSampleRate = sampleRate;
    numChannels = channels;
    numOutputChannels = outputs;

    const int newLength = std::max (1, (int)std::round (LOOK_AHEAD_SECONDS * sampleRate));
    lookAheadLength = newLength;
    const auto length = (size_t)newLength;

    for (int ch = 0; ch < 2; ++ch)
    {
        audioRing[ch].resize (length, 0.0f);
        detectorRing[ch].resize (length, 0.0f);
        rampSlope[ch].resize (length, 0.0f);
        rampEndPos[ch].resize (length, 0);
        rampLength[ch].resize (length, 0);
        gainRing[ch].resize (length, 1.0f);
        rampStart[ch].resize (length, 1.0f);
        rampTarget[ch].resize (length, 1.0f);
        writeIndex[ch] = 0;
        readIndex[ch] = 0;
    }

    // At a new rate or channel count, what the delay holds is audio and gains at positions that no longer line
    // up: stale, so the next block clears it (the planned ramps with it).
    ringsStale = true;
    delayedShareStep = 1.0f / (float)std::max (1, (int)std::round (LOOK_AHEAD_CROSSFADE_SECONDS * sampleRate));

    const int maxDelay = newLength - 1;
    aheadDelay.target = std::min (aheadDelay.target, maxDelay);
    aheadDelay.current = std::min (aheadDelay.current, maxDelay);
    aheadDelay.exact = std::min (aheadDelay.exact, (float)maxDelay);

    recallAllParameters();

    // With an editor the look-ahead switch goes through its button, which reports only a change of its
    // state; the latency must follow the new sample rate in any case.
    setLatencySamples (aheOnOff.value ? lookAheadLength : 0);

    // The delay starts from silence either way: nothing to crossfade from at the start.
    delayedShare = aheadOn.load() ? 1.0f : 0.0f;

    // After a preparation the side-chain high-pass runs at the current frequency, 15 Hz included, until the
    // frequency next changes.
    filterOn.store (true);
    filterType = 0;
    filterChanged.store (true);
    rampsChanged.store (true);

    if (numChannels >= 2)
        updateModeIndex();
}

bool ZanOrvoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // A mono main bus beside a stereo one passes here and is declined by canApplyBusesLayout. Refused here, the
    // VST3 wrapper would apply a "next best" layout of its own, changing the bus the host did not ask to change.
    return isMonoOrStereo (layouts.getMainInputChannelSet()) && isMonoOrStereo (layouts.getMainOutputChannelSet());
}

bool ZanOrvoAudioProcessor::canApplyBusesLayout (const BusesLayout& layouts) const
{
    // The main input and output have the same channels; a request for unequal ones leaves the layout as the host
    // had it. Ardour with Strict I/O asks a mono track's plug-in for a stereo input and a mono output, ignores the
    // answer and processes with the channel counts it read at first: two in (the second fed silence), two out.
    // Applying the request, or the wrapper's "next best" mono in and out, would leave the wrapper's buffers
    // disagreeing with the host's, and the wrapper then passes silence; kept at stereo, the track's channel is
    // compressed on the first channel at its own level. In the Standalone the side-chain stays on.
    const bool sideChainKept =
        wrapperType != wrapperType_Standalone || !layouts.getChannelSet (true, sideChainBusIndex).isDisabled();
    return isBusesLayoutSupported (layouts) && sideChainKept &&
           layouts.getMainInputChannelSet().size() == layouts.getMainOutputChannelSet().size();
}

void ZanOrvoAudioProcessor::processorLayoutsChanged()
{
    // Hosts change the layout on whichever thread they like; the editor hears of it on the message thread.
    triggerAsyncUpdate();
}

void ZanOrvoAudioProcessor::setOnOff_AHEAD (const bool& on)
{
    const int latency = on ? lookAheadLength : 0;
    if (latency != getLatencySamples())
        setLatencySamples (latency);

    aheadOn.store (on);
    aheOnOff.value = on;
    updateModeIndex();
}

void ZanOrvoAudioProcessor::setSideChain (const bool& external)
{
    sideChainSet.value = external;
    externalSideChain.store (external ? 1 : 0);
    inpSlider.value = inpSliderOn.load();
    routeInputGain();
    updateModeIndex();
}

//==============================================================================
juce::File ZanOrvoAudioProcessor::getPresetFile() const
{
    const juce::ScopedLock lock (stateLock);
    return presetFile;
}

void ZanOrvoAudioProcessor::setPresetFile (const juce::File& file)
{
    const juce::ScopedLock lock (stateLock);
    presetFile = file;
}

bool ZanOrvoAudioProcessor::getIsPresetOutOfChooser() const
{
    const juce::ScopedLock lock (stateLock);
    return isPresetOutOfChooser;
}

void ZanOrvoAudioProcessor::setIsPresetOutOfChooser (bool outOfChooser)
{
    const juce::ScopedLock lock (stateLock);
    isPresetOutOfChooser = outOfChooser;
}

void ZanOrvoAudioProcessor::replaceParameterState (const juce::XmlElement& root)
{
    juce::XmlElement checked{ root };

    // Without a usable "value" the framework gives the parameter its default, as for the factory texts'
    // value-less children.
    for (auto* child : checked.getChildWithTagNameIterator (paramChildTag))
        if (!storedParameterValue (*child).has_value())
            child->removeAttribute (paramValueKey);

    // The framework resets a parameter that has no child to its default: give each missing one a child
    // with the value it has now.
    for (auto* parameter : getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || checked.getChildByAttribute (paramIdKey, ranged->getParameterID()) != nullptr)
            continue;

        const float value = valueTreeState.getRawParameterValue (ranged->getParameterID())->load();
        auto* child = checked.createNewChildElement (paramChildTag);
        child->setAttribute (paramIdKey, ranged->getParameterID());
        if (std::isfinite (value))
            child->setAttribute (paramValueKey, (double)value);
    }

    valueTreeState.replaceState (juce::ValueTree::fromXml (checked));
}

float ZanOrvoAudioProcessor::getBuiltInStartValue (const juce::AudioProcessorParameter& parameter)
{
    const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter);
    if (ranged == nullptr)
        return parameter.getDefaultValue();

    static const auto builtIn = juce::parseXML (getDefaultStateText());
    const auto* child =
        builtIn != nullptr ? builtIn->getChildByAttribute (paramIdKey, ranged->getParameterID()) : nullptr;
    const auto stored = child != nullptr ? storedParameterValue (*child) : std::nullopt;

    // The parameter keeps the value its range allows, as when the state is applied.
    return ranged->convertFrom0to1 (stored.has_value() ? ranged->convertTo0to1 (*stored) : ranged->getDefaultValue());
}

void ZanOrvoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Hosts save from worker threads: the lock keeps a restore on another thread from landing halfway.
    const juce::ScopedLock lock (stateLock);

    // A host may have moved a value while no editor was open to notice: the saved mark must be true, or a
    // reloaded session recalls the moved values as the preset's own.
    applyPresetModifiedRule ([this] { return presetValuesDepart(); });

    auto xml = valueTreeState.copyState().createXml();
    if (xml == nullptr)
        return;

    xml->setAttribute (PLUGIN_NAME_ATTRIBUTE, ZAN_ORVO_YUB_NAME);
    xml->setAttribute ("zoomID", zoomID.load());
    xml->setAttribute ("fZoomID", (double)fZoom.value.load());
    xml->setAttribute ("catchThresh", catchThresh ? 1 : 0);
    xml->setAttribute ("inpMonitorForSC", inpMonitorForSCSaved ? 1 : 0);
    xml->setAttribute (INP_SC_SLIDER_ID, inpSlider.value ? 1 : 0);
    xml->setAttribute (AHE_ON_OFF_ID, aheOnOff.value ? 1 : 0);
    xml->setAttribute (AHE_ID, (double)aheTime.value.load());
    xml->setAttribute (INT_EXT_SC_ID, sideChainSet.value ? 1 : 0);
    xml->setAttribute (AUDITION_ID, audition.value ? 1 : 0);
    xml->setAttribute (IS_ALL_PRESET_VALUES_ID, isAllPresetValues.load() ? 1 : 0);
    xml->setAttribute (INDEX_OF_CHOOSEN_PRESET_ID, indexOfChosenPreset.load());
    xml->setAttribute ("IsPresetOutOfChooser", isPresetOutOfChooser ? 1 : 0);
    writePresetFile (*xml, presetFile);

    copyXmlToBinary (*xml, destData);
}

void ZanOrvoAudioProcessor::readLinkedSettings (const juce::XmlElement& root, bool numericSwitches)
{
    auto readSwitch = [&root, numericSwitches] (const juce::String& key)
    { return numericSwitches ? root.getDoubleAttribute (key) != 0.0 : root.getBoolAttribute (key); };

    zoomID = root.getIntAttribute ("zoomID");
    inpMonitorForSCSaved = root.getBoolAttribute ("inpMonitorForSC");
    inpMonitorForSC.store (inpMonitorForSCSaved.load());
    fZoom.value = ParameterCurves::sanitiseZoom ((float)root.getDoubleAttribute ("fZoomID"));
    inpSlider.value = root.getBoolAttribute (INP_SC_SLIDER_ID);
    aheOnOff.value = root.getBoolAttribute (AHE_ON_OFF_ID);
    aheTime.value = ParameterCurves::sanitiseLookAheadMs ((float)root.getDoubleAttribute (AHE_ID));
    sideChainSet.value = readSwitch (INT_EXT_SC_ID);
    audition.value = readSwitch (AUDITION_ID);
}

void ZanOrvoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const juce::ScopedLock lock (stateLock);
    auto xml = parseStateContainer (data, sizeInBytes);
    presetValuesRecalled.store (false);

    if (xml != nullptr)
    {
        if (xml->getStringAttribute (PLUGIN_NAME_ATTRIBUTE) != ZAN_ORVO_YUB_NAME)
            return;

        readLinkedSettings (*xml, false);
        catchThresh = xml->getBoolAttribute ("catchThresh");
        isAllPresetValues.store (xml->getBoolAttribute (IS_ALL_PRESET_VALUES_ID));
        indexOfChosenPreset.store (xml->getIntAttribute (INDEX_OF_CHOOSEN_PRESET_ID));
        isPresetOutOfChooser = xml->getBoolAttribute ("IsPresetOutOfChooser");

        presetFile = readPresetFile (*xml);

        if (xml->getTagName().equalsIgnoreCase (stateTreeType))
            replaceParameterState (*xml);
    }

    recallAllParameters();
}

//==============================================================================
void ZanOrvoAudioProcessor::recallAllParameters()
{
    const juce::ScopedLock lock (stateLock);

    // Editor controls are only touched on the message thread; elsewhere the values are applied directly
    // and the controls catch up asynchronously.
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    auto controlOf = [onMessageThread] (auto& linked) { return onMessageThread ? linked.control : nullptr; };
    auto& rv = recalledValues;

    // A parameter holding a value that is not finite (a host can automate NaN) is passed over, as its listener
    // passes it over: the signal path keeps what it had.
    auto recall = [this] (const juce::String& id, auto& snapshot, auto convert)
    {
        const float v = valueTreeState.getRawParameterValue (id)->load();
        if (!std::isfinite (v))
            return;
        if constexpr (std::is_same_v<std::remove_reference_t<decltype (snapshot)>, bool>)
            snapshot = v != 0.0f;
        else
            snapshot = v;
        (this->*convert) (snapshot);
    };

    presetModified.store (false);
    presetValuesRecalled.store (true);

    recall (INPUT_ID, rv.input, &ZanOrvoAudioProcessor::inputChanged);
    recall (OUTPUT_ID, rv.output, &ZanOrvoAudioProcessor::outputChanged);
    recall (MASTER_ID, rv.master, &ZanOrvoAudioProcessor::masterChanged);

    rv.inpSlider = inpSlider.value;
    if (auto* button = controlOf (inpSlider))
        button->setToggleState (rv.inpSlider, juce::sendNotificationSync);
    else
    {
        inpSliderOn.store (rv.inpSlider);
        routeInputGain();
    }

    recall (THRESHOLD_ID, rv.threshold, &ZanOrvoAudioProcessor::thresholdChanged);
    recall (RATIO_ID, rv.ratio, &ZanOrvoAudioProcessor::ratioChanged);
    recall (KNEE_ID, rv.knee, &ZanOrvoAudioProcessor::kneeChanged);
    recall (ATTACK_ID, rv.attack, &ZanOrvoAudioProcessor::attackChangedTo);
    recall (RELEASE_ID, rv.release, &ZanOrvoAudioProcessor::releaseChangedTo);
    recall (DIODE_ID, rv.diode, &ZanOrvoAudioProcessor::diodeChangedTo);
    recall (HOLD_ID, rv.hold, &ZanOrvoAudioProcessor::holdChangedTo);

    rv.aheOnOff = aheOnOff.value;
    if (auto* button = controlOf (aheOnOff))
        button->setToggleState (rv.aheOnOff, juce::sendNotificationSync);
    else
        setOnOff_AHEAD (rv.aheOnOff);

    const float aheadTime = ParameterCurves::sanitiseLookAheadMs (aheTime.value);
    rv.lookAheadSwitch = ParameterCurves::lookAheadSwitchPosition (aheadTime);
    aheadMs.store (aheadTime);
    aheadTimeChanged.store (true);
    rampsChanged.store (true);
    if (controlOf (aheTime) != nullptr)
        showLookAheadTime();

    recall (FILTER_FREQ_ID, rv.filterFreq, &ZanOrvoAudioProcessor::filterFreqChanged);

    rv.sideChainSet = sideChainSet.value;
    if (auto* button = controlOf (sideChainSet))
        button->setToggleState (rv.sideChainSet, juce::sendNotificationSync);
    else
        setSideChain (rv.sideChainSet);

    rv.audition = audition.value;
    if (auto* button = controlOf (audition))
        button->setToggleState (rv.audition, juce::sendNotificationSync);
    else
    {
        auditionOn.store (rv.audition);
        updateModeIndex();
    }

    recall (FEEDBACK_ID, rv.feedback, &ZanOrvoAudioProcessor::feedbackChanged);
    recall (DRYWET_ID, rv.dryWet, &ZanOrvoAudioProcessor::dryWetChanged);
    recall (ON_OFF_ID, rv.onOff, &ZanOrvoAudioProcessor::onOffSwitched);

    if (auto* slider = controlOf (fZoom))
        slider->setValue (fZoom.value, juce::sendNotification);

    if (!onMessageThread)
        triggerAsyncUpdate();
    else if (editorRefresh)
        editorRefresh();
}

bool ZanOrvoAudioProcessor::departsFromRecalled (float now, float recalled) noexcept
{
    return std::abs (now - recalled) > PRESET_VALUE_TOLERANCE;
}

bool ZanOrvoAudioProcessor::departsFromRecalled (bool now, bool recalled) noexcept
{
    return now != recalled;
}

bool ZanOrvoAudioProcessor::presetValuesDepart() const
{
    const auto& rv = recalledValues;

    // A value that is not finite was passed over by the recall as by the listeners: it departs from nothing.
    const auto departs = [this] (const juce::String& id, auto recalled)
    {
        const float now = valueTreeState.getRawParameterValue (id)->load();
        if (!std::isfinite (now))
            return false;
        if constexpr (std::is_same_v<decltype (recalled), bool>)
            return departsFromRecalled (now != 0.0f, recalled);
        else
            return departsFromRecalled (now, recalled);
    };

    // The look-ahead time is left out: no host reaches it, only its switch, which applies the rule itself.
    return departs (INPUT_ID, rv.input) || departs (OUTPUT_ID, rv.output) || departs (THRESHOLD_ID, rv.threshold) ||
           departs (RATIO_ID, rv.ratio) || departs (KNEE_ID, rv.knee) || departs (ATTACK_ID, rv.attack) ||
           departs (RELEASE_ID, rv.release) || departs (HOLD_ID, rv.hold) || departs (DIODE_ID, rv.diode) ||
           departs (FILTER_FREQ_ID, rv.filterFreq) || departs (FEEDBACK_ID, rv.feedback) ||
           departs (DRYWET_ID, rv.dryWet) || departs (MASTER_ID, rv.master) || departs (ON_OFF_ID, rv.onOff) ||
           departsFromRecalled (inpSlider.value.load(), rv.inpSlider) ||
           departsFromRecalled (aheOnOff.value.load(), rv.aheOnOff) ||
           departsFromRecalled (sideChainSet.value.load(), rv.sideChainSet) ||
           departsFromRecalled (audition.value.load(), rv.audition);
}

void ZanOrvoAudioProcessor::applyPresetModifiedRule (const std::function<bool()>& departs)
{
    // The recalled values are written by recalls, which a host may run on another thread.
    const juce::ScopedLock lock (stateLock);
    if (presetValuesRecalled.load() && departs())
    {
        presetValuesRecalled.store (false);
        presetModified.store (true);
        isAllPresetValues.store (false);
    }
}

void ZanOrvoAudioProcessor::showLookAheadTime()
{
    // The switch only shows the time, and the recall applies it itself: the switch's steps cannot hold every
    // time that a state or a preset carries, and a time taken back from the step shown would move a little at
    // each recall and each opening of the editor.
    aheTime.control->setValue (ParameterCurves::lookAheadSwitchPosition (aheTime.value), juce::dontSendNotification);
    aheTime.control->valueChanged();
}

void ZanOrvoAudioProcessor::handleAsyncUpdate()
{
    for (auto* linked : { &inpSlider, &aheOnOff, &sideChainSet, &audition })
        if (linked->control != nullptr)
            linked->control->setToggleState (linked->value, juce::dontSendNotification);

    if (aheTime.control != nullptr)
        showLookAheadTime();
    if (fZoom.control != nullptr)
        fZoom.control->setValue (fZoom.value, juce::dontSendNotification);

    if (editorRefresh)
        editorRefresh();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZanOrvoAudioProcessor();
}

float JUCE_CALLTYPE getPluginParameterStartValue (const juce::AudioProcessorParameter& parameter)
{
    return ZanOrvoAudioProcessor::getBuiltInStartValue (parameter);
}
