/*
 * Checks the begin, value and end notifications the host hears from each parameter control,
 * counted per parameter index by the fixture's recorder. makeBound builds every kind listed in
 * SliderKinds at its own bounds, sets its parameter to 0.3 of its normalised range and binds it.
 * The tests cover drags, fine drags, command-clicks, wheel steps, presses without movement and
 * wheeling at a range end. They also cover what becomes of an open gesture when the control is
 * destroyed, rebound or detached.
 */
#include "SliderKinds.h"
#include "SliderTestRig.h"

#include <gtest/gtest.h>

namespace
{
using Kind = HostRecorder::Kind;

class SliderGestures : public SliderTest
{
protected:
    /** A control of `kind`, bound to its parameter, placed, with the parameter away from its default and
        from both ends of its range. */
    std::unique_ptr<MySlider> makeBound (const SliderKind& kind)
    {
        auto slider = kind.make();
        const auto& b = kind.bounds;
        slider->setSliderBounds (b.getX(), b.getY(), b.getWidth(), b.getHeight(), defaultPluginSize);
        auto& p = parameter (kind.parameterID);
        setPlain (kind.parameterID, p.convertFrom0to1 (0.3f));
        bind (*slider, kind.parameterID);
        return slider;
    }
};

TEST_F (SliderGestures, EveryValueArrivesInsideOneGesture)
{
    struct Action
    {
        const char* name;
        // run gets the control's centre and the kind's raise offset; actions that do not drag
        // ignore one or both.
        std::function<void (Pointer&, juce::Point<float> centre, juce::Point<float> raise)> run;
    };
    const Action actions[] = {
        { "drag",
          [] (Pointer& p, auto centre, auto raise)
          {
              p.press (centre);
              p.dragTo (centre + raise * 0.5f);
              p.dragTo (centre + raise);
              p.release (centre + raise);
          } },
        { "fine drag",
          [] (Pointer& p, auto centre, auto raise)
          {
              p.press (centre, Pointer::shift);
              p.dragTo (centre + raise, Pointer::shift);
              p.release (centre + raise, Pointer::shift);
          } },
        { "command-click then drag",
          [] (Pointer& p, auto centre, auto raise)
          {
              p.press (centre, Pointer::command);
              p.dragTo (centre + raise, Pointer::command);
              p.release (centre + raise, Pointer::command);
          } },
        { "wheel steps, pointer leaves",
          [] (Pointer& p, auto, auto)
          {
              // Two wheel steps between enter and exit must form one gesture, so a wheel gesture
              // stays open across steps until the pointer leaves.
              p.enter();
              p.wheel (0.0f, 0.2f);
              p.wheel (0.0f, 0.2f);
              p.exit();
          } },
        { "wheel step, then a press and release",
          [] (Pointer& p, auto centre, auto)
          {
              // Without enter or exit, the press and release after the wheel step must still leave
              // only a single begin and a single end in the count.
              p.wheel (0.0f, -0.2f);
              p.press (centre);
              p.release (centre);
          } },
    };

    for (const auto& kind : parameterSliderKinds())
        for (const auto& action : actions)
        {
            SCOPED_TRACE (std::string (kind.name) + ", " + action.name);
            auto slider = makeBound (kind);
            const auto before = plainValue (kind.parameterID);
            Pointer pointer (*slider);
            // getLocalBounds is integer, so the centre of the 30 by 292 fader is (15, 146).
            action.run (pointer, slider->getLocalBounds().getCentre().toFloat(), kind.raise);

            const auto index = indexOf (kind.parameterID);
            // Each action must produce exactly one begin and one end. valuesInsideGestures checks
            // that no value fell outside a begin–end pair.
            EXPECT_EQ (recorder.count (Kind::begin, index), 1);
            EXPECT_EQ (recorder.count (Kind::end, index), 1);
            EXPECT_GE (recorder.count (Kind::value, index), 1);
            EXPECT_TRUE (recorder.valuesInsideGestures());
            // Each action, including the fine drag and the command-click, must change the value
            // from where makeBound left it.
            EXPECT_NE (plainValue (kind.parameterID), before);
            // gestureOpen is read atomically and must be false again once the action ends.
            EXPECT_FALSE (slider->gestureOpen.load());
        }
}

TEST_F (SliderGestures, APressWithoutMovementOpensAndClosesAGestureAndChangesNothing)
{
    for (const auto& kind : parameterSliderKinds())
    {
        SCOPED_TRACE (kind.name);
        auto slider = makeBound (kind);
        const auto before = plainValue (kind.parameterID);
        Pointer pointer (*slider);
        const auto centre = slider->getLocalBounds().getCentre().toFloat();
        pointer.press (centre);
        // The gesture opens at the press itself, before any movement; the release alone closes it
        // without changing the value.
        EXPECT_TRUE (slider->gestureOpen.load());
        pointer.release (centre);

        const auto index = indexOf (kind.parameterID);
        EXPECT_EQ (recorder.count (Kind::begin, index), 1);
        EXPECT_EQ (recorder.count (Kind::end, index), 1);
        EXPECT_FLOAT_EQ (plainValue (kind.parameterID), before);
    }
}

TEST_F (SliderGestures, WheelingAtTheEndOfTheRangeOpensNoGesture)
{
    for (const auto& kind : parameterSliderKinds())
        for (const bool atTop : { true, false })
        {
            SCOPED_TRACE (std::string (kind.name) + (atTop ? ", top" : ", bottom"));
            auto slider = makeBound (kind);
            // The value is pushed to the control's own maximum or minimum, and the wheel turns
            // further past it. The recorder must stay empty, without even a begin–end pair.
            setPlain (kind.parameterID, atTop ? (float)slider->getMaximum() : (float)slider->getMinimum());
            Pointer pointer (*slider);
            pointer.wheel (0.0f, atTop ? 0.5f : -0.5f);

            EXPECT_TRUE (recorder.events.empty());
            EXPECT_FALSE (slider->gestureOpen.load());
        }
}

TEST_F (SliderGestures, AnOpenGestureIsClosedOnItsOwnParameterBeforeTheControlLetsGo)
{
    struct Case
    {
        const char* name;
        std::function<void (std::unique_ptr<MySlider>&)> letGo;
    };
    const Case cases[] = {
        { "destroyed", [] (auto& slider) { slider.reset(); } },
        { "rebound", [this] (auto& slider) { slider->setParamAttachment (&host->tree, KNEE_ID); } },
        { "detached", [] (auto& slider) { slider->setParamAttachment (nullptr, {}); } },
    };
    // The first kind is the knob on THRESHOLD_ID.
    const auto threshold = indexOf (THRESHOLD_ID);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto slider = makeBound (parameterSliderKinds().front());
        Pointer (*slider).wheel (0.0f, 0.2f); // leaves the gesture open until the pointer leaves
        ASSERT_TRUE (slider->gestureOpen.load());

        // letGo destroys the control, rebinds it to KNEE_ID or detaches it while the wheel gesture
        // is open. In each case the end must be reported on threshold, and knee must see no begin.
        c.letGo (slider);

        EXPECT_EQ (recorder.count (Kind::begin, threshold), 1);
        EXPECT_EQ (recorder.count (Kind::end, threshold), 1);
        EXPECT_TRUE (recorder.valuesInsideGestures());
        EXPECT_EQ (recorder.count (Kind::begin, indexOf (KNEE_ID)), 0);
        // After the destroyed case the pointer is null, so only the other two cases are checked.
        if (slider != nullptr)
        {
            EXPECT_FALSE (slider->gestureOpen.load());
        }
    }
}

