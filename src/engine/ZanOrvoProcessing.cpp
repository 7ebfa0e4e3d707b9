// Block processing, gain ramps, the per-sample strategies and look-ahead: everything the audio thread runs.

#include "ZanOrvoAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr int auditionMode = 2;
constexpr int firstLookAheadMode = 6;
constexpr int lookAheadAuditionMode = 8;
constexpr double msToSeconds = 0.001;

/** Output of the strategies without look-ahead: the wet path takes the input gain, the output gain and
    the channel's gain, the dry path the plain input, both the master gain. */
inline float mixPeak (float x, float in, float out, float gain, float wet, float dry, float master) noexcept
{
    const float s = in * x;
    return (wet * s * out * gain + dry * x) * master;
}

/** Output of the look-ahead strategy for the delayed sample dl and the planned gain g. */
inline float mixAhead (float dl, float in, float out, float g, float wet, float dry, float master) noexcept
{
    return (in * dl * g * wet * out + dl * dry) * master;
}

inline int nextRingPosition (int position, int length) noexcept
{
    return position + 1 == length ? 0 : position + 1;
}

inline int ringPositionAhead (int position, int delay, int length) noexcept
{
    const int p = position + delay;
    return p >= length ? p - length : p;
}

template <int N> using Channels = std::integral_constant<int, N>;
template <bool B> using Flag = std::integral_constant<bool, B>;

/** Calls `loop` with the channel count, the side-chain filter and whether ramps run as compile-time constants,
    so that each combination gets a loop of its own. */
template <typename Loop> void withLoopConstants (int channels, bool filtered, bool ramping, Loop&& loop)
{
    auto withRamping = [&] (auto c, auto f)
    {
        if (ramping)
            loop (c, f, Flag<true>{});
        else
            loop (c, f, Flag<false>{});
    };
    auto withFilter = [&] (auto c)
    {
        if (filtered)
            withRamping (c, Flag<true>{});
        else
            withRamping (c, Flag<false>{});
    };
    if (channels == 2)
        withFilter (Channels<2>{});
    else if (channels == 1)
        withFilter (Channels<1>{});
}
} // namespace

/** Static gains computed `span` samples ahead of the ballistics that use them, with their levels. */
struct ZanOrvoAudioProcessor::PendingGains
{
    static constexpr int span = 8;

    void put (int sample, float level, float gain) noexcept
    {
        levels[sample & (span - 1)] = level;
        gains[sample & (span - 1)] = gain;
    }
    float level (int sample) const noexcept { return levels[sample & (span - 1)]; }
    float gain (int sample) const noexcept { return gains[sample & (span - 1)]; }

private:
    float levels[span]{}, gains[span]{};
};

/** The block's highest levels and lowest applied gain per channel, published to the meters once at the
    end of the block instead of a load and a compare-store per sample. */
struct ZanOrvoAudioProcessor::MeterPeaks
{
    float input[2]{ -1.0f, -1.0f };
    float gain[2]{ std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity() };
    float output[2]{ -1.0f, -1.0f };

    void add (int ch, float in, float applied, float out) noexcept
    {
        input[ch] = std::max (input[ch], in);
        gain[ch] = std::min (gain[ch], applied);
        output[ch] = std::max (output[ch], out);
    }
};

/** The ramped gains of the current sample. */
struct ZanOrvoAudioProcessor::PathGains
{
    float in, det, out, master, wet, dry;
};

ZanOrvoAudioProcessor::PathGains ZanOrvoAudioProcessor::currentGains() const noexcept
{
    return { inMainRamp.current, inDetRamp.current, outputRamp.current,
             masterRamp.current, mixRamp.current,   mixRamp.currentDry };
}

//==============================================================================
void ZanOrvoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();

    // A block without samples would turn every ramp step into an infinity: the flags wait for the next one.
    if (numSamples <= 0)
        return;

    const auto n = (float)numSamples;
    followSwitch (n);

    if (activity == Activity::inactive)
    {
        if (modeIndex.load() >= firstLookAheadMode)
        {
            useRings (audioPart | detectorPart);
            delayThroughRings (buffer);
        }
        else
        {
            useRings (noRingParts);
        }
        meterAtRest();
        return;
    }

    juce::ScopedNoDenormals noDenormals;

    for (int ch = numChannels; ch < std::min (numOutputChannels, buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, numSamples);

    consumeParameterChanges();
    consumeRampChanges (n);
    consumeModeChange();
    compressor.refreshCurve();
    bindDetector (buffer);

    if (detectorBusChannels != 0)
    {
        useRings (strategyRingParts);
        (this->*detectorStrategy) (buffer);
    }
    else if (lookAheadLatched)
    {
        // No detector, but the audio must keep the latency the host compensates.
        useRings (audioPart | detectorPart);
        delayThroughRings (buffer);
    }
    else
    {
        useRings (noRingParts);
    }

    settleFilters();

    if (activity == Activity::fadingOut && !fadeRunning)
        enter (Activity::inactive);
}

void ZanOrvoAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    for (int ch = getMainBusNumInputChannels(); ch < std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
         ++ch)
        buffer.clear (ch, 0, numSamples);

    // The host keeps compensating the reported latency while it bypasses us: the audio must still take it.
    if (modeIndex.load() >= firstLookAheadMode)
    {
        juce::ScopedNoDenormals noDenormals;
        useRings (audioPart | detectorPart);
        delayThroughRings (buffer);
    }
    else
    {
        useRings (noRingParts);
    }
}

//==============================================================================
// The on/off state machine. The listener only stores the switch; the audio thread follows it here at the top
// of a block, so that the switch, the fade's targets and the state can never disagree.

void ZanOrvoAudioProcessor::followSwitch (float numSamples) noexcept
{
    const bool on = isOn.load();

    if (activity == Activity::fresh)
    {
        // A fresh instance that starts on fades in from silence; one that starts off holds what a finished
        // switch-off leaves, so that its first switch-on crossfades from the plain audio like any other.
        if (on)
            aimFadedRamps (true, numSamples);
        enter (on ? Activity::active : Activity::inactive);
        return;
    }

    if (on == (activity == Activity::active))
        return;

    // Every faded ramp starts afresh from where it stands towards what goes with the new state, over this block.
    const bool fading = aimFadedRamps (on, numSamples);
    if (on)
        enter (Activity::active);
    else
        enter (fading ? Activity::fadingOut : Activity::inactive);
}

void ZanOrvoAudioProcessor::enter (Activity next) noexcept
{
    activity = next;

    if (next == Activity::inactive)
    {
        // Passing through: wet 0, dry 1 and every gain at unity, which is also where a switch-on starts from.
        for (auto* ramp : { &inMainRamp, &inDetRamp, &outputRamp, &masterRamp })
            ramp->settle (1.0f);
        mixRamp.settleMix ({ 0.0f, 1.0f });
        fadeRunning = false;
    }

    isActive.store (next != Activity::inactive);
}

bool ZanOrvoAudioProcessor::aimFadedRamps (bool on, float numSamples) noexcept
{
    bool moving = false;
    moving |= inMainRamp.start (on ? inMainGain.load() : 1.0f, numSamples);
    moving |= inDetRamp.start (on ? inDetGain.load() : 1.0f, numSamples);
    moving |= outputRamp.start (on ? outputGain.load() : 1.0f, numSamples);
    moving |= masterRamp.start (on ? masterGain.load() : 1.0f, numSamples);
    moving |= mixRamp.startMix (on ? wetDryMix.load() : WetDry{ 0.0f, 1.0f }, numSamples);

    fadeRunning = moving;
    rampsRunning = rampsRunning || moving;
    return moving;
}

//==============================================================================
void ZanOrvoAudioProcessor::consumeParameterChanges() noexcept
{
    if (!paramsChanged.exchange (false))
        return;

    auto& f = compressor.follower;
    const auto fs = (float)getSampleRate();

    if (attackChanged.exchange (false))
    {
        const float t = attackMs.load();
        f.attackCoef = Follower_ALG::coefficient (f.coefNumerator, t, fs);
        f.attackTime = t;
    }

    if (releaseChanged.exchange (false))
    {
        const float t = releaseMs.load();
        f.releaseCoef = Follower_ALG::coefficient (f.coefNumerator, t, fs);
        f.releaseTime = t;
    }

    if (holdChanged.exchange (false))
        f.holdSamples.store (Follower_ALG::holdLength (holdMs.load(), fs));

    if (diodeChanged.exchange (false))
    {
        f.coefNumerator = diode.load();
        f.attackCoef = Follower_ALG::coefficient (f.coefNumerator, f.attackTime, fs);
        f.releaseCoef = Follower_ALG::coefficient (f.coefNumerator, f.releaseTime, fs);
    }
}

