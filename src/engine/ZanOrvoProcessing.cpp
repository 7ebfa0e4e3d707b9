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

/** The ring position `count` samples after `position`, for any count. */
inline int ringPositionAfter (int position, int count, int length) noexcept
{
    return (int)(((long long)position + count) % length);
}

/** Calls `run (position, from, count)` for the runs of ring positions that `samples` samples starting at
    `position` cover, in order: each run stops at the ring's end; `from` is the run's first sample. */
template <typename Run> void forRingRuns (int position, int samples, int length, Run&& run)
{
    for (int from = 0; from < samples;)
    {
        const int count = std::min (samples - from, length - position);
        run (position, from, count);
        from += count;
        position = position + count == length ? 0 : position + count;
    }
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

/** The ramped values of each sample of a chunk: recorded ones while ramps run, else the values that hold for
    the whole chunk. Every loop reads them through here, so that the two give the same output to the bit. */
template <bool Ramping> struct ZanOrvoAudioProcessor::ChunkGains
{
    const RampTrack& track;
    PathGains held;
    int heldDelay;

    forcedinline PathGains at (int i) const noexcept
    {
        if constexpr (Ramping)
            return { track.in[i], track.det[i], track.out[i], track.master[i], track.wet[i], track.dry[i] };
        else
            return held;
    }

    forcedinline float det (int i) const noexcept { return Ramping ? track.det[i] : held.det; }
    forcedinline float out (int i) const noexcept { return Ramping ? track.out[i] : held.out; }

    /** The look-ahead time in samples after the ramps' step at sample i. */
    forcedinline int delay (int i) const noexcept { return Ramping ? track.delay[i] : heldDelay; }

    /** Whether the curve must take each sample's threshold from the track. */
    bool thresholdMoves() const noexcept { return Ramping && track.thresholdMoves; }
};

//==============================================================================
void ZanOrvoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runBlock (buffer, false);
}

void ZanOrvoAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The wrappers call this instead of processBlock while the host's bypass is on (Ardour's processor LED sets
    // it), from the block where it changed. Host bypass is the on/off switch's off: it fades over that block and
    // then passes the audio through the delay, whose latency the host keeps compensating.
    runBlock (buffer, true);
}