TEST_F (SliderGestures, AfterARebindGesturesReachOnlyTheNewParameter)
{
    auto slider = makeBound (parameterSliderKinds().front());
    Pointer pointer (*slider);
    pointer.wheel (0.0f, 0.2f);
    // The first wheel step opens a gesture on threshold. After rebinding mid-gesture, the next
    // step and the exit must open and close a gesture on knee alone.
    bind (*slider, KNEE_ID);

    pointer.wheel (0.0f, 0.2f);
    pointer.exit();

    const auto knee = indexOf (KNEE_ID);
    EXPECT_EQ (recorder.count (Kind::begin, knee), 1);
    EXPECT_EQ (recorder.count (Kind::end, knee), 1);
    EXPECT_GE (recorder.count (Kind::value, knee), 1);
    EXPECT_EQ (recorder.count (Kind::value, indexOf (THRESHOLD_ID)), 0);
    EXPECT_TRUE (recorder.valuesInsideGestures());
}

TEST_F (SliderGestures, ADetachedControlStillMovesButTellsNoParameter)
{
    auto slider = makeBound (parameterSliderKinds().front());
    // Clearing paramRange as well as the attachment leaves the control on its own range, which the
    // wheel and the upward drag must still move.
    slider->setParamAttachment (nullptr, {});
    slider->paramRange = nullptr;
    const auto before = slider->getValue();

    Pointer pointer (*slider);
    pointer.wheel (0.0f, 0.2f);
    pointer.press ({ 35, 35 });
    pointer.dragTo ({ 35, 10 });
    pointer.release ({ 35, 10 });
    pointer.exit();

    EXPECT_GT (slider->getValue(), before);
    // No notification of any kind may reach the recorder.
    EXPECT_TRUE (recorder.events.empty());
}

} // namespace
