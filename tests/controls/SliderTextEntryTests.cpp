/*
 * Tests typing into a slider's value label. Each case builds a fresh control, puts the parameter
 * at a known value with setPlain, binds it and commits text through the label. It then checks four
 * things: the slider's value, the text the label shows, the parameter's plain value, and what the
 * recorder heard. Because setPlain and bind both clear the recorder, only events caused by the
 * typed text remain to be judged. Further cases cover editor-supplied conversions, a control with
 * no parameter, and opening and leaving the editor with the pointer.
 */
#include "SliderKinds.h"
#include "SliderTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Kind = HostRecorder::Kind;

class SliderTextEntry : public SliderTest
{
protected:
    /** Commits `text` as the user's edit of the value label. */
    static void type (MySlider& slider, const juce::String& text)
    {
        // A synchronous notification lets whatever listens to the label act before setText
        // returns, so the checks that follow see the committed result.
        slider.valueEditLabel.setText (text, juce::sendNotificationSync);
    }

    /** A typed value that changes the control reaches the host synchronously, as one complete gesture of
        the control's own parameter; a refused or unchanged one sends nothing and opens nothing. */
    void expectHostHeard (const juce::String& id, bool changed)
    {
        // Begin, value, end in that order is one complete gesture.
        const std::vector<Kind> oneGesture{ Kind::begin, Kind::value, Kind::end };
        // Filtering by the parameter's own index and then checking that the total count is three
        // shows that no other parameter sent anything.
        EXPECT_EQ (recorder.sequence (indexOf (id)), changed ? oneGesture : std::vector<Kind>{});
        EXPECT_EQ (recorder.events.size(), changed ? 3u : 0u) << "no other parameter hears of it";
        // Begin and end events carry 0.0f, so this check only bites on value events.
        for (const auto& e : recorder.events)
            EXPECT_TRUE (std::isfinite (e.value));
    }
};

// One followed by 39 zeros, about 1e39, which is larger than the largest float.
const juce::String fortyDigits = "1" + juce::String::repeatedString ("0", 39);

TEST_F (SliderTextEntry, TheMasterKnobTakesNumbersAndRefusesEverythingElse)
{
    struct Case
    {
        juce::String typed;
        float value; // from 2 dB
        juce::String shown;
    };
    // Every case starts at 2 dB, so an expected 2.0 means the entry was refused or changed
    // nothing. The expectations imply a range of -24 to 24, which "100" and "-1e3" are clamped to.
    // "2.001" is expected back at 2.00, so it counts as unchanged.
    const Case cases[] = {
        { "6", 6.0f, "6.00" },        { " -3.5 ", -3.5f, "-3.50" }, { "+1.25", 1.25f, "1.25" },
        { ".5", 0.5f, "0.50" },       { "-4 dB", -4.0f, "-4.00" },  { "100", 24.0f, "24.00" }, // clamped
        { "-1e3", -24.0f, "-24.00" }, { "abc", 2.0f, "2.00" },      { "nan", 2.0f, "2.00" },
        { "inf", 2.0f, "2.00" },      { "-inf", 2.0f, "2.00" },     { fortyDigits, 2.0f, "2.00" },
        { "1e39", 2.0f, "2.00" },     { "dB", 2.0f, "2.00" },       { ".", 2.0f, "2.00" },
        { "-", 2.0f, "2.00" },        { "", 2.0f, "2.00" },         { "2", 2.0f, "2.00" }, // unchanged
        { "2.001", 2.0f, "2.00" },                                                         // snapped to where it is
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("typed \"" + c.typed + "\"");
        // A new control per case keeps one case's label or gesture state from leaking into the
        // next.
        MasterSlider master;
        // setPlain comes before bind so the bound control starts from 2 dB with an empty
        // recording.
        setPlain (MASTER_ID, 2.0f);
        bind (master, MASTER_ID);

        type (master, c.typed);
        EXPECT_FLOAT_EQ ((float)master.getValue(), c.value);
        EXPECT_EQ (master.valueEditLabel.getText(), c.shown);
        EXPECT_FLOAT_EQ (plainValue (MASTER_ID), c.value);
        // Whether the host should hear anything is derived from the expected value alone: any case
        // ending at 2.0 expects silence.
        expectHostHeard (MASTER_ID, c.value != 2.0f);
    }
}

