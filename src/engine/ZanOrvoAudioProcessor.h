#pragma once

#include "engine/Compressor_ALG.h"
#include "engine/GainRamp.h"
#include "engine/LookAheadPlanner.h"
#include "engine/SideChainFilter.h"
#include "engine/ZanParam.h"
#include "shared/PluginSize.h"
#include "shared/ZanConstants.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace juce
{
class Button;
class Slider;
} // namespace juce

/** A setting that is not a host parameter but travels with the state; while an editor exists, `control`
    points at the editor control that shows it and the recall goes through that control. */
template <typename T, typename C> struct LinkedValue
{
    /** Atomic: the editor writes it on the message thread while a host may save the state on another. */
    std::atomic<T> value{};
    C* control = nullptr;
};

/** The range of a float parameter. */
struct ZanRange
{
    float start, end, interval, skew;
    operator juce::NormalisableRange<float>() const { return { start, end, interval, skew, false }; }
};

/** Values applied by the last recall; the preset-modified rule compares against them to tell a modified
    preset. */
struct RecalledValues
{
    float input = V_DEF, output = V_DEF, threshold = T_DEF, ratio = R_DEF, knee = K_DEF, attack = AT_DEF,
          release = RE_DEF, hold = HOLD_DEF, diode = DI_DEF, filterFreq = F_DEF, master = MASTER_DEF, dryWet = MIX_DEF;
    bool feedback = false, onOff = true, inpSlider = false, sideChainSet = false, audition = false, aheOnOff = false;
    float lookAheadSwitch = 0.0f;
};

class ZanOrvoAudioProcessor : public juce::AudioProcessor, private juce::AsyncUpdater
{
public:
    ZanOrvoAudioProcessor();
    ~ZanOrvoAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    bool canApplyBusesLayout (const BusesLayout& layouts) const override;
    void processorLayoutsChanged() override;

    /** Pushes every parameter and linked setting into the signal path (or the editor's controls). */
    void recallAllParameters();

    /** Whether a value has moved away from the one the last recall applied: a float by more than
        PRESET_VALUE_TOLERANCE in its own units, a switch by any change. */
    static bool departsFromRecalled (float now, float recalled) noexcept;
    static bool departsFromRecalled (bool now, bool recalled) noexcept;

    /** Whether any value a preset carries now departs from `recalledValues`: the parameters as the parameter
        tree holds them, and the linked switches. Reads atomics and touches no component, so a state save on
        any thread may ask; call it with the state lock held. */
    bool presetValuesDepart() const;

    /** The preset-modified rule: while the values count as recalled and `departs` (called with the state lock
        held) finds a difference, they stop counting as recalled and the preset is marked modified
        (`presetModified` raised, `isAllPresetValues` cleared). Never on the audio thread. */
    void applyPresetModifiedRule (const std::function<bool()>& departs);

    /** Look-ahead on or off; reports the latency that goes with it. */
    void setOnOff_AHEAD (const bool& on);
    /** Detector source: the side-chain bus (true) or the main input (false). */
    void setSideChain (const bool& external);

    /** The preset file the browser shows. Thread-safe (a host may save the state from a worker thread);
        never used on the audio thread. */
    juce::File getPresetFile() const;
    void setPresetFile (const juce::File& file);

    /** Whether the shown preset was opened from outside the preset menu. Thread-safe like the preset file. */
    bool getIsPresetOutOfChooser() const;
    void setIsPresetOutOfChooser (bool outOfChooser);

    /** Held by whatever reads or replaces the state as a whole (state save and restore, recall, preset
        documents), so that a save never sees half a restore. Never taken on the audio thread. */
    const juce::CriticalSection& getStateLock() const noexcept { return stateLock; }

    /** Makes a state or preset tree the parameter tree's state. A "value" that is not a finite float gives
        the parameter its default, a child without a "value" too; a parameter without a child keeps its
        current value (the framework alone would reset it). */
    void replaceParameterState (const juce::XmlElement& root);

    /** The plain value a parameter of a new instance starts with when the user has no default preset: the
        built-in default state's, taken as `replaceParameterState` takes it. */
    static float getBuiltInStartValue (const juce::AudioProcessorParameter& parameter);

    /** Set by the open editor and called on the message thread after every recall and every change of the
        bus layout, once the linked controls hold their new values; a recall or layout change on another
        thread reaches it asynchronously. Message thread only. */
    std::function<void()> editorRefresh;

