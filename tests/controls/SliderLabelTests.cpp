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
    static void click (juce::Component& c, juce::Point<float> at = { 2, 2 })
    {
        Pointer pointer (c);
        pointer.press (at);
        pointer.release (at);
    }
};

TEST_F (SliderLabels, EndLabelsAndTheInfinityLabelSetTheirValuesWithoutAGesture)
{
    struct Case
    {
        const char* name;
        std::function<juce::Label&(RatioSlider&)> label;
        bool clickable;
        double clickValue;
        float expected; // from a ratio of 3
    };
    const Case cases[] = {
        { "left end", [] (RatioSlider& r) -> juce::Label& { return r.leftLabel; }, true, 0.0, 0.0f },
        { "right end", [] (RatioSlider& r) -> juce::Label& { return r.rightLabel; }, true, 9.9, 9.9f },
        { "infinity", [] (RatioSlider& r) -> juce::Label& { return r.ratioLabel; }, true, 8.0, 8.0f },
        { "not clickable", [] (RatioSlider& r) -> juce::Label& { return r.leftLabel; }, false, 0.0, 3.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RatioSlider ratio;
        setPlain (RATIO_ID, 3.0f);
        bind (ratio, RATIO_ID);
        auto& label = dynamic_cast<SliderValueLabel&> (c.label (ratio));
        label.clickable = c.clickable;
        label.clickValue = c.clickValue;

        click (label);

        EXPECT_NEAR (plainValue (RATIO_ID), c.expected, 1.0e-5f) << "set synchronously";
        EXPECT_EQ (recorder.countAll (Kind::begin), 0);
        EXPECT_EQ (recorder.countAll (Kind::end), 0);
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
            EXPECT_EQ (title.findColour (juce::Label::textColourId), ZAN_BEIGE.withAlpha ((juce::uint8)0xf2));
        }
        pointer.dragTo (c.releaseAt);
        pointer.release (c.releaseAt);

        EXPECT_EQ (clicks, c.expectedClicks) << "listeners are told before the release returns";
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
        slider->valueEditLabel.setVisible (false);
        Pointer pointer (*slider);

        pointer.enter();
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
        GlobalHeight::getInstance().set (c.height);
        juce::Component editor;
        RatioSlider ratio;
        editor.addAndMakeVisible (ratio);
        editor.addAndMakeVisible (ratio.ratioLabel);

        ratio.setSliderBounds (280.0f, 80.0f, 70.0f, 70.0f, defaultPluginSize);

        const auto* label = editor.findChildWithID ("ratioLabel");
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getBounds(), c.expected);
        const auto s = GlobalHeight::getInstance().scale;
        EXPECT_FLOAT_EQ (ratio.ratioLabel.getFont().getHeight(), 15.0f * s);
        EXPECT_FLOAT_EQ (ratio.descLabel.getFont().getHeight(), 12.0f * s);
        EXPECT_FLOAT_EQ (ratio.leftLabel.getFont().getHeight(), 10.0f * s);
    }
}
} // namespace