void ZanOrvoAudioProcessor::consumeRampChanges (float numSamples) noexcept
{
    if (!rampsChanged.exchange (false))
        return;

    // Each flag is taken before its value is read, so a value published meanwhile raises it again for the
    // next block. While the processor fades out the gains stay aimed at pass-through: a switch-on reads
    // every value afresh.
    const bool on = activity == Activity::active;
    auto follow = [&] (GainRamp& ramp, const std::atomic<float>& value)
    {
        if (ramp.changed.exchange (false) && on && ramp.start (value.load(), numSamples))
            rampsRunning = true;
    };
    follow (inMainRamp, inMainGain);
    follow (inDetRamp, inDetGain);
    follow (outputRamp, outputGain);
    follow (masterRamp, masterGain);
    if (mixRamp.changed.exchange (false) && on && mixRamp.startMix (wetDryMix.load(), numSamples))
        rampsRunning = true;

    // The threshold moves whether on or off; during a switch's fade it waits, and goes on after it.
    if (thresholdRamp.changed.exchange (false) && thresholdRamp.start (thresholdScale.load(), numSamples))
        rampsRunning = true;

    if (aheadTimeChanged.exchange (false))
    {
        const auto wanted = (int)std::round (getSampleRate() * msToSeconds * (double)aheadMs.load());
        const int target = std::clamp (wanted, 0, std::max (0, lookAheadLength - 1));
        if (aheadDelay.start (target, numSamples))
            rampsRunning = true;
    }

    if (filterChanged.exchange (false))
    {
        const auto fs = (float)getSampleRate();
        const float frequency = filterFreq.load();
        for (int ch = 0; ch < numChannels; ++ch)
            scFilter[ch].design (frequency, fs);
    }
}

void ZanOrvoAudioProcessor::consumeModeChange() noexcept
{
    if (!modeChanged.exchange (false))
        return;

    const int mode = modeIndex.load();

    if (mode == lookAheadAuditionMode)
        detectorStrategy = &ZanOrvoAudioProcessor::ahead_LR_Audition;
    else if (mode >= firstLookAheadMode)
        detectorStrategy = &ZanOrvoAudioProcessor::ahead_LR;
    else if (mode == auditionMode)
        detectorStrategy = &ZanOrvoAudioProcessor::peak_LR_Audition;
    else
        detectorStrategy = &ZanOrvoAudioProcessor::peak_LR;

    // Look-ahead audition keeps the detector moving through the delay, but neither stores the programme nor
    // plans gains; the look-ahead strategy uses every part.
    if (mode == lookAheadAuditionMode)
        strategyRingParts = detectorPart;
    else if (mode >= firstLookAheadMode)
        strategyRingParts = audioPart | detectorPart | gainPlanPart;
    else
        strategyRingParts = noRingParts;

    sideChainBus = externalSideChain.load();
    feedbackLatched = feedbackOn.load() == 1;
    lookAheadLatched = mode >= firstLookAheadMode;
}

void ZanOrvoAudioProcessor::bindDetector (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto bus = getBusBuffer (buffer, true, sideChainBus);
    detectorBusChannels = bus.getNumChannels();

    // A detector bus with fewer channels than the main bus (a mono side-chain) feeds every channel.
    for (int ch = 0; ch < 2; ++ch)
        detectorInput[ch] = detectorBusChannels > 0 ? bus.getReadPointer (ch % detectorBusChannels) : nullptr;
}

void ZanOrvoAudioProcessor::loadDetectorChunk (int start, int length, int channels) noexcept
{
    const bool filtered = filterOn.load (relaxed);

    if (filtered && channels == 2)
    {
        // Both filters in one loop: each is a serial chain, and the processor overlaps the two.
        auto left = scFilter[0].load(), right = scFilter[1].load();
        const float* sourceLeft = detectorInput[0] + start;
        const float* sourceRight = detectorInput[1] + start;
        for (int i = 0; i < length; ++i)
        {
            detectorBlock[0][i] = left.processSample (sourceLeft[i]);
            detectorBlock[1][i] = right.processSample (sourceRight[i]);
        }
        scFilter[0].store (left);
        scFilter[1].store (right);
        return;
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* source = detectorInput[ch] + start;
        float* detector = detectorBlock[ch];

        if (filtered)
            scFilter[ch].process (source, detector, length);
        else
            std::memcpy (detector, source, sizeof (float) * (size_t)length);
    }
}

int ZanOrvoAudioProcessor::activeChannels (const juce::AudioBuffer<float>& buffer) const noexcept
{
    return std::min (numChannels, buffer.getNumChannels());
}

bool ZanOrvoAudioProcessor::metersWanted() const noexcept
{
    return editorOpen.load (relaxed) && !editorIsResizing.load (relaxed);
}

void ZanOrvoAudioProcessor::publishMeters (const MeterPeaks& peaks, int channels) noexcept
{
    // Load, compare and store: a reset by the meter timer in between is simply overwritten.
    for (int ch = 0; ch < channels; ++ch)
    {
        if (peaks.input[ch] > inputPeak[ch].load (relaxed))
            inputPeak[ch].store (peaks.input[ch], relaxed);
        if (peaks.gain[ch] < gainReduction[ch].load (relaxed))
            gainReduction[ch].store (peaks.gain[ch], relaxed);
        if (peaks.output[ch] > outputPeak[ch].load (relaxed))
            outputPeak[ch].store (peaks.output[ch], relaxed);
    }
}

