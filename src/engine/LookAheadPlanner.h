#pragma once

#include <juce_core/juce_core.h>

/** One channel's look-ahead gain plan: a view of the processor's gain ring and ramp queue arrays, with a
    copy of the channel's queue state that the owner loads before and stores after a run of samples (kept
    by value so that a block loop can hold it in registers).

    The detector runs D samples ahead of the audio leaving the delay. Every fall of the computed gain
    becomes a straight ramp that starts from the gain applied now and reaches the lower gain exactly when
    the audio that caused it leaves the delay; falls planned while a ramp plays either replace it (steeper)
    or queue behind it (gentler). Rises are never planned: the applied gain follows the computed gain back
    up as the audio leaves.

    The queue is circular over `length` entries of the five ramp arrays, from `queueHead` to `queueTail`.
*/
struct LookAheadPlanner
{
    float* gainRing;
    int* rampEndPos;
    int* rampLength;
    float* rampSlope;
    float* rampStart;
    float* rampTarget;
    int length;

    float aheadGain = 1.0f;
    bool queueActive = false;
    int rampPosition = 0;
    int queueHead = 0;
    int queueTail = 0;

    /** Stores the gain g computed for ring position `read`, plans a fall to it over `delay` samples and
        leaves the gain for the sample now leaving the delay at `write` in `aheadGain`. */
    forcedinline void run (float g, int write, int read, int delay) noexcept
    {
        gainRing[read] = g;
        if (delay <= 0)
        {
            aheadGain = gainRing[write];
            return;
        }

        if (g < gainRing[wrap (read - 1)])
            plan (g, read, delay);

        play (write);
    }

private:
    /** Ring position modulo `length`; every caller passes a value in [-length, 2 * length), so one
        correction replaces the division. */
    int wrap (int position) const noexcept
    {
        if (position >= length)
            return position - length;
        return position < 0 ? position + length : position;
    }

    /** Distance from an earlier ring position to `read`, in 1 to `length`. */
    int distanceTo (int read, int from) const noexcept
    {
        const int d = wrap (read - from);
        return d == 0 ? length : d;
    }

    void setEntry (int j, float start, float slope, int samples, int endPos, float target) noexcept
    {
        rampStart[j] = start;
        rampSlope[j] = slope;
        rampLength[j] = samples;
        rampEndPos[j] = endPos;
        rampTarget[j] = target;
    }

    void plan (float g, int read, int delay) noexcept
    {
        // The first entry that the new fall undercuts is replaced and everything after it dropped: a
        // steeper fall overrides the gentler ramps planned before it.
        const int count = wrap (queueTail - queueHead);
        for (int k = 0; k <= count; ++k)
        {
            const int j = wrap (queueHead + k);
            float start;
            int samples;
            float slope;
            if (k == 0)
            {
                start = aheadGain;
                samples = delay;
                slope = (g - start) / (float)(delay + 1);
            }
            else
            {
                const int from = rampEndPos[wrap (j - 1)];
                samples = distanceTo (read, from);
                start = gainRing[from];
                slope = (g - start) / (float)samples;
            }

            if (slope < rampSlope[j])
            {
                setEntry (j, start, slope, samples, read, g);
                queueTail = j;
                queueActive = true;
                if (k == 0)
                    rampPosition = 0;
                return;
            }
        }

        if (!queueActive)
            return;

        const int from = rampEndPos[queueTail];
        const int samples = distanceTo (read, from);
        const float start = gainRing[from];
        queueTail = wrap (queueTail + 1);
        setEntry (queueTail, start, (g - start) / (float)samples, samples, read, g);
    }

    forcedinline void play (int write) noexcept
    {
        if (!queueActive)
        {
            aheadGain = gainRing[write];
            return;
        }

        const int h = queueHead;
        const int c = rampPosition;
        if (c < rampLength[h])
        {
            const float v = (float)(c + 1) * rampSlope[h] + rampStart[h];
            if (v < gainRing[write])
                gainRing[write] = v;
            aheadGain = gainRing[write];
            rampPosition = c + 1;
            return;
        }

        aheadGain = rampTarget[h];
        rampSlope[h] = 0.0f;
        rampPosition = 0;
        if (queueHead == queueTail)
            queueActive = false;
        else
            queueHead = wrap (h + 1);
    }
};
