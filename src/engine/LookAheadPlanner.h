#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>

/** One channel's look-ahead gain plan: a view of the processor's gain ring and ramp queue arrays, with a
    copy of the channel's queue state that the owner loads before and stores after a run of samples (kept
    by value so that a block loop can hold it in registers).

    The detector runs D samples ahead of the audio leaving the delay. Every fall of the computed gain
    becomes a straight ramp that starts from the gain applied now and reaches the lower gain exactly when
    the audio that caused it leaves the delay; falls planned while a ramp plays either replace it (steeper)
    or queue behind it (gentler). Rises are never planned: the applied gain follows the computed gain back
    up as the audio leaves.

    The queue is circular over `length` entries of the five ramp arrays, from `queueHead` to `queueTail`.

    Each slot of the delay gets its gain once, in ring order, from the detector value stored there: the
    owner asks how many slots up to the detector's read position have none yet (`slotsToPlan`), computes
    them oldest first (`planSlot`), then plays the slot leaving (`play`). While the look-ahead time moves
    the read no longer advances one slot per sample: growing, it jumps ahead and the slots it passed are
    planned with it; shrinking, it goes back over slots already planned, and nothing is planned until it
    passes them again. So no slot leaves without a gain of its own, and every ramp ends on the slot whose
    gain it targets.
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
    /** How far ahead of the slot leaving next the newest slot with a planned gain lies; -1 when the newest
        is the slot that left last. */
    int plannedLead = -1;
    /** Queue entries compared while planning, counted for the tests and benchmarks that bound the work. */
    std::uint64_t queueSteps = 0;

    /** How many slots, from the one after the newest planned up to `read`, have no gain yet. */
    forcedinline int slotsToPlan (int write, int read) const noexcept
    {
        return std::max (0, wrap (read - write) - plannedLead);
    }

    /** The ring position of the next slot to plan. */
    forcedinline int nextSlot (int write) const noexcept { return wrap (write + plannedLead + 1); }

    /** Stores the gain g computed for the next slot and plans a fall to it. */
    forcedinline void planSlot (float g, int write) noexcept
    {
        const int lead = ++plannedLead;
        planSteady (g, wrap (write + lead), lead);
    }

    /** Leaves the gain for the sample now leaving the delay at `write` in `aheadGain`; once per sample,
        after the slots up to the read are planned. */
    forcedinline void play (int write) noexcept
    {
        playSteady (write);
        --plannedLead;
    }

    /** `planSlot` for a sample at which the lead has stayed and the next slot is the read's (at `slot`, `lead`
        samples ahead of the slot leaving), with `playSteady` for `play`: the same plan without the count of
        planned slots, which the one would move up and the other back. */
    forcedinline void planSteady (float g, int slot, int lead) noexcept
    {
        gainRing[slot] = g;
        if (lead > 0 && g < gainRing[previous (slot)])
            plan (g, slot, lead);
    }

    /** Plays the head ramp for the sample leaving at `write`. A ramp of n samples is followed by the sample
        that plays its target, which falls on the ramp's end position: the first ramp spans the look-ahead
        time from the sample before `write`, each queued one the distance from the end of the one before it,
        so that every target is applied with the audio it was computed for, however many are queued. */
    forcedinline void playSteady (int write) noexcept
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

private:
    /** Ring position modulo `length`; every caller passes a value in [-length, 2 * length), so one
        correction replaces the division. */
    int wrap (int position) const noexcept
    {
        if (position >= length)
            return position - length;
        return position < 0 ? position + length : position;
    }

    /** The ring position before a position. */
    int previous (int position) const noexcept { return position == 0 ? length - 1 : position - 1; }

    /** Distance from an earlier ring position to `slot`, in 1 to `length`. */
    int distanceTo (int slot, int from) const noexcept
    {
        const int d = wrap (slot - from);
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

    void plan (float g, int slot, int lead) noexcept
    {
        // The first entry that the new fall undercuts is replaced and everything after it dropped: a steeper
        // fall overrides the gentler ramps planned before it.
        //
        // The head ramp is tried first, as a ramp from the gain applied now over the whole look-ahead time.
        const float headStart = aheadGain;
        const float headSlope = (g - headStart) / (float)(lead + 1);
        ++queueSteps;
        if (headSlope < rampSlope[queueHead])
        {
            setEntry (queueHead, headStart, headSlope, lead, slot, g);
            queueTail = queueHead;
            queueActive = true;
            rampPosition = 0;
            return;
        }

        // Behind the head, each entry runs from the end of the one before it. Those ends and slopes form a
        // convex chain (each slope at least the one before it, which every replacement and append keeps), so
        // a fall that undercuts an entry undercuts every later one too: the first entry undercut is found by
        // walking back from the tail over the entries that are dropped anyway. Each entry is passed over at
        // most once in its life, so the work per sample stays bounded however long the queue grows.
        int replaced = -1;
        float start = 0.0f, slope = 0.0f;
        int samples = 0;
        for (int k = wrap (queueTail - queueHead), j = queueTail; k >= 1; --k)
        {
            const int before = previous (j);
            const int from = rampEndPos[before];
            const int distance = distanceTo (slot, from);
            const float candidateStart = gainRing[from];
            const float candidateSlope = (g - candidateStart) / (float)distance;
            ++queueSteps;
            if (!(candidateSlope < rampSlope[j]))
                break;
            replaced = j;
            start = candidateStart;
            slope = candidateSlope;
            samples = distance - 1;
            j = before;
        }

        if (replaced >= 0)
        {
            setEntry (replaced, start, slope, samples, slot, g);
            queueTail = replaced;
            return;
        }

        if (!queueActive)
            return;

        const int from = rampEndPos[queueTail];
        const int distance = distanceTo (slot, from);
        const float appendedStart = gainRing[from];
        queueTail = queueTail + 1 == length ? 0 : queueTail + 1;
        setEntry (queueTail, appendedStart, (g - appendedStart) / (float)distance, distance - 1, slot, g);
    }
};