void ZanOrvoAudioProcessor::meterAtRest() noexcept
{
    if (!metersWanted())
        return;

    const float applied = mixRamp.current + mixRamp.currentDry;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (inputPeak[ch].load (relaxed) < 0.0f)
            inputPeak[ch].store (0.0f, relaxed);
        if (outputPeak[ch].load (relaxed) < 0.0f)
            outputPeak[ch].store (0.0f, relaxed);
        if (gainReduction[ch].load (relaxed) > applied)
            gainReduction[ch].store (applied, relaxed);
    }
}

void ZanOrvoAudioProcessor::settleFilters() noexcept
{
    const bool filtered = filterOn.load();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // A NaN or infinite input can leave the state non-finite, and the detector with it: the snap clears
        // NaNs but keeps infinities, and does not run at all while the filter is off. Start afresh, so that
        // the next finite input is detected again.
        if (!scFilter[ch].isStateFinite())
            scFilter[ch].reset();
        else if (filtered)
            scFilter[ch].snapToZero();
    }
}

//==============================================================================
// The look-ahead delay: keeping it fresh, and passing audio through it outside the look-ahead strategies.

void ZanOrvoAudioProcessor::useRings (unsigned parts) noexcept
{
    // A part that the last block did not use holds audio or gains from before a pause (look-ahead off,
    // audition, a new preparation) at positions that no longer line up: it is cleared before use, so the
    // delay never replays old audio.
    const unsigned stale = parts & ~liveRingParts;
    liveRingParts = parts;
    if (stale == noRingParts)
        return;

    for (int ch = 0; ch < 2; ++ch)
    {
        if ((stale & audioPart) != 0)
            std::fill (audioRing[ch].begin(), audioRing[ch].end(), 0.0f);

        if ((stale & detectorPart) != 0)
            std::fill (detectorRing[ch].begin(), detectorRing[ch].end(), 0.0f);

        if ((stale & gainPlanPart) != 0)
        {
            std::fill (gainRing[ch].begin(), gainRing[ch].end(), 1.0f);
            std::fill (rampSlope[ch].begin(), rampSlope[ch].end(), 0.0f);
            queueActive[ch] = false;
            queueHead[ch] = 0;
            queueTail[ch] = 0;
            rampPosition[ch] = 0;
            aheadGain[ch] = 1.0f;
        }
    }
}

void ZanOrvoAudioProcessor::delayThroughRings (juce::AudioBuffer<float>& buffer) noexcept
{
    const int length = lookAheadLength;
    const int channels = activeChannels (buffer);
    if (length <= 0 || channels <= 0)
        return;

    const int numSamples = buffer.getNumSamples();
    const bool filtered = filterOn.load (relaxed);
    const float det = inDetRamp.current;
    const int delay = aheadDelay.current;

    for (int ch = 0; ch < channels; ++ch)
    {
        float* io = buffer.getWritePointer (ch);
        float* audio = audioRing[ch].data();
        float* detector = detectorRing[ch].data();
        auto w = (int)writeIndex[ch];

        for (int start = 0; start < numSamples; start += detectorChunk)
        {
            const int len = std::min (detectorChunk, numSamples - start);

            // The side-chain filter runs on silence, so its state decays while nothing is detected.
            float* silence = detectorBlock[ch];
            std::fill (silence, silence + len, 0.0f);
            if (filtered)
                scFilter[ch].process (silence, silence, len);

            for (int i = 0; i < len; ++i)
            {
                const float x = io[start + i];
                io[start + i] = audio[w];
                audio[w] = x;
                detector[w] = silence[i] * det;
                w = nextRingPosition (w, length);
            }
        }

        writeIndex[ch] = (unsigned)w;
        readIndex[ch] = (unsigned)ringPositionAhead (w, delay, length);
    }

    // Decaying on silence, the filter state would otherwise sink into denormals.
    settleFilters();
}

//==============================================================================
void ZanOrvoAudioProcessor::applyRamp() noexcept
{
    if (fadeRunning)
    {
        // Only the fade moves while it runs; the threshold and the delay wait for its end.
        bool fading = false;
        for (auto* ramp : { &inMainRamp, &inDetRamp, &outputRamp, &masterRamp })
            fading = (ramp->running && !ramp->advance()) || fading;
        fading = (mixRamp.running && !mixRamp.advanceMix()) || fading;
        fadeRunning = fading;
        return;
    }

    bool moving = false;
    for (auto* ramp : { &inMainRamp, &inDetRamp, &outputRamp, &masterRamp })
        moving = (ramp->running && !ramp->advance()) || moving;

    if (thresholdRamp.running)
    {
        moving = !thresholdRamp.advance() || moving;
        // The knee follows the moving threshold sample by sample.
        compressor.setThreshold (thresholdRamp.current);
    }

    if (aheadDelay.running)
    {
        if (aheadDelay.advance())
            aheadDelay.running = false;
        else
            moving = true;
    }

    moving = (mixRamp.running && !mixRamp.advanceMix()) || moving;

    if (!moving)
        rampsRunning = false;
}