    /** Input-gain routing: splits `inputGain` between the main and the detector path. */
    void routeInputGain();
    /** Recomputes `modeIndex` from audition, look-ahead and feedback and raises `modeChanged`. */
    void updateModeIndex();

    /** Builds the parameter layout in host order. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    // Parameter conversions (one per parameter), called by the listeners on the changing thread.
    void inputChanged (const float& v);
    void outputChanged (const float& v);
    void thresholdChanged (const float& v);
    void ratioChanged (const float& v);
    void kneeChanged (const float& v);
    void attackChangedTo (const float& v);
    void releaseChangedTo (const float& v);
    void holdChangedTo (const float& v);
    void diodeChangedTo (const float& v);
    void filterFreqChanged (const float& v);
    void feedbackChanged (const bool& b);
    void dryWetChanged (const float& v);
    void masterChanged (const float& v);
    void onOffSwitched (const bool& b);

    //==============================================================================
    // 1. Strategy selection
    std::atomic<int> modeIndex{ 0 };
    void (ZanOrvoAudioProcessor::*detectorStrategy) (juce::AudioBuffer<float>&) = &ZanOrvoAudioProcessor::peak_LR;
    int detectorBusChannels = 0;
    bool feedbackLatched = false;
    bool auditionLatched = false;
    /** The strategies in use are those of look-ahead (modes 6 to 8). They follow the look-ahead switch only once
        the crossfade to or from the delayed audio has ended (`delayedShare`). */
    bool lookAheadLatched = false;

    // 2. Side-chain filter
    std::atomic<float> filterFreq{ F_DEF };
    SideChainFilter scFilter[2];
    std::atomic<bool> filterChanged{ false };
    int filterType = 0;

    // 3. Block geometry
    int numChannels = 0;
    int numOutputChannels = 0;
    /** The sample rate of the last preparation that sized the look-ahead delay; 0 before the first. */
    double preparedSampleRate = 0.0;

    // 4. Gains and mix. The listeners publish the values (atomics) and raise the ramps' `changed` flags; the
    // audio thread alone decides where each ramp goes, from those values and its on/off state.
    std::atomic<float> inputGain{ 1.0f };
    GainRamp inMainRamp, inDetRamp;
    std::atomic<float> inMainGain{ 0.0f }, inDetGain{ 0.0f };
    GainRamp outputRamp;
    std::atomic<float> outputGain{ 0.0f };
    GainRamp masterRamp;
    std::atomic<float> masterGain{ 0.0f };
    GainRamp thresholdRamp;
    /** The threshold on the normalised level scale (1 + dB / 96), as the listener last set it. */
    std::atomic<float> thresholdScale{ 1.0f };
    MixRamp mixRamp;
    std::atomic<WetDry> wetDryMix{ WetDry{ 0.0f, 0.0f } };
    /** The switch as the listener last set it. */
    std::atomic<bool> isOn{ false };
    /** The audio thread's on/off state: a fresh instance has processed nothing yet; switching off (or the
        host's bypass) fades out over one block, then the audio passes through. Only `followSwitch` and `enter`
        change it. */
    enum class Activity
    {
        fresh,
        active,
        fadingOut,
        inactive
    };
    Activity activity = Activity::fresh;
    /** Whether the audio thread processes (not passing through), for readers on other threads. */
    std::atomic<bool> isActive{ false };
    /** A switch's fade is moving the gain ramps; the threshold and delay ramps wait for it. */
    bool fadeRunning = false;

