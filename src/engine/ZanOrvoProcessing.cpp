// Block processing, gain ramps, the per-sample strategies and look-ahead: everything the audio thread runs.

#include "ZanOrvoAudioProcessor.h"

#include "engine/LookAheadPlanner.h"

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

/** The block's highest levels and lowest applied gain per channel, published to the meters once at the
    end of the block instead of a load and a compare-store per sample. */
struct ZanOrvoAudioProcessor::MeterPeaks
{
    float input[2] { -1.0f, -1.0f };
    float gain[2] { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity() };
    float output[2] { -1.0f, -1.0f };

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

    if (! isActive.load())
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

    if (filterOn.load())
        for (int ch = 0; ch < numChannels; ++ch)
            scFilter[ch].snapToZero();
}

void ZanOrvoAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    for (int ch = getMainBusNumInputChannels(); ch < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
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
    if (! paramsChanged.exchange (false))
        return;

    auto& f = compressor.follower;
    const auto fs = (float) getSampleRate();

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
    if (! rampsChanged.exchange (false))
        return;

    const auto n = (float) numSamples;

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

    for (auto* ramp : { &inMainRamp, &inDetRamp, &outputRamp, &masterRamp, static_cast<GainRamp*> (&mixRamp), &thresholdRamp })
        if (ramp->changed.exchange (false) && ramp->start (n, false))
            rampsRunning = true;

    if (aheadTimeChanged.exchange (false))
    {
        const auto wanted = (int) std::round (getSampleRate() * msToSeconds * (double) aheadMs.load());
        const int target = std::clamp (wanted, 0, std::max (0, lookAheadLength - 1));
        if (aheadDelay.start (target, n))
            rampsRunning = true;
    }

    if (filterChanged.exchange (false))
    {
        const auto fs = (float) getSampleRate();
        const float frequency = filterFreq.load();
        for (int ch = 0; ch < numChannels; ++ch)
            SideChainHighPass::design (*scFilter[ch].coefficients, frequency, fs);
    }
}

void ZanOrvoAudioProcessor::consumeModeChange() noexcept
{
    if (! modeChanged.exchange (false))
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

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* source = detectorInput[ch] + start;
        float* detector = detectorBlock[ch];

        if (! filtered)
        {
            std::memcpy (detector, source, sizeof (float) * (size_t) length);
            continue;
        }

        juce::dsp::AudioBlock<const float> input (&source, 1, (size_t) length);
        juce::dsp::AudioBlock<float> output (&detector, 1, (size_t) length);
        scFilter[ch].process (juce::dsp::ProcessContextNonReplacing<float> (input, output));

        // A NaN or infinite input leaves the filter's state non-finite, and the detector with it, for good;
        // start the filter afresh so that the next finite input is detected again.
        if (! std::isfinite (detector[length - 1]))
            scFilter[ch].reset();
    }
}

int ZanOrvoAudioProcessor::activeChannels (const juce::AudioBuffer<float>& buffer) const noexcept
{
    return std::min (numChannels, buffer.getNumChannels());
}

