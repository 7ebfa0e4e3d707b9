/*
 * Checks the labels around the controls: the ratio knob's end and infinity labels, which set a
 * value when clicked, a clickable title that toggles an attached button, the value label shown
 * while the pointer is over a control, and where the infinity label sits at three editor heights.
 * Label clicks are checked both for the value they set and for the exact sequence of begin, value
 * and end the recorder hears.
 */
#include "SliderKinds.h"
#include "SliderTestRig.h"

#include "shared/ZanPalette.h"

#include <gtest/gtest.h>

namespace
{
using Kind = HostRecorder::Kind;

class SliderLabels : public SliderTest
{
protected:
    // The default point (2, 2) lies inside any label a few pixels in size.
    static void click (juce::Component& c, juce::Point<float> at = { 2, 2 })
    {
        Pointer pointer (c);
        pointer.press (at);
        pointer.release (at);
    }
};

TEST_F (SliderLabels, EndLabelsAndTheInfinityLabelSendTheirValueAsOneGesture)
{
    using Sequence = std::vector<Kind>;
    const Sequence oneGesture{ Kind::begin, Kind::value, Kind::end };
    const Sequence nothing{};
    struct Case
    {
        const char* name;
        std::function<juce::Label&(RatioSlider&)> label;
        bool clickable;
        double clickValue;
        bool wheelFirst; // leaves a wheel gesture open, as the pointer passes from the knob to the label
        float expected;  // from a ratio of 3
        Sequence heard;
    };
    const auto left = [] (RatioSlider& r) -> juce::Label& { return r.leftLabel; };
    const auto right = [] (RatioSlider& r) -> juce::Label& { return r.rightLabel; };
    const auto infinity = [] (RatioSlider& r) -> juce::Label& { return r.ratioLabel; };
    // Worked cases from a ratio of 3: a click that would set 3 again sends nothing, and so does a
    // label that is not clickable. After a wheel step, the wheel's gesture is closed first, so two
    // complete begin–value–end runs are heard.
    const Case cases[] = {
        { "left end", left, true, 0.0, false, 0.0f, oneGesture },
        { "right end", right, true, 9.9, false, 9.9f, oneGesture },
        { "infinity", infinity, true, 8.0, false, 8.0f, oneGesture },
        { "already there", infinity, true, 3.0, false, 3.0f, nothing },
        { "not clickable", left, false, 0.0, false, 3.0f, nothing },
        { "after a wheel step",
          infinity,
          true,
          8.0,
          true,
          8.0f,
          { Kind::begin, Kind::value, Kind::end, Kind::begin, Kind::value, Kind::end } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RatioSlider ratio;
        ratio.setSliderBounds (0, 0, 70, 70, defaultPluginSize);
        setPlain (RATIO_ID, 3.0f);
        bind (ratio, RATIO_ID);
        // A dynamic_cast to a reference throws std::bad_cast if the label is not a
        // SliderValueLabel, which fails the case.
        auto& label = dynamic_cast<SliderValueLabel&> (c.label (ratio));
        label.clickable = c.clickable;
        label.clickValue = c.clickValue;
        if (c.wheelFirst)
        {
            // A small downward wheel step moves the ratio off 3 and leaves its gesture open.
            Pointer (ratio).wheel (0.0f, -0.05f);
            ASSERT_TRUE (ratio.gestureOpen.load());
        }

        click (label);

        EXPECT_NEAR (plainValue (RATIO_ID), c.expected, 1.0e-5f) << "set synchronously";
        EXPECT_EQ (recorder.sequence (indexOf (RATIO_ID)), c.heard);
        // The total event count must equal the ratio's own sequence, so no other parameter heard
        // anything.
        EXPECT_EQ (recorder.events.size(), c.heard.size()) << "no other parameter hears of it";
        EXPECT_FALSE (ratio.gestureOpen.load());
    }
}

TEST_F (SliderLabels, AClickableTitleTogglesItsButtonOnceWhenReleasedOverIt)
{
    struct Case
    {
        const char* name;
        bool clickable;
        juce::Point<float> releaseAt;
        int expectedClicks;
    };
    const Case cases[] = {
        { "released inside", true, { 10, 5 }, 1 },
        { "released outside", true, { 10, 40 }, 0 },
        { "not clickable", false, { 10, 5 }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SwitchLookAH lookAhead;
        juce::ToggleButton lookAheadButton;
        int clicks = 0;
        // clicks counts the button's onClick calls.
        lookAheadButton.onClick = [&] { ++clicks; };

        auto& title = lookAhead.descLabel;
        title.setBounds (0, 0, 90, 14);
        title.attachedButton = &lookAheadButton;
        title.clickable = c.clickable;
        title.textColour = ZAN_BEIGE;

        Pointer pointer (title);
        pointer.press ({ 10, 5 });
        if (c.clickable)
        {
            // While pressed, a clickable title shows textColour at the alpha named here; after
            // release it returns to textColour.
            EXPECT_EQ (title.findColour (juce::Label::textColourId), ZAN_BEIGE.withAlpha ((juce::uint8)0xf2));
        }
        // (10, 40) lies outside the 14-pixel-high title, so a release there must not click.
        pointer.dragTo (c.releaseAt);
        pointer.release (c.releaseAt);

        EXPECT_EQ (clicks, c.expectedClicks) << "listeners are told before the release returns";
        // The toggle state flips only on a click, so it must match whether one happened.
        EXPECT_EQ (lookAheadButton.getToggleState(), c.expectedClicks == 1);
        if (c.clickable)
        {
            EXPECT_EQ (title.findColour (juce::Label::textColourId), ZAN_BEIGE);
        }
    }
}

TEST_F (SliderLabels, TheValueLabelShowsWhileThePointerIsOver)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<MySlider>()> make;
        bool expectedShown;
    };
    const Case cases[] = {
        { "knob", [] { return std::make_unique<RotarySlider>(); }, true },
        { "knob without value label",
          []
          {
              auto knob = std::make_unique<RotarySlider>();
              knob->showValueLabel = false;
              return knob;
          },
          false },
        { "switch following its value",
          []
          {
              auto hold = std::make_unique<SwitchHold>();
              hold->labelFollowsValue = true;
              return hold;
          },
          true },
        { "zoom switch", [] { return std::make_unique<SwitchZoom>(); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto slider = c.make();
        // The label is hidden first, so a visible label after enter was shown by the enter itself.
        slider->valueEditLabel.setVisible (false);
        Pointer pointer (*slider);

        pointer.enter();
        // The zoom switch, and a knob with showValueLabel off, keep the label hidden; exit must
        // hide it for every kind.
        EXPECT_EQ (slider->valueEditLabel.isVisible(), c.expectedShown);
        pointer.exit();
        EXPECT_FALSE (slider->valueEditLabel.isVisible());
    }
}

TEST_F (SliderLabels, TheInfinityLabelSitsBesideTheRatioKnobAtEveryScale)
{
    struct Case
    {
        float height; // of the editor
        juce::Rectangle<int> expected;
    };
    // A 70-pixel knob at (280, 80): the label starts 11 scaled pixels left of its right edge.
    const Case cases[] = {
        { 421.0f, { 339, 106, 19, 15 } },
        { 210.5f, { 344, 110, 14, 7 } },
        { 842.0f, { 328, 97, 38, 30 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        // The expected rectangles fit scales of 1, 0.5 and 2. Eleven scaled pixels left of the
        // knob's right edge at 350 gives 339, 344.5 and 328. The label's top sits 9 scaled pixels
        // above the knob's centre at 115, giving 106, 110.5 and 97, with half pixels dropped.
        // GlobalHeight is set before the slider is built and laid out.
        GlobalHeight::getInstance().set (c.height);
        juce::Component editor;
        RatioSlider ratio;
        editor.addAndMakeVisible (ratio);
        // The label is a sibling of the knob in the editor, so its bounds are in editor
        // coordinates. findChildWithID finds it only if it carries the ID "ratioLabel".
        editor.addAndMakeVisible (ratio.ratioLabel);

        ratio.setSliderBounds (280.0f, 80.0f, 70.0f, 70.0f, defaultPluginSize);

        const auto* label = editor.findChildWithID ("ratioLabel");
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getBounds(), c.expected);
        const auto s = GlobalHeight::getInstance().scale;
        // The fonts scale by the same factor: 15, 12 and 10 pixels at scale 1.
        EXPECT_FLOAT_EQ (ratio.ratioLabel.getFont().getHeight(), 15.0f * s);
        EXPECT_FLOAT_EQ (ratio.descLabel.getFont().getHeight(), 12.0f * s);
        EXPECT_FLOAT_EQ (ratio.leftLabel.getFont().getHeight(), 10.0f * s);
    }
}
} // namespace