    // 5. Look-ahead
    std::vector<float> audioRing[2], detectorRing[2], gainRing[2];
    std::vector<int> rampEndPos[2], rampLength[2];
    std::vector<float> rampSlope[2], rampStart[2], rampTarget[2];
    float aheadGain[2]{ 1.0f, 1.0f };
    unsigned writeIndex[2]{ 0, 0 };
    unsigned readIndex[2]{ 0, 0 };
    bool queueActive[2]{ false, false };
    int rampPosition[2]{ 0, 0 };
    int queueHead[2]{ 0, 0 };
    int queueTail[2]{ 0, 0 };
    int plannedLead[2]{ -1, -1 };
    std::atomic<bool> aheadTimeChanged{ false };
    int lookAheadLength = 0;
    DelayRamp aheadDelay;
    std::atomic<float> aheadMs{ 0.0f };
    std::atomic<bool> rampsChanged{ false };
    bool rampsRunning = false;
    /** The delay holds audio from before a preparation, at positions that no longer line up: the next block
        clears it. Every block writes the delay, whether look-ahead is on or off, so that it always holds the
        audio of the last L samples for a switch-on. */
    bool ringsStale = true;
    /** The delay moved on without the look-ahead strategy planning its gains (passed through, auditioned, or
        just switched on): the planned ramps no longer line up with its slots, and the strategy starts a new
        plan from the gain applied last. */
    bool gainPlanStale = false;
    /** The look-ahead switch as of this block. */
    bool delayWanted = false;
    /** How much of the delayed audio the processed audio holds: 0 the input as it comes, 1 the input delayed by
        L. A switch of look-ahead moves it to the other end over `LOOK_AHEAD_CROSSFADE_SECONDS`, so that the
        audio crossfades between the two instead of jumping; the strategies change once it has arrived. */
    float delayedShare = 0.0f;
    float delayedShareStep = 1.0f;

    // Per-sample detector state
    float scLevel[2]{ 0.0f, 0.0f };
    float channelGain[2]{ 1.0f, 1.0f };
    float nextChannelGain[2]{ 1.0f, 1.0f };
    /** Blocks are processed in chunks of this many samples: the scratch arrays below hold one chunk. */
    static constexpr int detectorChunk = 512;
    /** Each channel's detector input (bus `sideChainBus`, channel index wrapped) in the current block. */
    const float* detectorInput[2]{ nullptr, nullptr };
    /** The current chunk's detector: its levels for the strategies that compress (with look-ahead, the
        levels leaving the delayed detector), the input through the side-chain filter (before det) for
        audition and pass-through. */
    float detectorBlock[2][detectorChunk]{};
    /** The static gains of those levels, then the gains applied to the chunk. */
    float gainBlock[2][detectorChunk]{};
    /** Look-ahead: the audio leaving the delay, and the filtered, gained detector input entering it. */
    float delayedBlock[2][detectorChunk]{};
    float enteringBlock[2][detectorChunk]{};
    /** Look-ahead with meters: the levels of the detector leaving the delay with the audio. */
    float leavingLevelBlock[2][detectorChunk]{};
    /** Each sample's `delayedShare` in the current chunk while the audio is being crossfaded. */
    float shareBlock[detectorChunk]{};

    /** The ramped values of each sample of a chunk, recorded before the chunk is processed while ramps run
        (the ramps depend on nothing the chunk computes). */
    struct RampTrack
    {
        float in[detectorChunk], det[detectorChunk], out[detectorChunk], master[detectorChunk], wet[detectorChunk],
            dry[detectorChunk], threshold[detectorChunk];
        int delay[detectorChunk];
        /** The threshold moved during the chunk: the curve takes each sample's threshold from `threshold`. */
        bool thresholdMoves = false;
    };
    RampTrack rampTrack{};

    // 6. The gain computer
    Compressor_ALG compressor;

    // 7. The parameter tree
    juce::AudioProcessorValueTreeState valueTreeState;

    // 8. Settings that are not host parameters
    LinkedValue<float, juce::Slider> fZoom;
    LinkedValue<bool, juce::Button> inpSlider;
    LinkedValue<bool, juce::Button> aheOnOff;
    LinkedValue<float, juce::Slider> aheTime;
    LinkedValue<bool, juce::Button> sideChainSet;
    LinkedValue<bool, juce::Button> audition;

    // 9. Listeners
    ZanParam<float const&> inputParam, outputParam, thresholdParam, ratioParam, kneeParam, attackParam, releaseParam,
        holdParam, diodeParam, filterFreqParam;
    ZanParam<bool const&> feedbackParam;
    ZanParam<float const&> dryWetParam, masterParam;
    ZanParam<bool const&> onOffParam;