//==============================================================================
// Strategies without look-ahead.

void ZanOrvoAudioProcessor::peak_LR (juce::AudioBuffer<float>& buffer)
{
    const bool feedback = feedbackLatched;
    if (metersWanted())
        feedback ? runPeak<true, true> (buffer) : runPeak<false, true> (buffer);
    else
        feedback ? runPeak<true, false> (buffer) : runPeak<false, false> (buffer);
}

template <bool Feedback, bool Meter> void ZanOrvoAudioProcessor::runPeak (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int channels = activeChannels (buffer);
    const bool filtered = filterOn.load (relaxed);
    float* const* io = buffer.getArrayOfWritePointers();
    MeterPeaks peaks;

    for (int start = 0; start < numSamples; start += detectorChunk)
    {
        const int len = std::min (detectorChunk, numSamples - start);
        withLoopConstants (
            channels, filtered, rampsRunning,
            [&] (auto c, auto f, auto r) {
                peakLoop<Feedback, Meter, decltype (c)::value, decltype (f)::value, decltype (r)::value> (io, start,
                                                                                                          len, peaks);
            });
    }

    if constexpr (Meter)
        publishMeters (peaks, channels);
}

template <bool Feedback, bool Meter, int Channels, bool Filtered, bool Ramping>
void ZanOrvoAudioProcessor::peakLoop (float* const* io, int start, int length, MeterPeaks& peaks) noexcept
{
    // While ramps run, every sample may see new gains and, during a threshold ramp, a new curve, so both are
    // read where they live. Otherwise they are constants of the chunk, held in locals. Either way every
    // sample goes through the same steps below, so the two loops give the same output to the bit.
    PathGains g = currentGains();
    const GainCurve steadyCurve = compressor.curve;
    const GainCurve& curve = Ramping ? compressor.curve : steadyCurve;
    auto& follower = compressor.follower;
    const float attack = follower.attackCoef, release = follower.releaseCoef;
    const int holdLength = follower.holdSamples.load (relaxed);
    const bool monitor = inpMonitorForSC.load (relaxed);

    // One lane per channel, kept in locals: the side-chain filter and the ballistics are serial chains,
    // and with both channels in one loop the processor overlaps all four of them.
    struct Lane
    {
        SideChainFilter::State filter;
        float state;
        int hold;
        float gain;
        float level;
        float* x;
        const float* detector;
        PendingGains pending;
    };
    auto makeLane = [&] (int c)
    {
        return Lane{ scFilter[c].load(), follower.gainState[c], follower.holdCounter[c],  channelGain[c],
                     scLevel[c],         io[c] + start,         detectorInput[c] + start, {} };
    };
    Lane a = makeLane (0);
    Lane b = makeLane (Channels > 1 ? 1 : 0);

    // The detector may be this very channel: it is read before (or, pipelined, ahead of) the output.
    auto detect = [&] (Lane& lane, int i)
    {
        float d = lane.detector[i];
        if constexpr (Filtered)
            d = lane.filter.processSample (d);
        return std::abs (d * g.det);
    };

    auto ballistics = [&] (Lane& lane, float staticGain)
    { return Follower_ALG::advance (staticGain, lane.state, lane.hold, attack, release, holdLength); };

    auto output = [&] (Lane& lane, int c, int i, float applied)
    {
        const float xi = lane.x[i];
        const float y = mixPeak (xi, g.in, g.out, applied, g.wet, g.dry, g.master);
        lane.x[i] = y;
        if constexpr (Meter)
            peaks.add (c, monitor ? lane.level : std::abs (g.in * xi), g.wet * applied + g.dry, std::abs (y));
    };

    // Without feedback the static gain depends on the detector alone, so it may be computed ahead.
    auto finish = [&] (Lane& lane, int c, int i, float level, float staticGain)
    {
        lane.level = level;
        lane.gain = ballistics (lane, staticGain);
        output (lane, c, i, lane.gain);
    };

    // One sample of one channel.
    auto sample = [&] (Lane& lane, int c, int i)
    {
        if constexpr (Feedback)
        {
            // The detector hears the signal as the previous sample's gain and the output gain shaped it, so
            // the curve sits on the ballistics' serial chain.
            lane.level = detect (lane, i);
            const float applied = lane.gain;
            lane.gain = ballistics (lane, curve.gain (lane.level * applied * g.out));
            output (lane, c, i, applied);
        }
        else
        {
            const float level = detect (lane, i);
            finish (lane, c, i, level, curve.gain (level));
        }
    };

    if constexpr (Ramping || Feedback)
    {
        for (int i = 0; i < length; ++i)
        {
            if constexpr (Ramping)
            {
                if (rampsRunning)
                {
                    applyRamp();
                    g = currentGains();
                }
            }
            sample (a, 0, i);
            if constexpr (Channels > 1)
                sample (b, 1, i);
        }
    }
    else
    {
        // The static gains are computed a few samples ahead of the ballistics, so that the logarithm and
        // power of a loud sample never stall their chain.
        auto compute = [&] (Lane& lane, int i)
        {
            const float level = detect (lane, i);
            lane.pending.put (i, level, curve.gain (level));
        };
        auto pipelined = [&] (Lane& lane, int c, int i)
        {
            const float level = lane.pending.level (i), staticGain = lane.pending.gain (i);
            if (i + PendingGains::span < length)
                compute (lane, i + PendingGains::span);
            finish (lane, c, i, level, staticGain);
        };

        for (int i = 0; i < std::min (length, PendingGains::span); ++i)
        {
            compute (a, i);
            if constexpr (Channels > 1)
                compute (b, i);
        }
        for (int i = 0; i < length; ++i)
        {
            pipelined (a, 0, i);
            if constexpr (Channels > 1)
                pipelined (b, 1, i);
        }
    }

    auto store = [&] (const Lane& lane, int c)
    {
        if constexpr (Filtered)
            scFilter[c].store (lane.filter);
        follower.gainState[c] = lane.state;
        follower.holdCounter[c] = lane.hold;
        channelGain[c] = lane.gain;
        scLevel[c] = lane.level;
        if constexpr (Feedback)
            nextChannelGain[c] = lane.gain;
    };
    store (a, 0);
    if constexpr (Channels > 1)
        store (b, 1);
}

