// Block processing, gain ramps, the per-sample strategies and look-ahead: everything the audio thread runs.

#include "ZanOrvoAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr int auditionMode = 2;
constexpr int firstLookAheadMode = 6;
constexpr int lookAheadAuditionMode = 8;
constexpr double msToSeconds = 0.001;
constexpr int staleOffBlocksBeforeFade = 2;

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

//==============================================================================
void ZanOrvoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();

    // A block without samples would turn every ramp step into an infinity: the flags wait for the next one.
    if (numSamples <= 0)
        return;

    reconcileActivity();

    if (!isActive.load())
    {
        if (modeIndex.load() >= firstLookAheadMode)
            delayThroughRings (buffer);
        else
            markRingsStale();
        meterAtRest();
        return;
    }

    juce::ScopedNoDenormals noDenormals;

    for (int ch = numChannels; ch < std::min (numOutputChannels, buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, numSamples);

    consumeParameterChanges();
    consumeRampChanges (numSamples);
    consumeModeChange();

    if (compressor.curveChanged.exchange (false, std::memory_order_acquire))
        compressor.refreshCurve();

    bindDetector (buffer);

    if (detectorBusChannels != 0)
        (this->*detectorStrategy) (buffer);
    else if (lookAheadLatched)
        delayThroughRings (buffer); // no detector, but the audio must keep the latency the host compensates
    else
        markRingsStale();

    settleFilters();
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
        delayThroughRings (buffer);
    }
    else
    {
        markRingsStale();
    }
}

//==============================================================================
void ZanOrvoAudioProcessor::reconcileActivity() noexcept
{
    // The end of a fade stores the `isOn` it read; a switch in that instant can leave `isActive` behind.
    const bool on = isOn.load();
    if (fadeRunning || on == isActive.load())
    {
        staleOffBlocks = 0;
        return;
    }

    if (on)
    {
        // The switch-on that raced the fade's end has its flags pending: it fades in from here.
        isActive.store (true);
        return;
    }

    // Switched off, still processing, nothing fading and nothing pending. A switch being written right now
    // shows `isOn` before its targets and flags, so fade out on our own only when this outlasts a block.
    if (onOffChanged.load() || ++staleOffBlocks < staleOffBlocksBeforeFade)
        return;

    staleOffBlocks = 0;
    onOffChanged.store (true);
    rampsChanged.store (true);
}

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