    // 10. DSP settings and flags
    std::atomic<bool> paramsChanged{ false };
    std::atomic<float> inputPeak[2]{ { 0.0f }, { 0.0f } };
    std::atomic<float> outputPeak[2]{ { 0.0f }, { 0.0f } };
    std::atomic<float> gainReduction[2]{ { 1.0f }, { 1.0f } };
    std::atomic<float> attackMs{ AT_DEF };
    std::atomic<float> releaseMs{ 250.0f };
    std::atomic<float> holdMs{ 0.0f };
    std::atomic<float> diode{ DI_DEF };
    int sideChainBus = 0;
    std::atomic<int> externalSideChain{ 0 };
    std::atomic<bool> aheadOn{ false }, filterOn{ false }, auditionOn{ false }, inpSliderOn{ false },
        inpMonitorForSC{ false };
    std::atomic<int> feedbackOn{ 0 };
    std::atomic<bool> catchThresh{ true };
    std::atomic<int> zoomID{ 3 };
    std::atomic<float> graphZoom{ -48.0f }, zoomOffset{ 0.0f }, graphLabelStep{ 6.0f };
    std::atomic<bool> inpMonitorForSCSaved{ false };
    std::atomic<bool> editorOpen{ false };
    std::atomic<bool> attackChanged{ false }, releaseChanged{ false }, holdChanged{ false }, diodeChanged{ false };
    std::atomic<int> meterChannels{ 0 };

    // 11. Preset bookkeeping
    std::atomic<int> indexOfChosenPreset{ 1 };
    std::atomic<bool> presetModified{ false };
    std::atomic<bool> modeChanged{ false };
    RecalledValues recalledValues;
    PluginSize pluginSize = 2;
    float pluginHeight = 421.0f;
    std::atomic<bool> presetValuesRecalled{ false };
    std::atomic<bool> isAllPresetValues{ true };
    std::atomic<bool> editorIsResizing{ false };

    //==============================================================================
    // Block processing (audio thread).
    void applyRamp() noexcept;
    void peak_LR (juce::AudioBuffer<float>& buffer);
    void peak_LR_Audition (juce::AudioBuffer<float>& buffer);
    void ahead_LR (juce::AudioBuffer<float>& buffer);
    void ahead_LR_Audition (juce::AudioBuffer<float>& buffer);

private:
    struct MeterPeaks;
    struct PathGains;
    template <bool Ramping> struct ChunkGains;