void ZanOrvoAudioProcessor::peak_LR_Audition (juce::AudioBuffer<float>& buffer)
{
    metersWanted() ? runAudition<true> (buffer) : runAudition<false> (buffer);
}

template <bool Meter> void ZanOrvoAudioProcessor::runAudition (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int channels = activeChannels (buffer);
    float* const* io = buffer.getArrayOfWritePointers();
    MeterPeaks peaks;

    // The user hears the filtered, gained detector in place of the programme; the gain computer rests.
    for (int start = 0; start < numSamples; start += detectorChunk)
    {
        const int len = std::min (detectorChunk, numSamples - start);
        loadDetectorChunk (start, len, channels);

        for (int i = 0; i < len; ++i)
        {
            if (rampsRunning)
                applyRamp();
            else if (!Meter)
            {
                // Nothing moves for the rest of the chunk: one multiply per sample.
                const float det = inDetRamp.current;
                for (int ch = 0; ch < channels; ++ch)
                    for (int k = i; k < len; ++k)
                        io[ch][start + k] = detectorBlock[ch][k] * det;
                break;
            }

            const float det = inDetRamp.current, applied = mixRamp.current + mixRamp.currentDry;
            for (int ch = 0; ch < channels; ++ch)
            {
                const float d = detectorBlock[ch][i] * det;
                io[ch][start + i] = d;
                if constexpr (Meter)
                    peaks.add (ch, 0.0f, applied, std::abs (d));
            }
        }
    }

    if constexpr (Meter)
        publishMeters (peaks, channels);
}

//==============================================================================
// Look-ahead.

LookAheadPlanner ZanOrvoAudioProcessor::loadPlanner (int channel) noexcept
{
    LookAheadPlanner planner{ gainRing[channel].data(),
                              rampEndPos[channel].data(),
                              rampLength[channel].data(),
                              rampSlope[channel].data(),
                              rampStart[channel].data(),
                              rampTarget[channel].data(),
                              lookAheadLength };
    planner.aheadGain = aheadGain[channel];
    planner.queueActive = queueActive[channel];
    planner.rampPosition = rampPosition[channel];
    planner.queueHead = queueHead[channel];
    planner.queueTail = queueTail[channel];
    return planner;
}

void ZanOrvoAudioProcessor::storePlanner (int channel, const LookAheadPlanner& planner) noexcept
{
    aheadGain[channel] = planner.aheadGain;
    queueActive[channel] = planner.queueActive;
    rampPosition[channel] = planner.rampPosition;
    queueHead[channel] = planner.queueHead;
    queueTail[channel] = planner.queueTail;
}

void ZanOrvoAudioProcessor::ahead_LR (juce::AudioBuffer<float>& buffer)
{
    const bool feedback = feedbackLatched;
    if (metersWanted())
        feedback ? runAhead<true, true> (buffer) : runAhead<false, true> (buffer);
    else
        feedback ? runAhead<true, false> (buffer) : runAhead<false, false> (buffer);
}

