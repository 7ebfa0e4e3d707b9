/*
 * Tests the editor's value-text pairs in three layers: each control's toText against fixed shown
 * texts, `ValueTexts::is_NumberZan` against typed texts it must rewrite or refuse, and the
 * installed pairs on sliders attached to a fresh processor's parameters. The fixture builds one
 * `LabelledSlider` per entry of `controls`, attaches it, installs the control's pair over it and
 * refreshes its label. Typing goes through `valueFromTextFunction` and then a synchronous
 * `setValue`, so the label is rewritten by `valueChanged` as in the editor. The fixture tests
 * check typed values, refused entries, finite results and round trips of every shown text.
 */
#include "editor/ValueTexts.h"
#include "engine/ParameterCurves.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "support/ProcessorInFreshHome.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace
{
/** A control as the editor's sliders are: whenever its value changes (or a parser asks), its label shows the
    text of its value. */
class LabelledSlider : public juce::Slider
{
public:
    // Each call recomputes the label from the slider's current text function and counts itself, so
    // a test can tell whether a parser refreshed the label by comparing `refreshes` before and
    // after.
    void valueChanged() override
    {
        label = getTextFromValue (getValue());
        ++refreshes;
    }

    juce::String label;
    int refreshes = 0;
};

// One row per editor control: its pair, and the unit `is_NumberZan` and `sameNumber` read texts
// in.
struct Control
{
    const char* name;
    juce::String parameterId; // empty: a control without parameter (the look-ahead time switch)
    ValueTexts::ToText toText;
    ValueTexts::FromText fromText;
    juce::String unit;
};

// Thirteen controls; only lookAhead has no parameter, and diode is read with an empty unit.
const Control controls[] = {
    { "knee", KNEE_ID, ValueTexts::kneeToText, ValueTexts::kneeFromText, "dB" },
    { "hold", HOLD_ID, ValueTexts::holdToText, ValueTexts::holdFromText, "ms" },
    { "lookAhead", {}, ValueTexts::lookAheadToText, ValueTexts::lookAheadFromText, "ms" },
    { "mix", DRYWET_ID, ValueTexts::mixToText, ValueTexts::mixFromText, "%" },
    { "output", OUTPUT_ID, ValueTexts::outputToText, ValueTexts::outputFromText, "dB" },
    { "input", INPUT_ID, ValueTexts::inputToText, ValueTexts::inputFromText, "dB" },
    { "filter", FILTER_FREQ_ID, ValueTexts::filterToText, ValueTexts::filterFromText, "Hz" },
    { "release", RELEASE_ID, ValueTexts::releaseToText, ValueTexts::releaseFromText, "ms" },
    { "attack", ATTACK_ID, ValueTexts::attackToText, ValueTexts::attackFromText, "ms" },
    { "threshold", THRESHOLD_ID, ValueTexts::thresholdToText, ValueTexts::thresholdFromText, "dB" },
    { "ratio", RATIO_ID, ValueTexts::ratioToText, ValueTexts::ratioFromText, "dB" },
    { "diode", DIODE_ID, ValueTexts::diodeToText, ValueTexts::diodeFromText, "" },
    { "master", MASTER_ID, ValueTexts::masterToText, ValueTexts::masterFromText, "dB" },
};

/** Two shown texts of one control stand for the same number ("100.0 ms" and "100 ms", "1000.0 Hz" and
    "1.00 kHz"). */
bool sameNumber (juce::String a, juce::String b, const juce::String& unit)
{
    // Equal texts match without parsing, which also covers shown texts that are not numbers, such
    // as "OFF".
    if (a == b)
        return true;
    // `is_NumberZan` rewrites its argument in place, as TypedNumbers shows ("2 kHz" becomes
    // "2000"), so `a` and `b` are taken by value and compared after both are reduced to plain
    // numbers in the control's unit.
    return ValueTexts::is_NumberZan (a, unit) && ValueTexts::is_NumberZan (b, unit) &&
           a.getDoubleValue() == b.getDoubleValue();
}

// Ratio texts at the knob's infinite setting contain this sign; the tests expect it shown and
// refused when typed.
const juce::String infinity = juce_infSymbol;

/** Every control attached to the processor's parameter as the editor attaches it, with its pair installed
    over the attachment's own texts. */
class ValueTextsTest : public ProcessorInFreshHome
{
protected:
    // The base `SetUp` runs first so that the processor and its `valueTreeState` exist before any
    // attachment is made.
    void SetUp() override
    {
        ProcessorInFreshHome::SetUp();
        for (const auto& c : controls)
        {
            auto& slider = sliders[c.name];
            // An attachment gives the slider its parameter's range and value; the look-ahead
            // slider has none and gets its range here, 0 to `AHEAD_MS_MAX` in 0.01 steps.
            if (c.parameterId.isNotEmpty())
                attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                    processor->valueTreeState, c.parameterId, slider));
            else
                slider.setRange (0.0, AHEAD_MS_MAX, 0.01);
            // Installed after the attachment, because the attachment sets its own text functions
            // and would otherwise replace the pair.
            ValueTexts::install (slider, c.toText, c.fromText);
            // Called by hand so that the label starts out as the installed toText of the current
            // value, not whatever text was there before the pair was installed.
            slider.valueChanged();
        }
    }

    void TearDown() override
    {
        // The attachments refer to the processor's `valueTreeState`, so they are destroyed before
        // the base class tears its state down.
        attachments.clear();
        ProcessorInFreshHome::TearDown();
    }

    /** Types a text into a control's label, as the label's listener hands it over. */
    void type (LabelledSlider& slider, const juce::String& text)
    {
        slider.label = text;
        // Slider sends no change when the parsed value equals the current one, so then the label
        // goes back to the shown text only if the installed fromText refreshes it itself;
        // EntryThatKeepsTheValueShowsTheValue depends on that.
        slider.setValue (slider.valueFromTextFunction (text), juce::sendNotificationSync);
    }

    // `operator[]` builds each slider in place on first use, and map nodes never move, so the
    // references held by the attachments stay valid.
    std::map<juce::String, LabelledSlider> sliders;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;
};