void ZanOrvoAudioProcessor::consumeRampChanges (int numSamples) noexcept
{
    if (!rampsChanged.exchange (false))
        return;

    const auto n = (float)numSamples;

    if (onOffChanged.exchange (false))
    {
        for (auto* ramp : { &inMainRamp, &inDetRamp, &outputRamp, &masterRamp })
            ramp->start (n, true);
        mixRamp.start (n, true);

        fadeRunning = inMainRamp.fading || inDetRamp.fading || outputRamp.fading || masterRamp.fading || mixRamp.fading;
        if (fadeRunning)
            rampsRunning = true;
        else
            isActive.store (isOn.load()); // nothing to fade: the switch takes effect with the next block

        // The switch stopped the threshold where it stood; it goes on to its target once the fade is over.
        if (thresholdRamp.current != thresholdRamp.target.load())
            thresholdRamp.changed.store (true);
    }

    for (auto* ramp :
         { &inMainRamp, &inDetRamp, &outputRamp, &masterRamp, static_cast<GainRamp*> (&mixRamp), &thresholdRamp })
        if (ramp->changed.exchange (false) && ramp->start (n, false))
            rampsRunning = true;

    if (aheadTimeChanged.exchange (false))
    {
        const auto wanted = (int)std::round (getSampleRate() * msToSeconds * (double)aheadMs.load());
        const int target = std::clamp (wanted, 0, std::max (0, lookAheadLength - 1));
        if (aheadDelay.start (target, n))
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
    const int feedback = feedbackOn.load();

    if (mode == lookAheadAuditionMode)
        detectorStrategy = &ZanOrvoAudioProcessor::ahead_LR_Audition;
    else if (mode >= firstLookAheadMode)
        detectorStrategy = &ZanOrvoAudioProcessor::ahead_LR;
    else if (mode == auditionMode)
        detectorStrategy = &ZanOrvoAudioProcessor::peak_LR_Audition;
    else
        detectorStrategy = &ZanOrvoAudioProcessor::peak_LR;

    channelStrategy = feedback != 0 ? &ZanOrvoAudioProcessor::unlinked_LR_FB : &ZanOrvoAudioProcessor::unlinked_LR;
    sideChainBus = externalSideChain.load();
    feedbackLatched = feedback == 1;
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
    chunkStart = start;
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

void ZanOrvoAudioProcessor::refreshRings (bool audio, bool detector, bool gainPlan) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        if (audio && !audioRingLive)
            std::fill (audioRing[ch].begin(), audioRing[ch].end(), 0.0f);

        if (detector && !detectorRingLive)
            std::fill (detectorRing[ch].begin(), detectorRing[ch].end(), 0.0f);

        if (gainPlan && !gainPlanLive)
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

    audioRingLive = audioRingLive || audio;
    detectorRingLive = detectorRingLive || detector;
    gainPlanLive = gainPlanLive || gainPlan;
}

void ZanOrvoAudioProcessor::markRingsStale() noexcept
{
    audioRingLive = false;
    detectorRingLive = false;
    gainPlanLive = false;
}

void ZanOrvoAudioProcessor::delayThroughRings (juce::AudioBuffer<float>& buffer) noexcept
{
    const int length = lookAheadLength;
    const int channels = activeChannels (buffer);
    if (length <= 0 || channels <= 0)
        return;

    refreshRings (true, true, false);
    gainPlanLive = false;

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
        // Only the fade moves while it runs; ordinary ramps, the threshold and the delay wait for its end.
        bool stillFading = false;
        for (auto* ramp : { &inMainRamp, &inDetRamp, &outputRamp, &masterRamp })
        {
            if (ramp->fading && ramp->advance())
                ramp->fading = false;
            stillFading = stillFading || ramp->fading;
        }
        if (mixRamp.fading && mixRamp.advanceMix())
            mixRamp.fading = false;
        stillFading = stillFading || mixRamp.fading;

        if (!stillFading)
        {
            isActive.store (isOn.load());
            fadeRunning = false;
        }
        return;
    }

    bool moving = false;
    for (auto* ramp : { &inMainRamp, &inDetRamp, &outputRamp, &masterRamp })
    {
        if (!ramp->running.load (relaxed))
            continue;
        if (ramp->advance())
            ramp->running.store (false, relaxed);
        else
            moving = true;
    }

    if (thresholdRamp.running.load (relaxed))
    {
        if (thresholdRamp.advance())
            thresholdRamp.running.store (false, relaxed);
        else
            moving = true;

        // The knee follows the moving threshold sample by sample.
        compressor.curveThreshold.store (thresholdRamp.current, relaxed);
        compressor.verifyMaxKnee();
        compressor.prepCoefficients();
        compressor.refreshCurve();
    }

    if (aheadDelay.running)
    {
        if (aheadDelay.advance())
            aheadDelay.running = false;
        else
            moving = true;
    }

    if (mixRamp.running.load (relaxed))
    {
        if (mixRamp.advanceMix())
            mixRamp.running.store (false, relaxed);
        else
            moving = true;
    }

    // A ramp stopped by the message thread (a switch clears the running flags) counts as ended here.
    if (!moving)
        rampsRunning = false;
}

//==============================================================================
// Strategies without look-ahead.

float ZanOrvoAudioProcessor::unlinked_LR (juce::AudioBuffer<float>& buffer, int& channel, int& sample)
{
    const float d = detectorBlock[channel][sample - chunkStart] * inDetRamp.current;
    scLevel[channel] = std::abs (d);
    channelGain[channel] = compressor.calcAttenuatorGR (scLevel[channel], channel);
    return buffer.getReadPointer (channel)[sample];
}