template <bool Feedback, bool Meter> void ZanOrvoAudioProcessor::runAhead (juce::AudioBuffer<float>& buffer) noexcept
{
    const int length = lookAheadLength;
    const int channels = activeChannels (buffer);
    if (length <= 0)
        return;

    const int numSamples = buffer.getNumSamples();
    const bool filtered = filterOn.load (relaxed);
    float* const* io = buffer.getArrayOfWritePointers();
    MeterPeaks peaks;

    for (int start = 0; start < numSamples;)
    {
        // The steady loop reads the delayed detector of a whole chunk before it writes the chunk's new
        // detector values; that is only right while no slot is read after it was written, that is while
        // the chunk plus the look-ahead time fits the delay.
        const int len = std::min ({ detectorChunk, numSamples - start, std::max (1, length - aheadDelay.current) });
        withLoopConstants (
            channels, filtered, rampsRunning,
            [&] (auto c, auto f, auto r) {
                aheadLoop<Feedback, Meter, decltype (c)::value, decltype (f)::value, decltype (r)::value> (io, start,
                                                                                                           len, peaks);
            });
        start += len;
    }

    if constexpr (Meter)
        publishMeters (peaks, channels);
}

template <bool Feedback, bool Meter, int Channels, bool Filtered, bool Ramping>
void ZanOrvoAudioProcessor::aheadLoop (float* const* io, int start, int length, MeterPeaks& peaks) noexcept
{
    // As in the strategies without look-ahead: while ramps run, gains, curve and look-ahead time are read
    // where they live at every sample, otherwise held in locals; every sample goes through the same steps.
    PathGains g = currentGains();
    const GainCurve steadyCurve = compressor.curve;
    const GainCurve& curve = Ramping ? compressor.curve : steadyCurve;
    auto& follower = compressor.follower;
    const float attack = follower.attackCoef, release = follower.releaseCoef;
    const int holdLength = follower.holdSamples.load (relaxed);
    const bool monitor = inpMonitorForSC.load (relaxed);
    const int ringLength = lookAheadLength;
    int delay = aheadDelay.current;

    // Every per-channel value lives in a local lane, the planner's queue state included, so that nothing on
    // the serial chains goes through memory.
    struct Lane
    {
        SideChainFilter::State filter;
        float state;
        int hold;
        float gain;
        float level;
        int write;
        int read;
        LookAheadPlanner planner;
        float* x;
        const float* detectorIn;
        float* audio;
        float* detector;
        const float* levels;
        const float* gains;
    };
    auto makeLane = [&] (int c)
    {
        return Lane{ scFilter[c].load(),
                     follower.gainState[c],
                     follower.holdCounter[c],
                     channelGain[c],
                     scLevel[c],
                     (int)writeIndex[c],
                     (int)readIndex[c],
                     loadPlanner (c),
                     io[c] + start,
                     detectorInput[c] + start,
                     audioRing[c].data(),
                     detectorRing[c].data(),
                     detectorBlock[c],
                     gainBlock[c] };
    };

    Lane a = makeLane (0);
    Lane b = makeLane (Channels > 1 ? 1 : 0);

    // Steady and without feedback the static gain depends on the delayed detector alone: the levels of the
    // whole chunk are read first and their gains computed as a block, off the ballistics' chain and
    // vectorised. No slot read here is written by the chunk before its turn (the caller keeps the chunk
    // short enough).
    if constexpr (!Feedback && !Ramping)
    {
        for (int c = 0; c < Channels; ++c)
        {
            const float* detector = detectorRing[c].data();
            float* levels = detectorBlock[c];
            int position = (int)readIndex[c];
            for (int i = 0; i < length;)
            {
                const int run = std::min (length - i, ringLength - position);
                for (int k = 0; k < run; ++k)
                    levels[i + k] = std::abs (detector[position + k]);
                i += run;
                position = 0;
            }
            curve.gains (levels, gainBlock[c], length);
        }
    }

    auto ballistics = [&] (Lane& lane, float staticGain)
    { return Follower_ALG::advance (staticGain, lane.state, lane.hold, attack, release, holdLength); };

    // One sample of one channel; the caller wraps the ring positions.
    auto sample = [&] (Lane& lane, int c, int i)
    {
        const int w = lane.write;

        // Without feedback the planner receives this sample's gain, with feedback the previous one.
        float next = lane.gain;
        if constexpr (Feedback)
        {
            lane.level = std::abs (lane.detector[lane.read]);
            next = ballistics (lane, curve.gain (lane.level * lane.gain));
        }
        else if constexpr (Ramping)
        {
            lane.level = std::abs (lane.detector[lane.read]);
            lane.gain = ballistics (lane, curve.gain (lane.level));
        }
        else
        {
            lane.level = lane.levels[i];
            lane.gain = ballistics (lane, lane.gains[i]);
        }

        const float x = lane.x[i];
        float d = lane.detectorIn[i];
        if constexpr (Filtered)
            d = lane.filter.processSample (d);

        lane.planner.run (lane.gain, w, lane.read, delay);
        const float applied = lane.planner.aheadGain;

        const float dl = lane.audio[w];
        const float y = mixAhead (dl, g.in, g.out, applied, g.wet, g.dry, g.master);
        lane.x[i] = y;

        if constexpr (Meter)
        {
            lane.level = std::abs (lane.detector[w]); // the detector sample that belongs to dl
            peaks.add (c, monitor ? lane.level : std::abs (g.in * dl), applied * g.wet + g.dry, std::abs (y));
        }

        lane.audio[w] = x;
        lane.detector[w] = d * g.det;

        ++lane.write;
        ++lane.read;

        if constexpr (Feedback)
            lane.gain = next;
    };

    if constexpr (Ramping)
    {
        // The look-ahead time may move at every sample: the read position follows it from the next sample.
        auto follow = [&] (Lane& lane)
        {
            if (lane.write == ringLength)
                lane.write = 0;
            lane.read = ringPositionAhead (lane.write, delay, ringLength);
        };
        for (int i = 0; i < length; ++i)
        {
            if (rampsRunning)
            {
                applyRamp();
                g = currentGains();
                delay = aheadDelay.current;
            }
            sample (a, 0, i);
            follow (a);
            if constexpr (Channels > 1)
            {
                sample (b, 1, i);
                follow (b);
            }
        }
    }
    else
    {
        // In runs of samples over which no ring position wraps, so that the loop does no wrapping of its own.
        auto samplesToWrap = [ringLength] (const Lane& lane) { return ringLength - std::max (lane.write, lane.read); };
        auto wrap = [ringLength] (Lane& lane)
        {
            for (int* position : { &lane.write, &lane.read })
                if (*position == ringLength)
                    *position = 0;
        };

        for (int i = 0; i < length;)
        {
            int end = i + std::min (length - i, samplesToWrap (a));
            if constexpr (Channels > 1)
                end = std::min (end, i + samplesToWrap (b));

            for (; i < end; ++i)
            {
                sample (a, 0, i);
                if constexpr (Channels > 1)
                    sample (b, 1, i);
            }

            wrap (a);
            if constexpr (Channels > 1)
                wrap (b);
        }
    }

    auto store = [&] (const Lane& lane, int c)
    {
        if constexpr (Filtered)
            scFilter[c].store (lane.filter);
        follower.gainState[c] = lane.state;
        follower.holdCounter[c] = lane.hold;
        channelGain[c] = lane.gain;
        if constexpr (Feedback)
            nextChannelGain[c] = lane.gain;
        scLevel[c] = lane.level;
        writeIndex[c] = (unsigned)lane.write;
        readIndex[c] = (unsigned)lane.read;
        storePlanner (c, lane.planner);
    };
    store (a, 0);
    if constexpr (Channels > 1)
        store (b, 1);
}