bool ZanOrvoAudioProcessor::metersWanted() const noexcept
{
    return editorOpen.load (relaxed) && ! editorIsResizing.load (relaxed);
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
    if (! metersWanted())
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

//==============================================================================
// The look-ahead delay outside the look-ahead strategies.

void ZanOrvoAudioProcessor::refreshRings (bool audio, bool detector, bool gainPlan) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        if (audio && ! audioRingLive)
            std::fill (audioRing[ch].begin(), audioRing[ch].end(), 0.0f);

        if (detector && ! detectorRingLive)
            std::fill (detectorRing[ch].begin(), detectorRing[ch].end(), 0.0f);

        if (gainPlan && ! gainPlanLive)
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
        auto w = (int) writeIndex[ch];

        for (int start = 0; start < numSamples; start += detectorChunk)
        {
            const int len = std::min (detectorChunk, numSamples - start);

            // The side-chain filter runs on silence, so its state decays while nothing is detected.
            float* silence = detectorBlock[ch];
            std::fill (silence, silence + len, 0.0f);
            if (filtered)
            {
                juce::dsp::AudioBlock<float> block (&silence, 1, (size_t) len);
                scFilter[ch].process (juce::dsp::ProcessContextReplacing<float> (block));
            }

            for (int i = 0; i < len; ++i)
            {
                const float x = io[start + i];
                io[start + i] = audio[w];
                audio[w] = x;
                detector[w] = silence[i] * det;
                w = nextRingPosition (w, length);
            }
        }

        writeIndex[ch] = (unsigned) w;
        readIndex[ch] = (unsigned) ringPositionAhead (w, delay, length);
    }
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

        if (! stillFading)
        {
            isActive.store (isOn.load());
            fadeRunning = false;
        }
        return;
    }

    bool moving = false;
    for (auto* ramp : { &inMainRamp, &inDetRamp, &outputRamp, &masterRamp })
    {
        if (! ramp->running.load (relaxed))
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
    if (! moving)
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

template <bool Feedback, bool Meter>
void ZanOrvoAudioProcessor::runPeak (juce::AudioBuffer<float>& buffer) noexcept
{
    markRingsStale();

    const int numSamples = buffer.getNumSamples();
    const int channels = activeChannels (buffer);
    MeterPeaks peaks;

    for (int start = 0; start < numSamples; start += detectorChunk)
    {
        const int len = std::min (detectorChunk, numSamples - start);
        loadDetectorChunk (start, len, channels);

        // While ramps run every sample sees new gains; otherwise they are constants of the chunk and the
        // register-resident loop gives the same results.
        if (rampsRunning)
            peakPerSample<Feedback, Meter> (buffer, start, len, channels, peaks);
        else if (channels == 2)
            peakSteady<Feedback, Meter, 2> (buffer.getArrayOfWritePointers(), start, len, peaks);
        else if (channels == 1)
            peakSteady<Feedback, Meter, 1> (buffer.getArrayOfWritePointers(), start, len, peaks);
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

template <bool Feedback, bool Meter, int Channels>
void ZanOrvoAudioProcessor::peakSteady (float* const* io, int start, int length, MeterPeaks& peaks) noexcept
{
    const float in = inMainRamp.current, det = inDetRamp.current, out = outputRamp.current;
    const float master = masterRamp.current, wet = mixRamp.current, dry = mixRamp.currentDry;
    const GainCurve curve = compressor.curve;
    auto& follower = compressor.follower;
    const float attack = follower.attackCoef, release = follower.releaseCoef;
    const int holdLength = follower.holdSamples.load (relaxed);
    const bool monitor = inpMonitorForSC.load (relaxed);

    constexpr auto slots = (size_t) Channels;
    float* x[slots];
    const float* d[slots];
    float state[slots], gain[slots], level[slots];
    int hold[slots];
    for (int c = 0; c < Channels; ++c)
    {
        x[c] = io[c] + start;
        d[c] = detectorBlock[c];
        state[c] = follower.gainState[c];
        hold[c] = follower.holdCounter[c];
        gain[c] = channelGain[c];
        level[c] = scLevel[c];
    }

    // Both channels in one pass: their gain computers are independent chains that the processor overlaps.
    for (int i = 0; i < length; ++i)
    {
        for (int c = 0; c < Channels; ++c)
        {
            const float xi = x[c][i];
            level[c] = std::abs (d[c][i] * det);

            float applied;
            if constexpr (Feedback)
            {
                const float next = Follower_ALG::advance (curve.gain (level[c] * gain[c] * out), state[c], hold[c],
                                                          attack, release, holdLength);
                applied = gain[c];
                gain[c] = next;
            }
            else
            {
                gain[c] = Follower_ALG::advance (curve.gain (level[c]), state[c], hold[c], attack, release, holdLength);
                applied = gain[c];
            }

            const float y = mixPeak (xi, in, out, applied, wet, dry, master);
            x[c][i] = y;

            if constexpr (Meter)
                peaks.add (c, monitor ? level[c] : std::abs (in * xi), wet * applied + dry, std::abs (y));
        }
    }

    for (int c = 0; c < Channels; ++c)
    {
        follower.gainState[c] = state[c];
        follower.holdCounter[c] = hold[c];
        channelGain[c] = gain[c];
        scLevel[c] = level[c];
        if constexpr (Feedback)
            nextChannelGain[c] = gain[c];
    }
}

void ZanOrvoAudioProcessor::peak_LR_Audition (juce::AudioBuffer<float>& buffer)
{
    metersWanted() ? runAudition<true> (buffer) : runAudition<false> (buffer);
}

template <bool Meter>
void ZanOrvoAudioProcessor::runAudition (juce::AudioBuffer<float>& buffer) noexcept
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
            else if (! Meter)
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

void ZanOrvoAudioProcessor::lookAheadCalculations (const int& channel) noexcept
{
    LookAheadPlanner planner { gainRing[channel].data(), rampEndPos[channel].data(), rampLength[channel].data(),
                               rampSlope[channel].data(), rampStart[channel].data(), rampTarget[channel].data(),
                               aheadGain[channel], queueActive[channel], rampPosition[channel], queueHead[channel],
                               queueTail[channel], lookAheadLength };
    planner.run (channelGain[channel], (int) writeIndex[channel], (int) readIndex[channel], aheadDelay.current);
}

void ZanOrvoAudioProcessor::ahead_LR (juce::AudioBuffer<float>& buffer)
{
    const bool feedback = feedbackLatched;
    if (metersWanted())
        feedback ? runAhead<true, true> (buffer) : runAhead<false, true> (buffer);
    else
        feedback ? runAhead<true, false> (buffer) : runAhead<false, false> (buffer);
}

template <bool Feedback, bool Meter>
void ZanOrvoAudioProcessor::runAhead (juce::AudioBuffer<float>& buffer) noexcept
{
    const int length = lookAheadLength;
    const int channels = activeChannels (buffer);
    if (length <= 0)
        return;

    refreshRings (true, true, true);

    const int numSamples = buffer.getNumSamples();
    const bool monitor = inpMonitorForSC.load (relaxed);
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

            const float in = inMainRamp.current, det = inDetRamp.current, out = outputRamp.current;
            const float master = masterRamp.current, wet = mixRamp.current, dry = mixRamp.currentDry;
            const int delay = aheadDelay.current;

            for (int ch = 0; ch < channels; ++ch)
            {
                float* audio = audioRing[ch].data();
                float* detector = detectorRing[ch].data();
                const auto w = (int) writeIndex[ch];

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

                const int next = nextRingPosition (w, length);
                writeIndex[ch] = (unsigned) next;
                readIndex[ch] = (unsigned) ringPositionAhead (next, delay, length);

                if constexpr (Feedback)
                    channelGain[ch] = nextChannelGain[ch];
            }
        }
    }

    if constexpr (Meter)
        publishMeters (peaks, channels);
}

void ZanOrvoAudioProcessor::ahead_LR_Audition (juce::AudioBuffer<float>& buffer)
{
    metersWanted() ? runAheadAudition<true> (buffer) : runAheadAudition<false> (buffer);
}

template <bool Meter>
void ZanOrvoAudioProcessor::runAheadAudition (juce::AudioBuffer<float>& buffer) noexcept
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
                const auto w = (int) writeIndex[ch];

                const float v = detector[w];
                io[ch][start + i] = v;
                if constexpr (Meter)
                    peaks.add (ch, 0.0f, applied, std::abs (v));

                detector[w] = detectorBlock[ch][i] * det;

                const int next = nextRingPosition (w, length);
                writeIndex[ch] = (unsigned) next;
                readIndex[ch] = (unsigned) ringPositionAhead (next, delay, length);
            }
        }
    }

    if constexpr (Meter)
        publishMeters (peaks, channels);
}