TEST_F (SliderTextEntry, AnOwnConversionThatGivesNoFiniteValueIsRefused)
{
    struct Case
    {
        juce::String typed;
        float value; // from -6 dB
    };
    // A threshold conversion in the editor's manner: a positive entry counts as below 0 dB.
    const auto thresholdFromText = [] (const juce::String& text)
    {
        if (text == "broken")
            return std::numeric_limits<double>::quiet_NaN();
        // Negating the absolute value turns "12" into -12 and "100" into -100. The expected -60
        // for "100" shows the result is then clamped to the bottom of the range.
        return -std::abs (text.getDoubleValue());
    };
    // Both the forty-digit entry and "broken", which yields NaN, are expected to leave the value
    // at -6.
    const Case cases[] = { { "12", -12.0f }, { "100", -60.0f }, { fortyDigits, -6.0f }, { "broken", -6.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("typed \"" + c.typed + "\"");
        RotarySlider threshold;
        setPlain (THRESHOLD_ID, -6.0f);
        bind (threshold, THRESHOLD_ID);
        threshold.valueFromTextFunction = thresholdFromText;
        threshold.textFromValueFunction = [] (double v) { return juce::String (v, 1) + " dB"; };

        type (threshold, c.typed);
        EXPECT_FLOAT_EQ ((float)threshold.getValue(), c.value);
        EXPECT_EQ (threshold.valueEditLabel.getText(), juce::String (c.value, 1) + " dB");
        EXPECT_FLOAT_EQ (plainValue (THRESHOLD_ID), c.value);
        expectHostHeard (THRESHOLD_ID, c.value != -6.0f);
    }
}

TEST_F (SliderTextEntry, AControlWithoutAParameterReadsPlainNumbers)
{
    struct Case
    {
        juce::String typed;
        double value; // from 5 ms
    };
    const Case cases[] = { { "7.5", 7.5 }, { "30", 20.0 }, { "ms", 5.0 }, { "nan", 5.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("typed \"" + c.typed + "\"");
        SwitchLookAH lookAhead;
        // Setting the range by hand stands in for the range a parameter would supply. The expected
        // 20 for "30" shows typed values clamp to its top.
        lookAhead.setRange (0.0, AHEAD_MS_MAX, 0.01);
        lookAhead.setParamAttachment (nullptr, {});
        lookAhead.labelFollowsValue = true;
        lookAhead.setValue (5.0);

        type (lookAhead, c.typed);
        EXPECT_DOUBLE_EQ (lookAhead.getValue(), c.value);
        // The expected text comes from the control's own formatter, so no format is fixed here.
        EXPECT_EQ (lookAhead.valueEditLabel.getText(), lookAhead.getTextFromValue (c.value));
    }
}

TEST_F (SliderTextEntry, DoubleClickOpensTheEditorAndLeavingDoesNotCommitHalfTypedText)
{
    RotarySlider threshold;
    // A 70 by 70 control, so (35, 35) is its centre.
    threshold.setSliderBounds (0, 0, 70, 70, defaultPluginSize);
    setPlain (THRESHOLD_ID, -6.0f);
    bind (threshold, THRESHOLD_ID);
    Pointer pointer (threshold);

    pointer.enter();
    EXPECT_TRUE (threshold.valueEditLabel.isVisible());
    // A press and release come before the double-click, as a real double-click is delivered.
    pointer.press ({ 35, 35 });
    pointer.release ({ 35, 35 });
    pointer.doubleClick ({ 35, 35 });
    ASSERT_TRUE (threshold.valueEditLabel.isBeingEdited()) << "a double-click opens the value editor";
    EXPECT_FLOAT_EQ (plainValue (THRESHOLD_ID), -6.0f) << "a double-click does not reset the value";

    auto* editor = threshold.valueEditLabel.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getJustificationType(), juce::Justification (juce::Justification::centred));
    // Typed into the editor directly, without committing it.
    editor->setText ("-1", false); // half of "-12"

    // Hiding the label would take the keyboard focus from its editor, which commits what it holds.
    pointer.exit();
    EXPECT_TRUE (threshold.valueEditLabel.isVisible());
    EXPECT_TRUE (threshold.valueEditLabel.isBeingEdited());
    EXPECT_FLOAT_EQ ((float)threshold.getValue(), -6.0f);

    editor->setText ("-12", false);
    // Passing false keeps the editor's contents, so "-12" is committed.
    threshold.valueEditLabel.hideEditor (false); // the user presses return
    EXPECT_FLOAT_EQ ((float)threshold.getValue(), -12.0f);
    // The pointer left earlier, so once editing ends the label is expected to hide.
    EXPECT_FALSE (threshold.valueEditLabel.isVisible()) << "closed with the pointer elsewhere";
}
} // namespace