void ZanOrvoAudioProcessor::ahead_LR_Audition (juce::AudioBuffer<float>& buffer)
{
    metersWanted() ? runAheadAudition<true> (buffer) : runAheadAudition<false> (buffer);
}

template <bool Meter> void ZanOrvoAudioProcessor::runAheadAudition (juce::AudioBuffer<float>& buffer) noexcept
{
    const int length = lookAheadLength;
    const int channels = activeChannels (buffer);
    if (length <= 0)
        return;

    const int numSamples = buffer.getNumSamples();
    float* const* io = buffer.getArrayOfWritePointers();
    MeterPeaks peaks;

    for (int start = 0; start < numSamples; start += detectorChunk)
    {
        const int len = std::min (detectorChunk, numSamples - start);
        loadDetectorChunk (start, len, channels);

        for (int i = 0; i < len; ++i)
        {
            if (rampsRunning)
                applyRamp();

            const float det = inDetRamp.current, applied = mixRamp.current + mixRamp.currentDry;
            const int delay = aheadDelay.current;

            for (int ch = 0; ch < channels; ++ch)
            {
                float* detector = detectorRing[ch].data();
                const auto w = (int)writeIndex[ch];

                const float v = detector[w];
                io[ch][start + i] = v;
                if constexpr (Meter)
                    peaks.add (ch, 0.0f, applied, std::abs (v));

                detector[w] = detectorBlock[ch][i] * det;

                const int next = nextRingPosition (w, length);
                writeIndex[ch] = (unsigned)next;
                readIndex[ch] = (unsigned)ringPositionAhead (next, delay, length);
            }
        }
    }

    if constexpr (Meter)
        publishMeters (peaks, channels);
}