float ZanOrvoAudioProcessor::unlinked_LR_FB (juce::AudioBuffer<float>& buffer, int& channel, int& sample)
{
    const float d = detectorBlock[channel][sample - chunkStart] * inDetRamp.current;
    scLevel[channel] = std::abs (d);
    // The detector hears the signal as the previous sample's gain and the output gain shaped it.
    const float level = scLevel[channel] * channelGain[channel] * outputRamp.current;
    nextChannelGain[channel] = compressor.calcAttenuatorGR (level, channel);
    return buffer.getReadPointer (channel)[sample];
}

void ZanOrvoAudioProcessor::peak_LR (juce::AudioBuffer<float>& buffer)
{
    const bool feedback = channelStrategy == &ZanOrvoAudioProcessor::unlinked_LR_FB;
    if (metersWanted())
        feedback ? runPeak<true, true> (buffer) : runPeak<false, true> (buffer);
    else
        feedback ? runPeak<true, false> (buffer) : runPeak<false, false> (buffer);
}

template <bool Feedback, bool Meter> void ZanOrvoAudioProcessor::runPeak (juce::AudioBuffer<float>& buffer) noexcept
{
    markRingsStale();

    const int numSamples = buffer.getNumSamples();
    const int channels = activeChannels (buffer);
    MeterPeaks peaks;

    const bool filtered = filterOn.load (relaxed);
    float* const* io = buffer.getArrayOfWritePointers();

    for (int start = 0; start < numSamples; start += detectorChunk)
    {
        const int len = std::min (detectorChunk, numSamples - start);

        // While ramps run every sample sees new gains; otherwise they are constants of the chunk and the
        // register-resident loop gives the same results.
        if (rampsRunning)
        {
            loadDetectorChunk (start, len, channels);
            peakPerSample<Feedback, Meter> (buffer, start, len, channels, peaks);
        }
        else if (channels == 2)
        {
            filtered ? peakSteady<Feedback, Meter, 2, true> (io, start, len, peaks)
                     : peakSteady<Feedback, Meter, 2, false> (io, start, len, peaks);
        }
        else if (channels == 1)
        {
            filtered ? peakSteady<Feedback, Meter, 1, true> (io, start, len, peaks)
                     : peakSteady<Feedback, Meter, 1, false> (io, start, len, peaks);
        }
    }

    if constexpr (Meter)
        publishMeters (peaks, channels);
}

template <bool Feedback, bool Meter>
void ZanOrvoAudioProcessor::peakPerSample (juce::AudioBuffer<float>& buffer, int start, int length, int channels,
                                           MeterPeaks& peaks) noexcept
{
    constexpr auto step = Feedback ? &ZanOrvoAudioProcessor::unlinked_LR_FB : &ZanOrvoAudioProcessor::unlinked_LR;
    const bool monitor = inpMonitorForSC.load (relaxed);
    float* const* io = buffer.getArrayOfWritePointers();

    for (int i = start; i < start + length; ++i)
    {
        if (rampsRunning)
            applyRamp();

        const float in = inMainRamp.current, out = outputRamp.current, master = masterRamp.current;
        const float wet = mixRamp.current, dry = mixRamp.currentDry;

        for (int ch = 0; ch < channels; ++ch)
        {
            const float x = (this->*step) (buffer, ch, i);
            const float y = mixPeak (x, in, out, channelGain[ch], wet, dry, master);
            io[ch][i] = y;

            if constexpr (Meter)
                peaks.add (ch, monitor ? scLevel[ch] : std::abs (in * x), wet * channelGain[ch] + dry, std::abs (y));

            if constexpr (Feedback)
                channelGain[ch] = nextChannelGain[ch];
        }
    }
}

