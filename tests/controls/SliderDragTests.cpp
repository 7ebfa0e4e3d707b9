/*
 * Drives knobs, faders and switches with simulated presses, drags and wheel steps, then checks the
 * value each control and its parameter end at. The fixture's make places a control, gives its
 * parameter a plain starting value and binds the two; drag presses, moves in three steps and
 * releases at the end point. Cases cover how many pixels sweep a range, the shift fine factor, the
 * ratio detent, command-click defaults, a knob with only its own range, and controls whose bounds
 * have no area or a NaN side.
 */
#include "SliderKinds.h"
#include "SliderTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class SliderDrags : public SliderTest
{
protected:
    // The parameter receives its starting value before the control is bound, and the cases read
    // the result back from the parameter through plainValue. size goes straight to
    // setSliderBounds; the switch cases pass 5 instead of defaultPluginSize.
    template <typename Control>
    std::unique_ptr<Control> make (const juce::String& id, juce::Rectangle<float> b, float value,
                                   PluginSize size = defaultPluginSize)
    {
        auto slider = std::make_unique<Control>();
        slider->setSliderBounds (b.getX(), b.getY(), b.getWidth(), b.getHeight(), size);
        setPlain (id, value);
        bind (*slider, id);
        return slider;
    }

    /** Presses at `from`, drags by `by` in steps and releases there. */
    static void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> by, int mods = 0)
    {
        Pointer pointer (c);
        pointer.press (from, mods);
        // The intermediate points sit at a quarter, a half and the whole of by. From (35, 35) by
        // (0, -250) the pointer visits y -27.5, -90 and -215 and is released at -215. The knob
        // cases expect the value to keep following although these points lie far outside the
        // 70-pixel control.
        for (float t : { 0.25f, 0.5f, 1.0f })
            pointer.dragTo (from + by * t, mods);
        pointer.release (from + by, mods);
    }
};

TEST_F (SliderDrags, KnobsSweepTheirWholeRangeOver250Pixels)
{
    struct Case
    {
        juce::String id;
        float start;
        float dy; // upward pixels
        int mods;
        float expected;
    };
    // Worked numbers: threshold spans -60 to 0 in these cases, so 125 of 250 pixels lands halfway
    // at -30. With shift and the 0.1 fine factor set below, 250 pixels moves only a tenth of the
    // 60-unit span, giving -54. The dry/wet case moves 25 pixels, a tenth of the sweep.
    const Case cases[] = {
        { THRESHOLD_ID, -60.0f, 250.0f, 0, 0.0f },
        { THRESHOLD_ID, -60.0f, 125.0f, 0, -30.0f },
        { THRESHOLD_ID, -60.0f, 400.0f, 0, 0.0f }, // the proportion stops at 1
        { THRESHOLD_ID, 0.0f, -250.0f, 0, -60.0f },
        { THRESHOLD_ID, -60.0f, 250.0f, Pointer::shift, -54.0f }, // fine factor 0.1
        { ATTACK_ID, 0.0f, 125.0f, 0, 30.0f },                    // the skew puts 30 ms at mid travel
        { RELEASE_ID, 0.0f, 125.0f, 0, 300.0f },
        { FILTER_FREQ_ID, 15.0f, 125.0f, 0, 1000.0f },
        { DRYWET_ID, 0.0f, 25.0f, 0, 10.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id + " from " + juce::String (c.start) + " by " + juce::String (c.dy));
        // The knob is 70 by 70, and every drag starts at its centre.
        auto knob = make<RotarySlider> (c.id, { 0, 0, 70, 70 }, c.start);
        knob->setFineFactor (0.1f);
        // dy counts upward pixels while screen y grows downward, so it is negated to make the drag
        // offset.
        drag (*knob, { 35, 35 }, { 0, -c.dy }, c.mods);
        // The tolerance is 1.1 percent of the expected value, but never less than 0.011: an
        // expected 0 allows ±0.011 and -30 allows ±0.33.
        EXPECT_NEAR (plainValue (c.id), c.expected, 0.011f * std::max (1.0f, std::abs (c.expected)));
    }
}