// Checks toText alone, with no slider, at chosen values; on failure the value is printed.
TEST (ValueTexts, ShownTexts)
{
    struct Case
    {
        ValueTexts::ToText toText;
        double value;
        juce::String shown;
    };
    // Neighbouring values check where the number of shown decimals and the unit change, e.g.
    // filter 999.0 gives "999.0 Hz" but 1000.0 gives "1.00 kHz".
    const Case cases[] = {
        { ValueTexts::thresholdToText, -6.0, "-6.00 dB" },
        { ValueTexts::thresholdToText, -12.0, "-12.0 dB" },
        { ValueTexts::filterToText, 15.0, "OFF" },
        { ValueTexts::filterToText, 15.1, "15.1 Hz" },
        { ValueTexts::filterToText, 999.0, "999.0 Hz" },
        { ValueTexts::filterToText, 1000.0, "1.00 kHz" },
        { ValueTexts::filterToText, 9999.0, "10.00 kHz" },
        { ValueTexts::filterToText, 20000.0, "20 kHz" },
        { ValueTexts::filterToText, 12345.6, "12.3456 kHz" },
        { ValueTexts::attackToText, 0.5, "0.500 ms" },
        { ValueTexts::attackToText, 5.0, "5.00 ms" },
        { ValueTexts::attackToText, 50.0, "50.0 ms" },
        { ValueTexts::attackToText, 150.7, "150 ms" },
        { ValueTexts::releaseToText, 2500.0, "2500 ms" },
        { ValueTexts::releaseToText, 99.96, "100.0 ms" },
        { ValueTexts::ratioToText, 0.0, "1.00 : 1 dB" },
        { ValueTexts::ratioToText, R_DEF, "4.00 : 1 dB" },
        { ValueTexts::ratioToText, 7.0, "10.0 : 1 dB" },
        { ValueTexts::ratioToText, 7.5, "19.0 : 1 dB" },
        { ValueTexts::ratioToText, 8.0, infinity + " : 1 dB" },
        { ValueTexts::ratioToText, 7.99, infinity + " : 1 dB" },
        { ValueTexts::ratioToText, 8.5, "-10.0 : 1 dB" },
        { ValueTexts::ratioToText, 9.0, "-1.00 : 1 dB" },
        { ValueTexts::ratioToText, 9.9, "-0.10 : 1 dB" },
        { ValueTexts::holdToText, 0.1, "0.1 ms" },
        { ValueTexts::holdToText, 50.0, "50.0 ms" },
        { ValueTexts::lookAheadToText, 0.1, "0.1 ms" },
        { ValueTexts::lookAheadToText, 20.0, "20.0 ms" },
        { ValueTexts::lookAheadToText, 15.91, "5.0 ms" },
        { ValueTexts::diodeToText, -1.0, "0.00" },
        { ValueTexts::diodeToText, -0.4, "1.00" },
        { ValueTexts::diodeToText, DI_DEF, "0.50" },
        { ValueTexts::mixToText, 100.0, "100.0 " + juce::String (percentSymbol) },
        { ValueTexts::kneeToText, 0.12, "6.0 dB" },
        { ValueTexts::kneeToText, 1.92, "96.0 dB" },
        { ValueTexts::inputToText, 24.0, "24.0 dB" },
        { ValueTexts::outputToText, -9.99, "-9.99 dB" },
        { ValueTexts::masterToText, 0.0, "0.00 dB" },
        { ValueTexts::masterToText, -24.0, "-24.0 dB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.toText (c.value), c.shown) << c.value;
}

// Feeds texts straight to `is_NumberZan` with a unit and checks both whether each is accepted and
// the plain number it is rewritten to.
TEST (ValueTexts, TypedNumbers)
{
    struct Case
    {
        juce::String typed, unit;
        std::optional<juce::String> rewritten; // nothing: refused
    };
    // 40 nines is about 1e40, above the largest float (about 3.4e38), and `digits1500` is 1e1499,
    // beyond even a double.
    const juce::String digits40 = juce::String::repeatedString ("9", 40);
    const juce::String digits1500 = "1" + juce::String::repeatedString ("0", 1499);
    const juce::String justBelowFloatMax = "3402825" + juce::String::repeatedString ("0", 32);
    // 3e38 is itself a float, but doubling it (6e38), adding it to itself, dividing it by 0.5 or
    // reading it in seconds as milliseconds (3e41) is not.
    const juce::String largeFloat = "3" + juce::String::repeatedString ("0", 38);
    const Case cases[] = {
        // One operation, with two decimals.
        { "5-3", "dB", "2.00" },
        { "-5-3", "dB", "-8.00" },
        { "2*3", "dB", "6.00" },
        { "1+2", "dB", "3.00" },
        { "1/4", "dB", "0.25" },
        { "1/3", "dB", "0.33" },
        { "4:1", "dB", "4.00" },
        { "5.5+3.2", "dB", "8.70" },
        { "1.5/2.5.7", "dB", "0.60" },
        { "5*-3", "dB", "-15.00" },
        { "-5*-3", "dB", "15.00" },
        { "1/0", "dB", "1000" },
        { "0/0", "dB", "1000" },
        { "1/-0", "dB", "1000" },
        { "1/0s", "ms", "1000" },
        { "1/0.0000000000000000001", "dB", "1000" }, // read as 0: the framework reads 18 digits at most
        { "0000000000000000000000000000000000000000000012", "dB", "12" },
        // Plain numbers and signs.
        { "+5", "dB", "5" },
        { "/5", "dB", "0" },
        { "*5", "dB", "0" },
        { ":5", "dB", "0" },
        { "2,5", "dB", "2.5" },
        { " 1 2 ", "dB", "12" },
        { "dB", "dB", "0" },
        { "   ", "", "0" },
        { "-", "dB", "0" },
        // Units: any letter case, the larger ones, and none.
        { "6 DB", "dB", "6" },
        { "0.6b", "dB", "6" },
        { "0.02s", "ms", "20" },
        { "20 MS", "ms", "20" },
        { "2khz", "Hz", "2000" },
        { "2 kHz", "Hz", "2000" },
        { "2,0kHz", "Hz", "2000" },
        { "1.5/3 kHz", "Hz", "500.00" },
        { "50 %", "%", "50" },
        { "0.5", "", "0.5" },
        // Refused by the character rules.
        { "", "dB", std::nullopt },
        { "--5", "dB", std::nullopt },
        { "1**2", "dB", std::nullopt },
        { "1.2.3", "dB", std::nullopt },
        { "5.5-3.2", "dB", std::nullopt },
        { "6 dbx", "dB", std::nullopt },
        { "2k", "Hz", std::nullopt },
        { "2 s", "Hz", std::nullopt },
        { "5 dB", "", std::nullopt },
        { "1e5", "dB", std::nullopt },
        { "nan", "dB", std::nullopt },
        { "inf", "", std::nullopt },
        { "-inf", "dB", std::nullopt },
        { "abc", "%", std::nullopt },
        // Refused: a second operation or an operand without digits.
        { "1+2*3", "dB", std::nullopt },
        { "4:1/2", "dB", std::nullopt },
        { "5-3-2", "dB", std::nullopt },
        { "5-+3", "dB", std::nullopt },
        { "/5*2", "dB", std::nullopt },
        { "+-5", "dB", std::nullopt },
        { "5+", "dB", std::nullopt },
        { "5/", "dB", std::nullopt },
        { "5-", "dB", std::nullopt },
        { ".+5", "dB", std::nullopt },
        { "1/.", "dB", std::nullopt },
        // Refused: numbers and results beyond a float.
        { digits40, "dB", std::nullopt },
        { digits1500, "dB", std::nullopt },
        { "1/" + digits40, "dB", std::nullopt },
        { largeFloat + "*2", "dB", std::nullopt },
        { largeFloat + "+" + largeFloat, "dB", std::nullopt },
        { largeFloat + "s", "ms", std::nullopt },
        { justBelowFloatMax, "dB", std::nullopt },
        { largeFloat + "/0.5", "dB", std::nullopt },
        { "-" + digits1500 + "/2", "dB", std::nullopt },
    };
    for (const auto& c : cases)
    {
        auto text = c.typed;
        // `text` is a copy, so the typed text stays intact for the failure messages while the copy
        // receives the rewrite.
        const bool accepted = ValueTexts::is_NumberZan (text, c.unit);
        EXPECT_EQ (accepted, c.rewritten.has_value()) << "\"" << c.typed << "\" in " << c.unit << " gave " << text;
        // The rewrite is compared only when both sides agree on acceptance; a disagreement has
        // already failed above.
        if (accepted && c.rewritten)
        {
            EXPECT_EQ (text, *c.rewritten) << "\"" << c.typed << "\" in " << c.unit;
        }
    }
}

// Types into each control through its label and checks the value the slider ends up with and that
// the label then shows that value's own text.
TEST_F (ValueTextsTest, TypedEntriesSetTheirValues)
{
    struct Case
    {
        const char* control;
        juce::String typed;
        double value;
    };
    // log10(4) × 7 is about 0.602 × 7 = 4.214, the expected value for every way of typing a 4:1
    // ratio.
    const double ratio4 = std::log10 (4.0) * 7.0;
    const Case cases[] = {
        { "knee", "6 dB", 0.12 },      { "knee", "6db", 0.12 },       { "knee", "6", 0.12 },
        { "knee", "0.6b", 0.12 },      { "knee", "dB", 0.0 },         { "threshold", "6", -6.0 },
        { "threshold", "-6", -6.0 },   { "threshold", "+3", -3.0 },   { "threshold", "-12,5 dB", -12.5 },
        { "filter", "off", 15.0 },     { "filter", "OFF", 15.0 },     { "filter", "Off", 15.0 },
        { "filter", "2khz", 2000.0 },  { "filter", "2 kHz", 2000.0 }, { "filter", "2,0kHz", 2000.0 },
        { "filter", "2000", 2000.0 },  { "attack", "0.02s", 20.0 },   { "attack", "20 ms", 20.0 },
        { "release", "1.5s", 1500.0 }, { "ratio", "4:1", ratio4 },    { "ratio", "4/1", ratio4 },
        { "ratio", "4", ratio4 },      { "ratio", "0.5", 0.0 },       { "ratio", "200", 8.0 },
        { "ratio", "-200", 8.0 },      { "ratio", "-0.5", 9.5 },      { "ratio", "-10", 8.5 },
        { "ratio", "19", 7.5 },        { "hold", "50", 50.0 },        { "hold", "0.1", 0.1 },
        { "lookAhead", "20", 20.0 },   { "lookAhead", "0.1", 0.1 },   { "lookAhead", "0.0556", 2.67 },
        { "lookAhead", "5", 15.92 },   { "diode", "0.5", -0.7 },      { "diode", "   ", -1.0 },
        { "mix", "50%", 50.0 },        { "mix", "50 %", 50.0 },       { "mix", "100/4", 25.0 },
        { "output", "3+2", 5.0 },      { "input", "-1.2b", -12.0 },   { "master", "-3.5 dB", -3.5 },
        { "master", "0.3b", 3.0 },     { "master", "+6", 6.0 },
    };
    for (const auto& c : cases)
    {
        auto& slider = sliders[c.control];
        type (slider, c.typed);
        // The 1e-4 tolerance allows for values that are computed, such as `ratio4`, rather than
        // typed exactly.
        EXPECT_NEAR (slider.getValue(), c.value, 1.0e-4) << c.control << " \"" << c.typed << "\"";
        // The label must show the canonical text of the new value, not the typed text, e.g. "6db"
        // on knee.
        EXPECT_EQ (slider.label, slider.getTextFromValue (slider.getValue())) << c.control << " \"" << c.typed << "\"";
    }
}

// A refused text must return the slider's current value unchanged and put the label back to that
// value's text.
TEST_F (ValueTextsTest, RefusedEntriesLeaveValueAndRestoreLabel)
{
    const juce::String refused[] = {
        "", "abc", "nan", "inf", "-inf", juce::String::repeatedString ("9", 40), "1+2*3", "5+", "--5", "2k", infinity,
    };
    for (const auto& c : controls)
    {
        auto& slider = sliders[c.name];
        // 37% of the range is away from both ends, so a refused text that fell back to a range
        // limit would not pass as the current value.
        const auto start = slider.proportionOfLengthToValue (0.37);
        slider.setValue (start, juce::sendNotificationSync);
        const auto before = slider.getValue();
        for (const auto& text : refused)
        {
            slider.label = text;
            const auto refreshes = slider.refreshes;
            // Called directly rather than through `type`, so no `setValue` follows; any increase
            // in `refreshes` must come from the parser itself.
            const auto v = slider.valueFromTextFunction (text);
            EXPECT_EQ (v, before) << c.name << " \"" << text << "\"";
            EXPECT_GT (slider.refreshes, refreshes) << c.name << " \"" << text << "\"";
            EXPECT_EQ (slider.label, c.toText (before)) << c.name << " \"" << text << "\"";
        }
    }
}

// Texts that are no number, are zero or would give infinity or NaN must still give a finite value
// for every control, since the slider stores whatever number the function returns.
TEST_F (ValueTextsTest, NoTextGivesANonFiniteValue)
{
    const juce::String texts[] = {
        "nan",
        "NaN",
        "inf",
        "-inf",
        "1/0",
        "0/0",
        "/5",
        "   ",
        "-",
        ".",
        "dB",
        "ms",
        "Hz",
        "%",
        "0",
        "-0",
        juce::String::repeatedString ("9", 40),
        "-" + juce::String::repeatedString ("9", 40),
        "0." + juce::String::repeatedString ("0", 60) + "1",
        "3" + juce::String::repeatedString ("0", 38) + "*9",
    };
    for (const auto& c : controls)
        for (const auto& text : texts)
            EXPECT_TRUE (std::isfinite (sliders[c.name].valueFromTextFunction (text)))
                << c.name << " \"" << text << "\"";
}

// Each start is the value the typed text leads to, so `setValue` sends no change and the label
// must come back through the parser's own refresh.
TEST_F (ValueTextsTest, EntryThatKeepsTheValueShowsTheValue)
{
    struct Case
    {
        const char* control;
        double start;
        juce::String typed, shown;
    };
    const Case cases[] = {
        { "ratio", 0.0, "0.5", "1.00 : 1 dB" },    // 1:1 and below are the knob's start
        { "knee", 1.92, "200", "96.0 dB" },        // limited to the range's end
        { "threshold", -60.0, "100", "-60.0 dB" }, // taken as -100 dB, limited to -60
        { "filter", 15.0, "off", "OFF" },          { "attack", 20.0, "0.02 s", "20.0 ms" },
    };
    for (const auto& c : cases)
    {
        auto& slider = sliders[c.control];
        slider.setValue (c.start, juce::sendNotificationSync);
        const auto before = slider.getValue();
        type (slider, c.typed);
        // Exact comparison: the value must not move at all, not even within a tolerance.
        EXPECT_EQ (slider.getValue(), before) << c.control << " \"" << c.typed << "\"";
        EXPECT_EQ (slider.label, c.shown) << c.control << " \"" << c.typed << "\"";
    }
}

TEST_F (ValueTextsTest, ShownTextTypedBackGivesTheSameNumber)
{
    // With `i` running from 0 to 400 inclusive, 401 points are checked, both ends of the range
    // among them.
    constexpr int steps = 400;
    for (const auto& c : controls)
    {
        auto& slider = sliders[c.name];
        for (int i = 0; i <= steps; ++i)
        {
            // Values are spread over the slider's proportion of length, so skewed ranges are
            // sampled as the knob moves, not evenly in value.
            const auto value = slider.proportionOfLengthToValue (i / (double)steps);
            const auto shown = c.toText (value);
            if (shown.contains (infinity))
                continue; // the infinity sign is shown, not typed
            // Far from the value, so that a refused text cannot pass as the value's own.
            slider.setValue (i < steps / 2 ? slider.getMaximum() : slider.getMinimum(), juce::dontSendNotification);
            // The slider is passed in because fromText reads it, which is why its value is first
            // moved away from `value`.
            const auto reshown = c.toText (c.fromText (shown, slider));
            // `sameNumber` accepts texts that differ only in form, e.g. "100.0 ms" shown and "100
            // ms" reshown.
            EXPECT_TRUE (sameNumber (shown, reshown, c.unit))
                << c.name << " at " << value << ": \"" << shown << "\" typed back shows \"" << reshown << "\"";
        }
    }
}
} // namespace