template <bool Feedback, bool Meter, int Channels, bool Filtered>
void ZanOrvoAudioProcessor::peakSteady (float* const* io, int start, int length, MeterPeaks& peaks) noexcept
{
    const float in = inMainRamp.current, det = inDetRamp.current, out = outputRamp.current;
    const float master = masterRamp.current, wet = mixRamp.current, dry = mixRamp.currentDry;
    const GainCurve curve = compressor.curve;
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
        return std::abs (d * det);
    };

    auto output = [&] (Lane& lane, int c, int i, float applied)
    {
        const float xi = lane.x[i];
        const float y = mixPeak (xi, in, out, applied, wet, dry, master);
        lane.x[i] = y;
        if constexpr (Meter)
            peaks.add (c, monitor ? lane.level : std::abs (in * xi), wet * applied + dry, std::abs (y));
    };

    if constexpr (Feedback)
    {
        // The detector hears the signal as the previous sample's gain and the output gain shaped it, so the
        // curve sits on the ballistics' serial chain.
        auto sample = [&] (Lane& lane, int c, int i)
        {
            lane.level = detect (lane, i);
            const float applied = lane.gain;
            lane.gain = Follower_ALG::advance (curve.gain (lane.level * applied * out), lane.state, lane.hold, attack,
                                               release, holdLength);
            output (lane, c, i, applied);
        };
        for (int i = 0; i < length; ++i)
        {
            sample (a, 0, i);
            if constexpr (Channels > 1)
                sample (b, 1, i);
        }
    }
    else
    {
        // Without feedback the static gain depends on the detector alone: it is computed a few samples ahead
        // of the ballistics, so that the logarithm and power of a loud sample never stall their chain.
        auto compute = [&] (Lane& lane, int i)
        {
            const float level = detect (lane, i);
            lane.pending.put (i, level, curve.gain (level));
        };
        auto sample = [&] (Lane& lane, int c, int i)
        {
            lane.level = lane.pending.level (i);
            const float staticGain = lane.pending.gain (i);
            if (i + PendingGains::span < length)
                compute (lane, i + PendingGains::span);
            lane.gain = Follower_ALG::advance (staticGain, lane.state, lane.hold, attack, release, holdLength);
            output (lane, c, i, lane.gain);
        };

        for (int i = 0; i < std::min (length, PendingGains::span); ++i)
        {
            compute (a, i);
            if constexpr (Channels > 1)
                compute (b, i);
        }
        for (int i = 0; i < length; ++i)
        {
            sample (a, 0, i);
            if constexpr (Channels > 1)
                sample (b, 1, i);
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
    markRingsStale();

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

void ZanOrvoAudioProcessor::lookAheadCalculations (const int& channel) noexcept
{
    auto planner = loadPlanner (channel);
    planner.run (channelGain[channel], (int)writeIndex[channel], (int)readIndex[channel], aheadDelay.current);
    storePlanner (channel, planner);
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

    refreshRings (true, true, true);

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

        if (rampsRunning)
        {
            loadDetectorChunk (start, len, channels);
            aheadPerSample<Feedback, Meter> (io, start, len, channels, peaks);
        }
        else if (channels == 2)
        {
            filtered ? aheadSteady<Feedback, Meter, 2, true> (io, start, len, peaks)
                     : aheadSteady<Feedback, Meter, 2, false> (io, start, len, peaks);
        }
        else if (channels == 1)
        {
            filtered ? aheadSteady<Feedback, Meter, 1, true> (io, start, len, peaks)
                     : aheadSteady<Feedback, Meter, 1, false> (io, start, len, peaks);
        }
        start += len;
    }

    if constexpr (Meter)
        publishMeters (peaks, channels);
}

template <bool Feedback, bool Meter>
void ZanOrvoAudioProcessor::aheadPerSample (float* const* io, int start, int length, int channels,
                                            MeterPeaks& peaks) noexcept
{
    const int ringLength = lookAheadLength;
    const bool monitor = inpMonitorForSC.load (relaxed);

    for (int i = 0; i < length; ++i)
    {
        if (rampsRunning)
            applyRamp();

        const float in = inMainRamp.current, det = inDetRamp.current, out = outputRamp.current;
        const float master = masterRamp.current, wet = mixRamp.current, dry = mixRamp.currentDry;
        const int delay = aheadDelay.current;

        for (int ch = 0; ch < channels; ++ch)
        {
            float* audio = audioRing[ch].data();
            float* detector = detectorRing[ch].data();
            const auto w = (int)writeIndex[ch];

            const float lev = std::abs (detector[readIndex[ch]]);
            scLevel[ch] = lev;
            if constexpr (Feedback)
                nextChannelGain[ch] = compressor.calcAttenuatorGR (lev * channelGain[ch], ch);
            else
                channelGain[ch] = compressor.calcAttenuatorGR (lev, ch);

            const float x = io[ch][start + i];
            lookAheadCalculations (ch);
            const float g = aheadGain[ch];

            const float dl = audio[w];
            const float y = mixAhead (dl, in, out, g, wet, dry, master);
            io[ch][start + i] = y;

            if constexpr (Meter)
            {
                scLevel[ch] = std::abs (detector[w]); // the detector sample that belongs to dl
                peaks.add (ch, monitor ? scLevel[ch] : std::abs (in * dl), g * wet + dry, std::abs (y));
            }

            audio[w] = x;
            detector[w] = detectorBlock[ch][i] * det;

            const int next = nextRingPosition (w, ringLength);
            writeIndex[ch] = (unsigned)next;
            readIndex[ch] = (unsigned)ringPositionAhead (next, delay, ringLength);

            if constexpr (Feedback)
                channelGain[ch] = nextChannelGain[ch];
        }
    }
}

template <bool Feedback, bool Meter, int Channels, bool Filtered>
void ZanOrvoAudioProcessor::aheadSteady (float* const* io, int start, int length, MeterPeaks& peaks) noexcept
{
    const float in = inMainRamp.current, det = inDetRamp.current, out = outputRamp.current;
    const float master = masterRamp.current, wet = mixRamp.current, dry = mixRamp.currentDry;
    const GainCurve curve = compressor.curve;
    auto& follower = compressor.follower;
    const float attack = follower.attackCoef, release = follower.releaseCoef;
    const int holdLength = follower.holdSamples.load (relaxed);
    const bool monitor = inpMonitorForSC.load (relaxed);
    const int ringLength = lookAheadLength;
    const int delay = aheadDelay.current;

    // As in the strategies without look-ahead: every per-channel value lives in a local lane, the planner's
    // queue state included, so that nothing on the serial chains goes through memory.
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

    // Without feedback the static gain depends on the delayed detector alone: the levels of the whole chunk
    // are read first and their gains computed as a block, off the ballistics' chain and vectorised. No
    // slot read here is written by the chunk before its turn (the caller keeps the chunk short enough).
    if constexpr (!Feedback)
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

    auto sample = [&] (Lane& lane, int c, int i)
    {
        const int w = lane.write;

        // Without feedback the planner receives this sample's gain, with feedback the previous one.
        float next = lane.gain;
        if constexpr (Feedback)
        {
            lane.level = std::abs (lane.detector[lane.read]);
            next = Follower_ALG::advance (curve.gain (lane.level * lane.gain), lane.state, lane.hold, attack, release,
                                          holdLength);
        }
        else
        {
            lane.level = lane.levels[i];
            lane.gain = Follower_ALG::advance (lane.gains[i], lane.state, lane.hold, attack, release, holdLength);
        }

        const float x = lane.x[i];
        float d = lane.detectorIn[i];
        if constexpr (Filtered)
            d = lane.filter.processSample (d);

        lane.planner.run (lane.gain, w, lane.read, delay);
        const float g = lane.planner.aheadGain;

        const float dl = lane.audio[w];
        const float y = mixAhead (dl, in, out, g, wet, dry, master);
        lane.x[i] = y;

        if constexpr (Meter)
        {
            lane.level = std::abs (lane.detector[w]); // the detector sample that belongs to dl
            peaks.add (c, monitor ? lane.level : std::abs (in * dl), g * wet + dry, std::abs (y));
        }

        lane.audio[w] = x;
        lane.detector[w] = d * det;

        // The caller wraps the positions between runs.
        ++lane.write;
        ++lane.read;

        if constexpr (Feedback)
            lane.gain = next;
    };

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

    // The programme is not stored while auditioning, and no gains are planned: both go stale.
    refreshRings (false, true, false);
    audioRingLive = false;
    gainPlanLive = false;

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