TEST_F (SliderDrags, FadersMove48UnitsOverTheirHeightAndSwitchesAShareOfTheirRange)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<MySlider>()> make;
        juce::Point<float> from, by;
        int mods;
        float expected;
    };
    // Worked numbers on the 200-pixel faders: 200 pixels down takes 24 to -24, so each pixel is
    // 48/200 = 0.24 units, and 100 pixels up from 0 gives 24. With shift and a fine factor of
    // 0.075, 200 pixels gives 48 × 0.075 = 3.6. The hold switch moves 20 across its 59-pixel
    // travel, and a quarter of that, 5, with shift.
    const Case cases[] = {
        { "fader down its full height",
          [this] {
              return make<LinearSlider> (INPUT_ID, { 0, 0, 30, 200 }, 24.0f);
          },
          { 15, 10 },
          { 0, 200 },
          0,
          -24.0f },
        { "fader up half its height",
          [this] {
              return make<LinearSlider> (OUTPUT_ID, { 0, 0, 30, 200 }, 0.0f);
          },
          { 15, 100 },
          { 0, -100 },
          0,
          24.0f },
        { "fader, fine",
          [this] {
              return make<LinearSlider> (INPUT_ID, { 0, 0, 30, 200 }, 0.0f);
          },
          { 15, 10 },
          { 0, 200 },
          Pointer::shift,
          -3.6f }, // fine factor 0.075
        { "hold switch across its width",
          [this] {
              return make<SwitchHold> (HOLD_ID, { 0, 0, 60, 16 }, 0.0f, 5);
          },
          { 0, 8 },
          { 59, 0 },
          0,
          20.0f }, // 59 pixels wide: one line width narrower than its look
        { "hold switch leftwards",
          [this] {
              return make<SwitchHold> (HOLD_ID, { 0, 0, 60, 16 }, 25.0f, 5);
          },
          { 59, 8 },
          { -59, 0 },
          0,
          5.0f },
        { "hold switch, fine",
          [this] {
              return make<SwitchHold> (HOLD_ID, { 0, 0, 60, 16 }, 0.0f, 5);
          },
          { 0, 8 },
          { 59, 0 },
          Pointer::shift,
          5.0f }, // 0.4 x 0.25
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto slider = c.make();
        // Only faders get a fine factor here. Switches keep their own, which the fine hold case
        // expects to be a quarter of the coarse movement.
        if (auto* fader = dynamic_cast<LinearSlider*> (slider.get()))
            fader->setFineFactor (0.075f);
        drag (*slider, c.from, c.by, c.mods);
        // Both the control and its parameter are checked, so a move that reaches the control but
        // not the parameter fails. attachedParam is dereferenced, so every case must produce a
        // bound control.
        EXPECT_NEAR ((float)slider->getValue(), c.expected, 0.02f);
        EXPECT_NEAR (plainValue (slider->attachedParam->getParameterID()), c.expected, 0.02f);
    }
}

TEST_F (SliderDrags, TheLookAheadSwitchCoversTheFractionsOfItsRange)
{
    struct Case
    {
        float dx;
        int mods;
        float expected;
    };
    // 60 pixels wide, 0 to 20 ms: half the width is 0.2 of the range, 0.05 with shift.
    const Case cases[] = {
        { 30.0f, 0, 4.0f }, { 30.0f, Pointer::shift, 1.0f }, { 60.0f, 0, 8.0f }, { -30.0f, 0, 6.0f }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dx);
        SwitchLookAH lookAhead;
        lookAhead.setRange (0.0, AHEAD_MS_MAX, 0.01);
        // Detaching leaves the switch with the range set just above, so the cases measure in
        // milliseconds of that range and read the control rather than a parameter.
        lookAhead.setParamAttachment (nullptr, {});
        lookAhead.setSwitchBounds (0, 0, 60, 16, defaultPluginSize);
        // The leftward case starts at 10 so that 30 pixels to the left, 0.2 of 20 ms, ends at 6
        // instead of running below the range.
        lookAhead.setValue (c.dx < 0 ? 10.0 : 0.0);
        // Every drag starts at x 30, the switch's centre, so the 60-pixel case runs 30 pixels past
        // the right edge and still expects 8, the full 0.4 of the range.
        drag (lookAhead, { 30, 8 }, { c.dx, 0 }, c.mods);
        EXPECT_NEAR (lookAhead.getValue(), c.expected, 1.0e-6);
    }
}