    /** Processes a block, processed or bypassed by the host. */
    void runBlock (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept;
    /** Follows the on/off state wanted for this block: the switch, unless the host bypasses. */
    void followSwitch (bool on, float numSamples) noexcept;
    void enter (Activity next) noexcept;
    bool aimFadedRamps (bool on, float numSamples) noexcept;
    PathGains currentGains() const noexcept;
    void consumeParameterChanges() noexcept;
    void consumeRampChanges (float numSamples) noexcept;
    void consumeModeChange() noexcept;
    void bindDetector (juce::AudioBuffer<float>& buffer) noexcept;
    void loadDetectorChunk (int start, int length, int channels) noexcept;
    int activeChannels (const juce::AudioBuffer<float>& buffer) const noexcept;
    bool metersWanted() const noexcept;
    void publishMeters (const MeterPeaks& peaks, int channels) noexcept;
    void meterAtRest() noexcept;
    void clearStaleRings() noexcept;
    /** Forgets a channel's planned ramps and starts a new plan, `applied` being the gain applied last and
        `computed` the ballistics' gain. */
    void restartGainPlan (int channel, float applied, float computed) noexcept;
    /** How many slots a channel's detector read lies ahead of the slot leaving the delay next. */
    int readLead (int channel) const noexcept;
    void passThrough (juce::AudioBuffer<float>& buffer) noexcept;
    /** Moves `delayedShare` over a chunk of `length` samples towards the look-ahead switch, each sample's value
        into `shareBlock`. Returns whether the chunk must be crossfaded: false only while the share rests on
        `settled`, the share of the strategies that process the chunk (0 plain, 1 look-ahead). */
    bool moveDelayedShare (int length, float settled) noexcept;
    /** Strategies without look-ahead: stores the chunk's input and its detector levels (`detectorBlock`) in the
        delay, and with `mixing` crossfades the input in `io` towards the delayed audio by `shareBlock`. */
    void storeInDelay (float* const* io, int start, int length, int channels, bool mixing) noexcept;
    /** Which ring's overwritten samples (the delayed signal) a delay write keeps in `delayedBlock`. */
    enum class DelayedRing
    {
        none,
        audio,
        detector
    };
    /** Writes a chunk of one channel's audio and detector into the delay, first keeping what it overwrites in
        the `keep` ring, and moves the channel's positions on, reading `delay` samples behind. */
    void writeDelayChunk (int channel, const float* audioIn, const float* detectorIn, int length, DelayedRing keep,
                          int delay) noexcept;
    /** At the top of an active block: once the crossfade has arrived, the strategies change with the switch. */
    void followLookAheadSwitch() noexcept;
    void selectStrategy() noexcept;
    void settleFilters() noexcept;
    /** A channel's serial state, copied into locals for a chunk: the side-chain filter, the ballistics and the
        gain applied last. */
    struct ChannelCarry
    {
        SideChainFilter::State filter;
        float state;
        int hold;
        float gain;
    };
    ChannelCarry loadCarry (int channel) const noexcept;
    template <bool Feedback, bool Filtered> void storeCarry (int channel, const ChannelCarry& carry) noexcept;
    LookAheadPlanner loadPlanner (int channel) noexcept;
    void storePlanner (int channel, const LookAheadPlanner& planner) noexcept;

    /** Moves the ramps over up to `length` samples and records each sample's values in `rampTrack`; with a
        ring length, stops before a sample whose look-ahead read would reach a slot the chunk writes first.
        Returns the samples recorded. */
    int recordRamps (int length, int ringLength) noexcept;

    /** The next chunk of a block with `remaining` samples left: at most `detectorChunk` long, and while ramps
        run, as long as `recordRamps` (with the ring length) recorded. */
    struct Chunk
    {
        int length;
        bool ramping;
    };
    Chunk nextChunk (int remaining, int ringLength) noexcept;

    /** The static gains of `detectorBlock`'s levels from `from` on, into `gainBlock`, at each sample's
        threshold while one moves. */
    template <int Channels> void staticGains (int from, int count, bool thresholdMoves) noexcept;

    template <bool Feedback, bool Meter> void runPeak (juce::AudioBuffer<float>& buffer) noexcept;
    template <bool Feedback, bool Meter, int Channels, bool Filtered, bool Ramping>
    void peakLoop (float* const* io, int start, int length, MeterPeaks& peaks) noexcept;
    template <bool Meter, bool Ramping>
    void mixPeakChunk (float* x, int channel, int length, const ChunkGains<Ramping>& gains, MeterPeaks& peaks) noexcept;
    /** Calls `play (start, length, gains)` for each chunk of an audition block, with the chunk's detector
        loaded and its gains, ramping or fixed. */
    template <typename Play> void forEachAuditionChunk (int numSamples, int channels, Play&& play) noexcept;
    template <bool Meter> void runAudition (juce::AudioBuffer<float>& buffer) noexcept;
    template <bool Feedback, bool Meter> void runAhead (juce::AudioBuffer<float>& buffer) noexcept;
    /** How many samples from now, at the lead the look-ahead time gives while it stays, before every channel
        plans the read's slot alone at each sample: 0 when it does now. */
    int samplesUntilSteadyPlan (int channels) const noexcept;
    /** A chunk of the look-ahead strategy; `Steady`: the lead stays and each sample plans the read's slot alone. */
    template <bool Feedback, bool Meter, int Channels, bool Filtered, bool Ramping, bool Steady>
    void aheadLoop (float* const* io, int start, int length, MeterPeaks& peaks) noexcept;
    template <bool Meter> void runAheadAudition (juce::AudioBuffer<float>& buffer) noexcept;

    /** Raises a ramp's change flag after its value was published; the audio thread picks it up. */
    void announce (GainRamp& ramp) noexcept;

    // Preset bookkeeping that is not atomic: read and written under `stateLock`.
    juce::CriticalSection stateLock;
    bool isPresetOutOfChooser = false;
    juce::File presetFile;

    /** Brings the registered editor controls in line with the linked values after a recall that ran
        away from the message thread (a host restoring a state from a worker thread). */
    void handleAsyncUpdate() override;

    /** Places the registered look-ahead switch at the step of the stored time, without applying it again. */
    void showLookAheadTime();

    /** Reads the non-parameter settings common to the initial state and a restored state. */
    void readLinkedSettings (const juce::XmlElement& root, bool numericSwitches);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZanOrvoAudioProcessor)
};

/** Asked by the LV2 wrapper (beside createPluginFilter) for the value each parameter's control port
    declares as its default: the value a new instance starts with, which a host puts in the port. */
float JUCE_CALLTYPE getPluginParameterStartValue (const juce::AudioProcessorParameter& parameter);
