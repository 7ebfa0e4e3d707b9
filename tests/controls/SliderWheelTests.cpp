/*
 * Drives bound and unbound sliders with synthesised wheel events from Pointer and checks the value
 * each event leaves. Pointer stamps each wheel event with a new time unless one is given, and the
 * duplicate test relies on that to repeat one physical event.
 */
#include "SliderKinds.h"
#include "SliderTestRig.h"

#include <gtest/gtest.h>

namespace
{
class SliderWheel : public SliderTest
{
};

TEST_F (SliderWheel, StepsFollowTheWheelDetails)
{
    struct Case
    {
        const char* name;
        float deltaX, deltaY;
        int mods;
        bool reversed;
        float expected; // from -30 dB on a 60 dB range
    };
    // On the 60 dB range, a delta of 0.1 moves 0.15 × 0.1 × 60 = 0.9 dB, and the fine factor of
    // 0.1 makes that 0.09. A step smaller than the 0.01 interval still moves one interval. In the
    // horizontal case, deltaX of -0.1 outweighs deltaY and raises the value. Reversing flips the
    // direction, and a held button leaves the value untouched.
    const Case cases[] = {
        { "up", 0.0f, 0.1f, 0, false, -29.1f }, // 0.15 x 0.1 of the travel
        { "down", 0.0f, -0.1f, 0, false, -30.9f },
        { "fine", 0.0f, 0.1f, Pointer::shift, false, -29.91f },
        { "below the interval", 0.0f, 0.0001f, 0, false, -29.99f }, // one interval of 0.01
        { "fine below the interval", 0.0f, 0.001f, Pointer::shift, false, -29.99f },
        { "horizontal drives when larger", -0.1f, 0.05f, 0, false, -29.1f },
        { "reversed", 0.0f, 0.1f, 0, true, -30.9f },
        { "a button held", 0.0f, 0.1f, Pointer::left, false, -30.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RotarySlider knob;
        knob.setSliderBounds (0, 0, 70, 70, defaultPluginSize);
        setPlain (THRESHOLD_ID, -30.0f);
        bind (knob, THRESHOLD_ID);
        knob.setFineFactor (0.1f);

        Pointer (knob).wheel (c.deltaX, c.deltaY, c.mods, c.reversed);
        EXPECT_NEAR (plainValue (THRESHOLD_ID), c.expected, 1.0e-3f);
    }
}

TEST_F (SliderWheel, OnePhysicalEventDeliveredTwiceStepsOnce)
{
    for (const int firstMods : { 0, (int)Pointer::left })
    {
        SCOPED_TRACE (firstMods);
        RotarySlider knob;
        setPlain (THRESHOLD_ID, -30.0f);
        bind (knob, THRESHOLD_ID);
        Pointer pointer (knob);

        // A repeat of an event that was ignored because a button was held stays ignored too.
        pointer.wheel (0.0f, 0.1f, firstMods, false, 5000);
        pointer.wheel (0.0f, 0.1f, 0, false, 5000);
        EXPECT_NEAR (plainValue (THRESHOLD_ID), firstMods == 0 ? -29.1f : -30.0f, 1.0e-3f);

        // A new time stamp is a new event, stepping another 0.9 dB.
        pointer.wheel (0.0f, 0.1f, 0, false, 5001);
        EXPECT_NEAR (plainValue (THRESHOLD_ID), firstMods == 0 ? -28.2f : -29.1f, 1.0e-3f);
    }
}

TEST_F (SliderWheel, TheKneeKeepsItsOwnWheelFactor)
{
    RotarySlider knee;
    setPlain (KNEE_ID, 0.96f);
    bind (knee, KNEE_ID);
    knee.wheelFactorLinked = false;
    knee.wheelFineFactor = 0.4f;
    knee.setFineFactor (0.2f);

    Pointer (knee).wheel (0.0f, 0.1f, Pointer::shift);
    // With the link off, the wheel uses 0.4 instead of the fine factor. The step is 1.92, the
    // width implied for this range, times 0.015 times 0.4.
    EXPECT_NEAR (plainValue (KNEE_ID), 0.96f + 1.92f * 0.015f * 0.4f, 1.0e-3f);
    // The wheel setting must leave the drag fine factor as it was.
    EXPECT_FLOAT_EQ (knee.fineFactor, 0.2f);
}

TEST_F (SliderWheel, SwitchesStepAtLeastOneHundredth)
{
    struct Case
    {
        float deltaY;
        int mods;
        double expected; // from 5 ms on the 0 to 20 ms look-ahead switch
    };
    const Case cases[] = {
        { 0.0001f, 0, 5.01 }, { -0.0001f, 0, 4.99 }, { 0.1f, 0, 5.3 }, { 0.1f, Pointer::shift, 5.08 }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.deltaY);
        SwitchLookAH lookAhead;
        lookAhead.setRange (0.0, AHEAD_MS_MAX, 0.01);
        lookAhead.setParamAttachment (nullptr, {});
        lookAhead.setValue (5.0);
        Pointer (lookAhead).wheel (0.0f, c.deltaY, c.mods);
        EXPECT_NEAR (lookAhead.getValue(), c.expected, 1.0e-6);
    }
}
} // namespace