TEST_F (SliderDrags, ShiftPressedOrReleasedMidDragContinuesWithoutAJump)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<MySlider>()> make;
        juce::Point<float> from, step;
    };
    const Case cases[] = {
        { "knob",
          [this] {
              return make<RotarySlider> (THRESHOLD_ID, { 0, 0, 70, 70 }, -60.0f);
          },
          { 35, 35 },
          { 0, -20 } },
        { "ratio",
          [this] {
              return make<RatioSlider> (RATIO_ID, { 0, 0, 70, 70 }, 1.0f);
          },
          { 35, 35 },
          { 0, -20 } },
        { "fader",
          [this] {
              return make<LinearSlider> (INPUT_ID, { 0, 0, 30, 200 }, -20.0f);
          },
          { 15, 150 },
          { 0, -20 } },
        { "switch",
          [this] {
              return make<SwitchHold> (HOLD_ID, { 0, 0, 60, 16 }, 0.0f);
          },
          { 5, 8 },
          { 10, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto slider = c.make();
        slider->setFineFactor (0.1f);
        Pointer pointer (*slider);

        // The first step without modifiers sets the reference: its size becomes coarseStep, and
        // the tolerance is 2 percent of it plus 0.011.
        const auto start = slider->getValue();
        pointer.press (c.from);
        pointer.dragTo (c.from + c.step);
        const auto afterCoarse = slider->getValue();
        const auto coarseStep = afterCoarse - start;
        // ASSERT returns from the whole test body, so a zero or negative first step also ends the
        // remaining cases.
        ASSERT_GT (coarseStep, 0.0);
        const auto tolerance = 0.02 * coarseStep + 0.011;

        // Shift goes down with the pointer at rest. The drag to the same point must leave the
        // value exactly where it was, so the fine scale is measured from here and not from the
        // press.
        pointer.keys (Pointer::shift | Pointer::left);
        pointer.dragTo (c.from + c.step, Pointer::shift);
        EXPECT_DOUBLE_EQ (slider->getValue(), afterCoarse) << "pressing shift moved the value";

        // One more step with shift must move a tenth of the coarse step, matching the fine factor
        // set above.
        pointer.dragTo (c.from + c.step * 2.0f, Pointer::shift);
        const auto afterFine = slider->getValue();
        EXPECT_NEAR (afterFine - afterCoarse, 0.1 * coarseStep, tolerance);

        // Releasing shift mid-drag is the mirror case: no jump at the same point, then a full
        // coarse step from the fine value.
        pointer.keys (Pointer::left);
        pointer.dragTo (c.from + c.step * 2.0f);
        EXPECT_DOUBLE_EQ (slider->getValue(), afterFine) << "releasing shift moved the value";

        pointer.dragTo (c.from + c.step * 3.0f);
        EXPECT_NEAR (slider->getValue() - afterFine, coarseStep, tolerance);
        pointer.release (c.from + c.step * 3.0f);
    }
}

TEST_F (SliderDrags, TheRatioDetentStopsUpwardDragsAtInfinityUnlessAltIsHeld)
{
    struct Case
    {
        const char* name;
        bool detent;
        float start;
        float dy; // upward pixels
        int mods;
        float expected;
    };
    // Worked numbers on the 0 to 9.9 range, which 250 pixels sweep at 0.0396 per pixel. 100 pixels
    // down from 8.5 gives 8.5 - 3.96, and 20 up gives 8.5 + 0.792, so a start above the detent
    // passes it freely in both directions. From 2, 25 pixels gives 2.99. From 7, 100 pixels up
    // would reach 10.96 and clamp at 9.9, unless the detent at 8 stops it.
    const Case cases[] = {
        { "from below, stops", true, 7.0f, 100.0f, 0, 8.0f },
        { "from below with alt, passes", true, 7.0f, 100.0f, Pointer::alt, 9.9f },
        { "from above, down past it", true, 8.5f, -100.0f, 0, 8.5f - 3.96f },
        { "from above, further up", true, 8.5f, 20.0f, 0, 8.5f + 0.792f },
        { "detent off, drags freely", false, 7.0f, 100.0f, 0, 9.9f },
        { "detent off, small drag", false, 2.0f, 25.0f, 0, 2.99f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto ratio = make<RatioSlider> (RATIO_ID, { 0, 0, 70, 70 }, c.start);
        // Both detent fields are set in each case, so the cases do not rely on the control's own
        // settings for them.
        ratio->detentEnabled = c.detent;
        ratio->detentValue = 8.0f;
        drag (*ratio, { 35, 35 }, { 0, -c.dy }, c.mods);
        EXPECT_NEAR (plainValue (RATIO_ID), c.expected, 1.0e-3f);
    }
}

TEST_F (SliderDrags, CommandClickRestoresEachParametersDefaultAndIgnoresTheRestOfThePress)
{
    struct Case
    {
        juce::String id;
        std::function<std::unique_ptr<MySlider>()> make;
        float expectedDefault;
    };
    // One RotarySlider factory serves every knob ID; the expected defaults differ by parameter,
    // not by control.
    const auto knob = [] { return std::make_unique<RotarySlider>(); };
    const Case cases[] = {
        { INPUT_ID, [] { return std::make_unique<LinearSlider>(); }, V_DEF },
        { OUTPUT_ID, [] { return std::make_unique<LinearSlider>(); }, V_DEF },
        { THRESHOLD_ID, knob, T_DEF },
        { RATIO_ID, [] { return std::make_unique<RatioSlider>(); }, R_DEF },
        { KNEE_ID, knob, K_DEF },
        { ATTACK_ID, knob, AT_DEF },
        { RELEASE_ID, knob, RE_DEF },
        { HOLD_ID, [] { return std::make_unique<SwitchHold>(); }, HOLD_DEF },
        { DIODE_ID, knob, DI_DEF },
        { FILTER_FREQ_ID, knob, F_DEF },
        { DRYWET_ID, knob, MIX_DEF },
        { MASTER_ID, [] { return std::make_unique<MasterSlider>(); }, MASTER_DEF },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto slider = c.make();
        slider->setSliderBounds (0, 0, 60, 60, defaultPluginSize);
        auto& p = parameter (c.id);
        // The starting value is taken as 0.9 of each parameter's normalised range, so the test
        // needs no plain bounds for each range.
        setPlain (c.id, p.convertFrom0to1 (0.9f));
        bind (*slider, c.id);

        Pointer pointer (*slider);
        pointer.press ({ 30, 30 }, Pointer::command);
        EXPECT_NEAR (plainValue (c.id), c.expectedDefault, 1.0e-4f) << "the default arrives at the press";
        // After the press, a drag with command held, a drag without it and the release must all
        // leave the default in place.
        pointer.dragTo ({ 50, 5 }, Pointer::command);
        pointer.dragTo ({ 50, 5 });
        pointer.release ({ 50, 5 });
        EXPECT_NEAR (plainValue (c.id), c.expectedDefault, 1.0e-4f);
    }
}

TEST_F (SliderDrags, AKnobWithoutAParameterRangeUsesItsOwnRange)
{
    // The knob is never bound, so its own range of 0 to 10 with a 0.5 interval governs both the
    // drag and the wheel.
    RotarySlider knob;
    knob.setRange (0.0, 10.0, 0.5);
    knob.setSliderBounds (0, 0, 70, 70, defaultPluginSize);
    knob.setValue (2.0);

    // 500 pixels up is twice the 250-pixel sweep, so the value stops at the top, 10.
    drag (knob, { 35, 35 }, { 0, -500 });
    EXPECT_DOUBLE_EQ (knob.getValue(), 10.0);

    Pointer (knob).wheel (0.0f, -0.001f); // smaller than the interval: one interval
    EXPECT_DOUBLE_EQ (knob.getValue(), 9.5);
}

TEST_F (SliderDrags, ControlsWithoutASizeIgnoreDrags)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<MySlider>()> make;
    };
    const Case cases[] = {
        { "fader of no height",
          [this] {
              return make<LinearSlider> (INPUT_ID, { 0, 0, 30, 0 }, 3.0f);
          } },
        { "fader of negative height",
          [this] {
              return make<LinearSlider> (INPUT_ID, { 0, 0, 30, -20 }, 3.0f);
          } },
        { "fader of NaN height",
          [&] {
              return make<LinearSlider> (INPUT_ID, { 0, 0, 30, nan }, 3.0f);
          } },
        { "switch of no width",
          [this] {
              return make<SwitchHold> (HOLD_ID, { 0, 0, -1, 16 }, 3.0f, 5);
          } },
        { "switch of NaN width",
          [&] {
              // The look-ahead switch is bound to HOLD_ID here; only its geometry matters.
              return make<SwitchLookAH> (HOLD_ID, { 0, 0, nan, 16 }, 3.0f);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto slider = c.make();
        // Each case must end with a component of no area, the precondition the rest of the case
        // relies on.
        EXPECT_LE (slider->getWidth() * slider->getHeight(), 0);
        const auto id = slider->attachedParam->getParameterID();
        const auto before = plainValue (id);

        // The drag starts at the component's origin and moves 40 right and 40 up.
        drag (*slider, { 0, 0 }, { 40, -40 });

        EXPECT_FLOAT_EQ (plainValue (id), before);
        // Besides an unchanged parameter, no event the recorder heard may carry NaN or infinity,
        // so no value computed from a zero or NaN size reaches the host.
        for (const auto& e : recorder.events)
            EXPECT_TRUE (std::isfinite (e.value));
    }
}
} // namespace