void ZanOrvoAudioProcessor::runBlock (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept
{
    const int numSamples = buffer.getNumSamples();

    // A block without samples would turn every ramp step into an infinity: the flags wait for the next one.
    if (numSamples <= 0)
        return;

    const auto n = (float)numSamples;
    followSwitch (isOn.load() && !hostBypassed, n);
    clearStaleRings();
    delayWanted = modeIndex.load() >= firstLookAheadMode;

    if (activity == Activity::inactive)
    {
        passThrough (buffer);
        meterAtRest();
        return;
    }

    juce::ScopedNoDenormals noDenormals;

    for (int ch = numChannels; ch < std::min (numOutputChannels, buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, numSamples);

    consumeParameterChanges();
    consumeRampChanges (n);
    consumeModeChange();
    followLookAheadSwitch();
    compressor.refreshCurve();
    bindDetector (buffer);

    if (detectorBusChannels != 0)
        (this->*detectorStrategy) (buffer);
    else
        passThrough (buffer); // no detector, but the audio must keep the latency the host compensates

    settleFilters();

    if (activity == Activity::fadingOut && !fadeRunning)
        enter (Activity::inactive);
}

//==============================================================================
// The on/off state machine. The listener only stores the switch; the audio thread follows it here at the top
// of a block, so that the switch, the fade's targets and the state can never disagree.

void ZanOrvoAudioProcessor::followSwitch (bool on, float numSamples) noexcept
{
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
    auditionLatched = mode == auditionMode || mode == lookAheadAuditionMode;
    sideChainBus = externalSideChain.load();
    feedbackLatched = feedbackOn.load() == 1;
    selectStrategy();
}

void ZanOrvoAudioProcessor::selectStrategy() noexcept
{
    if (lookAheadLatched)
        detectorStrategy =
            auditionLatched ? &ZanOrvoAudioProcessor::ahead_LR_Audition : &ZanOrvoAudioProcessor::ahead_LR;
    else
        detectorStrategy = auditionLatched ? &ZanOrvoAudioProcessor::peak_LR_Audition : &ZanOrvoAudioProcessor::peak_LR;
}

void ZanOrvoAudioProcessor::followLookAheadSwitch() noexcept
{
    // Until the crossfade has arrived, the strategies in use go on, crossfading their audio.
    if (lookAheadLatched == delayWanted || delayedShare != (delayWanted ? 1.0f : 0.0f))
        return;

    lookAheadLatched = delayWanted;
    selectStrategy();

    if (delayWanted)
    {
        // The delay holds the audio and detector of the last L samples, but no gains planned for them: they
        // leave with the gain applied last, until the gains computed from the delayed detector reach them.
        for (int ch = 0; ch < 2; ++ch)
            aheadGain[ch] = channelGain[ch];
        gainPlanStale = true;
    }
    else
    {
        // The ballistics go on from the gain applied last, which a planned fall may have taken below them.
        for (int ch = 0; ch < 2; ++ch)
        {
            compressor.follower.gainState[ch] = aheadGain[ch];
            channelGain[ch] = nextChannelGain[ch] = aheadGain[ch];
        }
    }
}

bool ZanOrvoAudioProcessor::moveDelayedShare (int length, float settled) noexcept
{
    const float target = delayWanted ? 1.0f : 0.0f;
    float share = delayedShare;
    if (share == target && share == settled)
        return false;

    const float step = share < target ? delayedShareStep : -delayedShareStep;
    for (int i = 0; i < length; ++i)
    {
        if (share != target)
            share = step > 0.0f ? std::min (target, share + step) : std::max (target, share + step);
        shareBlock[i] = share;
    }
    delayedShare = share;
    return true;
}

void ZanOrvoAudioProcessor::bindDetector (juce::AudioBuffer<float>& buffer) noexcept
{
    // Only the bus's channels that the buffer holds: the framework's own player (the Standalone's) hands over as
    // many channels as the audio device has open, which can be fewer than the buses have.
    const int first = getChannelIndexInProcessBlockBuffer (true, sideChainBus, 0);
    detectorBusChannels = std::clamp (buffer.getNumChannels() - first, 0, getChannelCountOfBus (true, sideChainBus));

    // A detector bus with fewer channels than the main bus (a mono side-chain) feeds every channel.
    for (int ch = 0; ch < 2; ++ch)
        detectorInput[ch] =
            detectorBusChannels > 0 ? buffer.getReadPointer (first + ch % detectorBusChannels) : nullptr;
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

void ZanOrvoAudioProcessor::clearStaleRings() noexcept
{
    if (!ringsStale)
        return;
    ringsStale = false;

    for (int ch = 0; ch < 2; ++ch)
    {
        std::fill (audioRing[ch].begin(), audioRing[ch].end(), 0.0f);
        std::fill (detectorRing[ch].begin(), detectorRing[ch].end(), 0.0f);
        std::fill (gainRing[ch].begin(), gainRing[ch].end(), 1.0f);

        // The read starts at the look-ahead time kept through the preparation: while the time stays, the loops
        // step the read along with the write, so a read left at the write would give the detector no lead and
        // plan every gain for a slot that is not its own.
        if (lookAheadLength > 0)
            readIndex[ch] = (unsigned)ringPositionAhead ((int)writeIndex[ch], aheadDelay.current, lookAheadLength);
        restartGainPlan (ch, 1.0f, 1.0f);
    }
}

void ZanOrvoAudioProcessor::restartGainPlan (int channel, float applied, float computed) noexcept
{
    std::fill (rampSlope[channel].begin(), rampSlope[channel].end(), 0.0f);
    queueActive[channel] = false;
    queueHead[channel] = 0;
    queueTail[channel] = 0;
    rampPosition[channel] = 0;
    aheadGain[channel] = applied;

    // The slots from the one leaving next up to the detector's read have no gains planned for them: they take
    // a straight line from the gain applied last to the ballistics' gain, from which the gains computed from
    // the read on go on.
    const int length = lookAheadLength;
    const int lead = readLead (channel);
    float* ring = gainRing[channel].data();
    for (int k = 0, position = (int)writeIndex[channel]; k < lead; ++k, position = nextRingPosition (position, length))
        ring[position] = applied + (computed - applied) * (float)(k + 1) / (float)(lead + 1);
    plannedLead[channel] = lead - 1;
}

void ZanOrvoAudioProcessor::passThrough (juce::AudioBuffer<float>& buffer) noexcept
{
    const int length = lookAheadLength;
    const int channels = activeChannels (buffer);
    if (length <= 0 || channels <= 0)
        return;

    const int numSamples = buffer.getNumSamples();
    float* const* io = buffer.getArrayOfWritePointers();
    gainPlanStale = true;

    if (!delayWanted && delayedShare == 0.0f)
    {
        // The audio passes as it comes; the delay keeps it for a switch-on, with a silent detector.
        for (int ch = 0; ch < channels; ++ch)
        {
            float* audio = audioRing[ch].data();
            float* detector = detectorRing[ch].data();
            const float* x = io[ch];
            const int w = (int)writeIndex[ch];
            forRingRuns (w, numSamples, length,
                         [&] (int position, int from, int count)
                         {
                             std::copy (x + from, x + from + count, audio + position);
                             std::fill (detector + position, detector + position + count, 0.0f);
                         });
            writeIndex[ch] = (unsigned)ringPositionAfter (w, numSamples, length);
            readIndex[ch] = (unsigned)ringPositionAhead ((int)writeIndex[ch], aheadDelay.current, length);
        }
        return;
    }

    const bool filtered = filterOn.load (relaxed);
    const float det = inDetRamp.current;

    for (int start = 0; start < numSamples; start += detectorChunk)
    {
        const int len = std::min (detectorChunk, numSamples - start);
        const bool mixing = moveDelayedShare (len, 1.0f);

        for (int ch = 0; ch < channels; ++ch)
        {
            float* x = io[ch] + start;
            float* audio = audioRing[ch].data();
            float* detector = detectorRing[ch].data();
            auto w = (int)writeIndex[ch];

            // The side-chain filter runs on silence, so its state decays while nothing is detected.
            float* silence = detectorBlock[ch];
            std::fill (silence, silence + len, 0.0f);
            if (filtered)
                scFilter[ch].process (silence, silence, len);

            for (int i = 0; i < len; ++i)
            {
                const float in = x[i];
                const float delayed = audio[w];
                x[i] = mixing ? in + shareBlock[i] * (delayed - in) : delayed;
                audio[w] = in;
                detector[w] = silence[i] * det;
                w = nextRingPosition (w, length);
            }

            writeIndex[ch] = (unsigned)w;
            readIndex[ch] = (unsigned)ringPositionAhead (w, aheadDelay.current, length);
        }
    }

    // Decaying on silence, the filter state would otherwise sink into denormals.
    settleFilters();
}

void ZanOrvoAudioProcessor::writeDelayChunk (int channel, const float* audioIn, const float* detectorIn, int length,
                                             DelayedRing keep, int delay) noexcept
{
    const int ringLength = lookAheadLength;
    float* audio = audioRing[channel].data();
    float* detector = detectorRing[channel].data();
    const float* kept = keep == DelayedRing::audio ? audio : keep == DelayedRing::detector ? detector : nullptr;
    float* delayed = delayedBlock[channel];
    const int w = (int)writeIndex[channel];

    forRingRuns (w, length, ringLength,
                 [&] (int position, int from, int count)
                 {
                     if (kept != nullptr)
                         std::copy (kept + position, kept + position + count, delayed + from);
                     std::copy (audioIn + from, audioIn + from + count, audio + position);
                     std::copy (detectorIn + from, detectorIn + from + count, detector + position);
                 });

    writeIndex[channel] = (unsigned)ringPositionAfter (w, length, ringLength);
    readIndex[channel] = (unsigned)ringPositionAhead ((int)writeIndex[channel], delay, ringLength);
}

void ZanOrvoAudioProcessor::storeInDelay (float* const* io, int start, int length, int channels, bool mixing) noexcept
{
    if (lookAheadLength <= 0)
        return;

    for (int c = 0; c < channels; ++c)
    {
        float* x = io[c] + start;
        writeDelayChunk (c, x, detectorBlock[c], length, mixing ? DelayedRing::audio : DelayedRing::none,
                         aheadDelay.current);

        if (mixing)
            for (int i = 0; i < length; ++i)
                x[i] += shareBlock[i] * (delayedBlock[c][i] - x[i]);
    }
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

    // The curve follows the moving threshold sample by sample through the chunk's recorded thresholds
    // (`recordRamps`), which prepares it once at the end of the chunk.
    if (thresholdRamp.running)
        moving = !thresholdRamp.advance() || moving;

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

int ZanOrvoAudioProcessor::recordRamps (int length, int ringLength) noexcept
{
    auto& t = rampTrack;
    t.thresholdMoves = thresholdRamp.running;

    // Sample i reads the delayed detector at the look-ahead time the ramps left after sample i - 1; with a
    // ring, the chunk ends before a sample whose read would reach a slot the chunk writes first.
    int previousDelay = aheadDelay.current;
    auto fits = [&] (int i) { return ringLength <= 0 || i + previousDelay < ringLength; };

    auto recordSample = [&] (int i)
    {
        const auto g = currentGains();
        t.in[i] = g.in;
        t.det[i] = g.det;
        t.out[i] = g.out;
        t.master[i] = g.master;
        t.wet[i] = g.wet;
        t.dry[i] = g.dry;
        t.threshold[i] = thresholdRamp.current;
        t.delay[i] = previousDelay = aheadDelay.current;
    };

    // A switch's fade moves the faded ramps alone, and the others wait for its end: sample by sample.
    int i = 0;
    for (; i < length && fadeRunning && fits (i); ++i)
    {
        applyRamp();
        recordSample (i);
    }

    // After it every ramp moves on its own, so each is recorded over the rest of the chunk in one go. The
    // look-ahead time first: it decides how far the chunk may go.
    int end = i;
    for (; end < length && fits (end); ++end)
    {
        if (aheadDelay.running && aheadDelay.advance())
            aheadDelay.running = false;
        t.delay[end] = previousDelay = aheadDelay.current;
    }

    auto track = [&] (GainRamp& ramp, float* values)
    {
        const int moved = ramp.running ? ramp.advanceInto (values + i, end - i) : 0;
        std::fill (values + i + moved, values + end, ramp.current);
    };
    track (inMainRamp, t.in);
    track (inDetRamp, t.det);
    track (outputRamp, t.out);
    track (masterRamp, t.master);
    track (thresholdRamp, t.threshold);

    const int mixed = mixRamp.running ? mixRamp.advanceMixInto (t.wet + i, t.dry + i, end - i) : 0;
    std::fill (t.wet + i + mixed, t.wet + end, mixRamp.current);
    std::fill (t.dry + i + mixed, t.dry + end, mixRamp.currentDry);

    rampsRunning = fadeRunning || inMainRamp.running || inDetRamp.running || outputRamp.running || masterRamp.running ||
                   thresholdRamp.running || aheadDelay.running || mixRamp.running;

    if (t.thresholdMoves)
        compressor.setThreshold (thresholdRamp.current);
    return end;
}

ZanOrvoAudioProcessor::Chunk ZanOrvoAudioProcessor::nextChunk (int remaining, int ringLength) noexcept
{
    const int length = std::min (detectorChunk, remaining);
    if (!rampsRunning)
        return { length, false };
    return { recordRamps (length, ringLength), true };
}

//==============================================================================
// Strategies without look-ahead.
//
// Each chunk runs in passes: the detector levels of the chunk, then (without feedback) their static gains as
// one vectorised block, then the ballistics, the one serial part, then the output. While ramps run, the
// chunk's ramped values are recorded first and every pass reads them per sample; otherwise the passes read
// the values that hold for the chunk. Either way every sample goes through the same steps, so the two give
// the same output to the bit.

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

    for (int start = 0; start < numSamples;)
    {
        const auto chunk = nextChunk (numSamples - start, 0);
        const int len = chunk.length;
        const bool ramping = chunk.ramping;

        withLoopConstants (
            channels, filtered, ramping,
            [&] (auto c, auto f, auto r) {
                peakLoop<Feedback, Meter, decltype (c)::value, decltype (f)::value, decltype (r)::value> (io, start,
                                                                                                          len, peaks);
            });
        start += len;
    }

    if constexpr (Meter)
        publishMeters (peaks, channels);
}

template <bool Meter, bool Ramping>
void ZanOrvoAudioProcessor::mixPeakChunk (float* x, int c, int length, const ChunkGains<Ramping>& gains,
                                          MeterPeaks& peaks) noexcept
{
    const float* applied = gainBlock[c];

    if constexpr (Meter)
    {
        const float* levels = detectorBlock[c];
        const bool monitor = inpMonitorForSC.load (relaxed);
        for (int i = 0; i < length; ++i)
        {
            const auto g = gains.at (i);
            const float xi = x[i];
            const float y = mixPeak (xi, g.in, g.out, applied[i], g.wet, g.dry, g.master);
            x[i] = y;
            peaks.add (c, monitor ? levels[i] : std::abs (g.in * xi), g.wet * applied[i] + g.dry, std::abs (y));
        }
    }
    else
    {
        // Without meters nothing but the output is wanted: the loop vectorises.
        for (int i = 0; i < length; ++i)
        {
            const auto g = gains.at (i);
            x[i] = mixPeak (x[i], g.in, g.out, applied[i], g.wet, g.dry, g.master);
        }
    }
}

template <int Channels> void ZanOrvoAudioProcessor::staticGains (int from, int count, bool thresholdMoves) noexcept
{
    const GainCurve& curve = compressor.curve;
    if (thresholdMoves)
    {
        for (int c = 0; c < Channels; ++c)
            curve.gainsAtThresholds (detectorBlock[c] + from, rampTrack.threshold + from, gainBlock[c] + from, count);
    }
    else if constexpr (Channels == 2)
    {
        // Both channels in one call: a block's setup, which is much of the cost of a short block, runs once.
        curve.gains (detectorBlock[0] + from, gainBlock[0] + from, detectorBlock[1] + from, gainBlock[1] + from, count);
    }
    else
    {
        curve.gains (detectorBlock[0] + from, gainBlock[0] + from, count);
    }
}

template <bool Feedback, bool Meter, int Channels, bool Filtered, bool Ramping>
void ZanOrvoAudioProcessor::peakLoop (float* const* io, int start, int length, MeterPeaks& peaks) noexcept
{
    const ChunkGains<Ramping> gains{ rampTrack, currentGains(), aheadDelay.current };
    const GainCurve& curve = compressor.curve;
    const bool moving = gains.thresholdMoves();
    const auto ballistics = compressor.follower.settings();

    // One lane per channel, kept in locals: the side-chain filter and the ballistics are serial chains, and
    // with both channels in one loop the processor overlaps them.
    struct Lane : ChannelCarry
    {
        const float* detector;
        float* levels;
        float* gains;
    };
    auto makeLane = [&] (int c) {
        return Lane{ { loadCarry (c) }, detectorInput[c] + start, detectorBlock[c], gainBlock[c] };
    };
    Lane lanes[2]{ makeLane (0), makeLane (Channels > 1 ? 1 : 0) };

    // The detector level of a sample. The detector may be a channel the output overwrites: every level of
    // the chunk is taken before any output is written.
    auto detect = [&] (Lane& lane, int i)
    {
        float d = lane.detector[i];
        if constexpr (Filtered)
            d = lane.filter.processSample (d);
        const float level = std::abs (d * gains.det (i));
        lane.levels[i] = level;
        return level;
    };

    if constexpr (Feedback)
    {
        // The detector hears the signal as the previous sample's gain and the output gain shaped it, so the
        // curve sits on the ballistics' serial chain; the gain computed at a sample applies from the next.
        for (int i = 0; i < length; ++i)
            for (int c = 0; c < Channels; ++c)
            {
                Lane& lane = lanes[c];
                const float applied = lane.gain;
                const float level = detect (lane, i) * applied * gains.out (i);
                const float staticGain =
                    moving ? curve.gainAtThreshold (level, rampTrack.threshold[i]) : curve.gainOnChain (level);
                lane.gain = ballistics.advance (staticGain, lane.state, lane.hold);
                lane.gains[i] = applied;
            }
    }
    else
    {
        // The static gains depend on the detector alone. The chunk runs in stages: while the ballistics work
        // through one stage, the filters run through the next, whose static gains are then computed as one
        // vectorised block. Stages of 64 measured a few percent faster than 32 or 128: long enough to spread
        // the curve's call over many samples, short enough that the levels are still in the first-level cache.
        constexpr int stage = 64;
        auto follow = [&] (int i)
        {
            for (int c = 0; c < Channels; ++c)
            {
                Lane& lane = lanes[c];
                lane.gain = ballistics.advance (lane.gains[i], lane.state, lane.hold);
                lane.gains[i] = lane.gain;
            }
        };

        const int first = std::min (stage, length);
        for (int i = 0; i < first; ++i)
            for (int c = 0; c < Channels; ++c)
                detect (lanes[c], i);
        staticGains<Channels> (0, first, moving);

        for (int from = 0; from < length; from += stage)
        {
            const int count = std::min (stage, length - from);
            const int next = from + stage;
            const int overlap = std::min (count, std::max (0, length - next));
            int j = 0;
            for (; j < overlap; ++j)
            {
                for (int c = 0; c < Channels; ++c)
                    detect (lanes[c], next + j);
                follow (from + j);
            }
            for (; j < count; ++j)
                follow (from + j);
            if (overlap > 0)
                staticGains<Channels> (next, overlap, moving);
        }
    }

    // Every level of the chunk is taken: its input may now go into the delay, and be crossfaded with it.
    storeInDelay (io, start, length, Channels, moveDelayedShare (length, 0.0f));

    for (int c = 0; c < Channels; ++c)
    {
        mixPeakChunk<Meter> (io[c] + start, c, length, gains, peaks);
        storeCarry<Feedback, Filtered> (c, lanes[c]);
        scLevel[c] = lanes[c].levels[length - 1];
    }
}

void ZanOrvoAudioProcessor::peak_LR_Audition (juce::AudioBuffer<float>& buffer)
{
    metersWanted() ? runAudition<true> (buffer) : runAudition<false> (buffer);
}

template <typename Play>
void ZanOrvoAudioProcessor::forEachAuditionChunk (int numSamples, int channels, Play&& play) noexcept
{
    for (int start = 0; start < numSamples;)
    {
        const auto chunk = nextChunk (numSamples - start, 0);
        loadDetectorChunk (start, chunk.length, channels);
        if (chunk.ramping)
            play (start, chunk.length, ChunkGains<true>{ rampTrack, currentGains(), aheadDelay.current });
        else
            play (start, chunk.length, ChunkGains<false>{ rampTrack, currentGains(), aheadDelay.current });
        start += chunk.length;
    }
}

template <bool Meter> void ZanOrvoAudioProcessor::runAudition (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int channels = activeChannels (buffer);
    float* const* io = buffer.getArrayOfWritePointers();
    MeterPeaks peaks;

    // The user hears the filtered, gained detector in place of the programme; the gain computer rests. The
    // delay keeps the programme and the detector, and while look-ahead is switched on the detector heard
    // crossfades to the delayed one.
    const int ringLength = lookAheadLength;
    forEachAuditionChunk (
        numSamples, channels,
        [&] (int start, int len, const auto& gains)
        {
            const bool mixing = ringLength > 0 && moveDelayedShare (len, 0.0f);
            for (int ch = 0; ch < channels; ++ch)
            {
                float* y = io[ch] + start;
                float* entering = enteringBlock[ch];
                float* delayed = delayedBlock[ch];
                for (int i = 0; i < len; ++i)
                    entering[i] = detectorBlock[ch][i] * gains.det (i);

                if (ringLength > 0)
                    writeDelayChunk (ch, y, entering, len, mixing ? DelayedRing::detector : DelayedRing::none,
                                     gains.delay (len - 1));

                for (int i = 0; i < len; ++i)
                {
                    const float d = mixing ? entering[i] + shareBlock[i] * (delayed[i] - entering[i]) : entering[i];
                    y[i] = d;
                    if constexpr (Meter)
                    {
                        const auto g = gains.at (i);
                        peaks.add (ch, 0.0f, g.wet + g.dry, std::abs (d));
                    }
                }
            }
        });

    if constexpr (Meter)
        publishMeters (peaks, channels);
}

//==============================================================================
// Look-ahead.

ZanOrvoAudioProcessor::ChannelCarry ZanOrvoAudioProcessor::loadCarry (int channel) const noexcept
{
    const auto& follower = compressor.follower;
    return { scFilter[channel].load(), follower.gainState[channel], follower.holdCounter[channel],
             channelGain[channel] };
}

template <bool Feedback, bool Filtered>
void ZanOrvoAudioProcessor::storeCarry (int channel, const ChannelCarry& carry) noexcept
{
    if constexpr (Filtered)
        scFilter[channel].store (carry.filter);
    compressor.follower.gainState[channel] = carry.state;
    compressor.follower.holdCounter[channel] = carry.hold;
    channelGain[channel] = carry.gain;
    if constexpr (Feedback)
        nextChannelGain[channel] = carry.gain;
}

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
    planner.plannedLead = plannedLead[channel];
    return planner;
}

void ZanOrvoAudioProcessor::storePlanner (int channel, const LookAheadPlanner& planner) noexcept
{
    aheadGain[channel] = planner.aheadGain;
    queueActive[channel] = planner.queueActive;
    rampPosition[channel] = planner.rampPosition;
    queueHead[channel] = planner.queueHead;
    queueTail[channel] = planner.queueTail;
    plannedLead[channel] = planner.plannedLead;
}

int ZanOrvoAudioProcessor::readLead (int channel) const noexcept
{
    const int length = lookAheadLength;
    return length > 0 ? ((int)readIndex[channel] - (int)writeIndex[channel] + length) % length : 0;
}

int ZanOrvoAudioProcessor::samplesUntilSteadyPlan (int channels) const noexcept
{
    int samples = 0;
    for (int c = 0; c < channels; ++c)
    {
        // The read's own slot and the slots it jumped over are planned at the next sample; slots it went back
        // over make it wait a sample each.
        const int slots = readLead (c) - plannedLead[c];
        samples = std::max (samples, slots == 1 ? 0 : slots > 1 ? 1 : 1 - slots);
    }
    return samples;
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

    if (gainPlanStale)
    {
        for (int ch = 0; ch < 2; ++ch)
            restartGainPlan (ch, aheadGain[ch], channelGain[ch]);
        gainPlanStale = false;
    }

    for (int start = 0; start < numSamples;)
    {
        // A chunk reads the delayed detector of all its samples before it writes its own detector values; that
        // is only right while no slot is read after the chunk wrote it, that is while the chunk plus the
        // look-ahead time fits the delay.
        const auto chunk = nextChunk (numSamples - start, length);
        const bool ramping = chunk.ramping;
        int len = ramping ? chunk.length : std::min (chunk.length, std::max (1, length - aheadDelay.current));

        // Once the look-ahead time stays, the plan may still have to catch up with where it has gone.
        const int unsteady = ramping ? len : samplesUntilSteadyPlan (channels);
        const bool steady = unsteady == 0;
        len = steady ? len : std::min (len, unsteady);

        withLoopConstants (channels, filtered, ramping,
                           [&] (auto c, auto f, auto r)
                           {
                               constexpr int C = decltype (c)::value;
                               constexpr bool F = decltype (f)::value, R = decltype (r)::value;
                               if (R || !steady)
                                   aheadLoop<Feedback, Meter, C, F, R, false> (io, start, len, peaks);
                               else
                                   aheadLoop<Feedback, Meter, C, F, false, true> (io, start, len, peaks);
                           });
        start += len;
    }

    if constexpr (Meter)
        publishMeters (peaks, channels);
}

template <bool Feedback, bool Meter, int Channels, bool Filtered, bool Ramping, bool Steady>
void ZanOrvoAudioProcessor::aheadLoop (float* const* io, int start, int length, MeterPeaks& peaks) noexcept
{
    const ChunkGains<Ramping> gains{ rampTrack, currentGains(), aheadDelay.current };
    const GainCurve& curve = compressor.curve;
    const bool moving = gains.thresholdMoves();
    const auto ballistics = compressor.follower.settings();
    const int ringLength = lookAheadLength;
    auto wrap = [ringLength] (int position) { return position >= ringLength ? position - ringLength : position; };

    // 1. The levels leaving the delayed detector. Sample i reads it at the look-ahead time the ramps left
    // after sample i - 1 (the stored read index for the first). Every level of the chunk is read before the
    // chunk writes its own detector values; the chunk is never longer than the delay, so one wrap keeps
    // every position in the ring.
    auto inRuns = [ringLength] (int position, int samples, auto&& run)
    {
        const int first = std::min (samples, ringLength - position);
        run (position, 0, first);
        run (0, first, samples - first);
    };
    for (int c = 0; c < Channels; ++c)
    {
        const float* detector = detectorRing[c].data();
        float* levels = detectorBlock[c];
        if constexpr (Ramping)
        {
            const int write = (int)writeIndex[c];
            for (int i = 0, read = (int)readIndex[c]; i < length; ++i)
            {
                levels[i] = std::abs (detector[read]);
                read = wrap (wrap (write + i + 1) + gains.delay (i));
            }
        }
        else
        {
            inRuns ((int)readIndex[c], length,
                    [&] (int position, int from, int count)
                    {
                        for (int i = 0; i < count; ++i)
                            levels[from + i] = std::abs (detector[position + i]);
                    });
        }
    }

    // 2. Without feedback the static gain depends on the delayed detector alone: one vectorised block.
    if constexpr (!Feedback)
        staticGains<Channels> (0, length, moving);

    // 3. The audio leaving the delay and the audio entering it.
    for (int c = 0; c < Channels; ++c)
    {
        float* audio = audioRing[c].data();
        const float* detector = detectorRing[c].data();
        const float* x = io[c] + start;
        inRuns ((int)writeIndex[c], length,
                [&] (int position, int from, int count)
                {
                    std::copy (audio + position, audio + position + count, delayedBlock[c] + from);
                    std::copy (x + from, x + from + count, audio + position);
                    if constexpr (Meter) // the detector that belongs to the audio leaving the delay
                        for (int i = 0; i < count; ++i)
                            leavingLevelBlock[c][from + i] = std::abs (detector[position + i]);
                });
    }

    // 4. Sample by sample, both channels in one loop so that the processor overlaps their serial chains: the
    // detector input through the filter, the ballistics and the gain plan, which leaves the gain to apply
    // to the sample leaving the delay in `gainBlock`.
    struct Lane : ChannelCarry
    {
        int write;
        int read;
        LookAheadPlanner planner;
        const float* detectorIn;
        const float* delayedDetector;
        float* entering;
        const float* levels;
        float* applied;
    };
    auto makeLane = [&] (int c)
    {
        return Lane{ { loadCarry (c) }, (int)writeIndex[c],       (int)readIndex[c],
                     loadPlanner (c),   detectorInput[c] + start, detectorRing[c].data(),
                     enteringBlock[c],  detectorBlock[c],         gainBlock[c] };
    };
    Lane lanes[2]{ makeLane (0), makeLane (Channels > 1 ? 1 : 0) };

    // The detector input of sample i through the side-chain filter, into the delay.
    auto detect = [&] (Lane& lane, int i)
    {
        float d = lane.detectorIn[i];
        if constexpr (Filtered)
            d = lane.filter.processSample (d);
        lane.entering[i] = d * gains.det (i);
    };

    // The ballistics of the next slot of the delay to plan, from its detector level and (without feedback)
    // that level's static gain. Returns the gain to plan for the slot: without feedback its own, with
    // feedback the one before.
    auto follow = [&] (Lane& lane, float level, float staticGain, int i)
    {
        if constexpr (Feedback)
        {
            // Unlike the strategy without look-ahead, the output gain does not enter the feedback level.
            const float shaped = level * lane.gain;
            const float fedBack =
                moving ? curve.gainAtThreshold (shaped, rampTrack.threshold[i]) : curve.gainOnChain (shaped);
            const float planned = lane.gain;
            lane.gain = ballistics.advance (fedBack, lane.state, lane.hold);
            return planned;
        }
        else
        {
            lane.gain = ballistics.advance (staticGain, lane.state, lane.hold);
            return lane.gain;
        }
    };

    // Every slot gets its gain once, in order, whatever the look-ahead time does. The slots a growing time made
    // the read jump over are read here, oldest first, before the read's own, whose level and static gain came
    // from passes 1 and 2.
    auto planPassedSlots = [&] (Lane& lane, int count, int i)
    {
        for (; count > 0; --count)
        {
            const float level = std::abs (lane.delayedDetector[lane.planner.nextSlot (lane.write)]);
            const float staticGain = Feedback ? 0.0f
                                     : moving ? curve.gainAtThreshold (level, rampTrack.threshold[i])
                                              : curve.gain (level);
            lane.planner.planSlot (follow (lane, level, staticGain, i), lane.write);
        }
    };

    if constexpr (Steady)
    {
        // The lead stays and each sample plans the read's slot alone; in runs of samples over which no ring
        // position wraps, so that the loop does no wrapping of its own.
        const int lead = gains.delay (0);
        for (int i = 0; i < length;)
        {
            int end = length;
            for (int c = 0; c < Channels; ++c)
                end = std::min (end, i + ringLength - std::max (lanes[c].write, lanes[c].read));

            for (; i < end; ++i)
                for (int c = 0; c < Channels; ++c)
                {
                    Lane& lane = lanes[c];
                    detect (lane, i);
                    lane.planner.planSteady (follow (lane, lane.levels[i], lane.applied[i], i), lane.read, lead);
                    lane.planner.playSteady (lane.write);
                    lane.applied[i] = lane.planner.aheadGain;
                    ++lane.write;
                    ++lane.read;
                }

            for (int c = 0; c < Channels; ++c)
            {
                lanes[c].write = wrap (lanes[c].write);
                lanes[c].read = wrap (lanes[c].read);
            }
        }
    }
    else
    {
        // The slots up to the read that have no gain yet are the read's own and those a growing time made it jump
        // over; none while a shrinking time takes it back over slots already planned. The read position follows
        // the look-ahead time from the next sample.
        for (int i = 0; i < length; ++i)
            for (int c = 0; c < Channels; ++c)
            {
                Lane& lane = lanes[c];
                detect (lane, i);
                const int slots = lane.planner.slotsToPlan (lane.write, lane.read);
                if (slots > 1)
                    planPassedSlots (lane, slots - 1, i);
                if (slots > 0)
                    lane.planner.planSlot (follow (lane, lane.levels[i], lane.applied[i], i), lane.write);
                lane.planner.play (lane.write);
                lane.applied[i] = lane.planner.aheadGain;
                lane.write = wrap (lane.write + 1);
                lane.read = wrap (lane.write + gains.delay (i));
            }
    }

    // 5. The detector entering the delay, once every level of the chunk was read.
    for (int c = 0; c < Channels; ++c)
    {
        float* detector = detectorRing[c].data();
        inRuns ((int)writeIndex[c], length,
                [&] (int position, int from, int count)
                { std::copy (enteringBlock[c] + from, enteringBlock[c] + from + count, detector + position); });
    }

    // 6. While look-ahead is being switched, the audio crossfades between the input and the delayed audio.
    if (moveDelayedShare (length, 1.0f))
        for (int c = 0; c < Channels; ++c)
        {
            const float* x = io[c] + start;
            float* delayed = delayedBlock[c];
            for (int i = 0; i < length; ++i)
                delayed[i] = x[i] + shareBlock[i] * (delayed[i] - x[i]);
        }

    // 7. The output.
    for (int c = 0; c < Channels; ++c)
    {
        float* y = io[c] + start;
        const float* delayed = delayedBlock[c];
        const float* applied = gainBlock[c];

        if constexpr (Meter)
        {
            const bool monitor = inpMonitorForSC.load (relaxed);
            for (int i = 0; i < length; ++i)
            {
                const auto g = gains.at (i);
                const float dl = delayed[i];
                y[i] = mixAhead (dl, g.in, g.out, applied[i], g.wet, g.dry, g.master);
                peaks.add (c, monitor ? leavingLevelBlock[c][i] : std::abs (g.in * dl), applied[i] * g.wet + g.dry,
                           std::abs (y[i]));
            }
        }
        else
        {
            for (int i = 0; i < length; ++i)
            {
                const auto g = gains.at (i);
                y[i] = mixAhead (delayed[i], g.in, g.out, applied[i], g.wet, g.dry, g.master);
            }
        }

        const Lane& lane = lanes[c];
        storeCarry<Feedback, Filtered> (c, lane);
        scLevel[c] = Meter ? leavingLevelBlock[c][length - 1] : detectorBlock[c][length - 1];
        writeIndex[c] = (unsigned)lane.write;
        readIndex[c] = (unsigned)lane.read;
        storePlanner (c, lane.planner);
    }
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
    gainPlanStale = true;

    // The detector signal leaves the delay as the programme would, and the programme goes on through the delay
    // for when the audition ends; the read index follows the look-ahead time. While look-ahead is switched off,
    // the detector heard crossfades from the delayed one to the present one.
    forEachAuditionChunk (numSamples, channels,
                          [&] (int start, int len, const auto& gains)
                          {
                              const bool mixing = moveDelayedShare (len, 1.0f);
                              for (int ch = 0; ch < channels; ++ch)
                              {
                                  float* audio = audioRing[ch].data();
                                  float* detector = detectorRing[ch].data();
                                  float* y = io[ch] + start;
                                  auto w = (int)writeIndex[ch];
                                  for (int i = 0; i < len; ++i)
                                  {
                                      const float d = detectorBlock[ch][i] * gains.det (i);
                                      const float v = mixing ? d + shareBlock[i] * (detector[w] - d) : detector[w];
                                      audio[w] = y[i];
                                      y[i] = v;
                                      if constexpr (Meter)
                                      {
                                          const auto g = gains.at (i);
                                          peaks.add (ch, 0.0f, g.wet + g.dry, std::abs (v));
                                      }
                                      detector[w] = d;
                                      w = nextRingPosition (w, length);
                                  }
                                  writeIndex[ch] = (unsigned)w;
                                  readIndex[ch] = (unsigned)ringPositionAhead (w, gains.delay (len - 1), length);
                              }
                          });

    if constexpr (Meter)
        publishMeters (peaks, channels);
}
