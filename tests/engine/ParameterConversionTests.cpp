/*
 * Checks the parameter curves against worked values and their inverses, the rounding of look-ahead
 * times to switch positions and the clamping of outside numbers, all as pure function calls. The
 * listener tests then drive a processor prepared at 48 kHz with 512-sample blocks: setting a plain
 * parameter value stores the converted value and raises change flags, and a processed block lets
 * the audio thread take up what was published. Flags are cleared before each set so that a check
 * sees only the flag raised by that set.
 */
#include "engine/ParameterCurves.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "support/ProcessorControl.h"
#include "support/ProcessorInFreshHome.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// One table row: a label, the curve, its input, the expected output and an absolute tolerance,
// where 0 demands an exact result.
struct CurveCase
{
    const char* what;
    float (*curve) (float);
    float in;
    float expected;
    float tolerance;
};

// These wrappers give each curve the plain float (float) shape that the table's function pointer
// needs.
float gain (float v)
{
    return ParameterCurves::gainFromDecibels (v);
}
float ratio (float v)
{
    return ParameterCurves::ratioFromKnob (v);
}
float hold (float v)
{
    return ParameterCurves::holdMsFromKnob (v);
}
float wet (float v)
{
    return ParameterCurves::wetFromPercent (v);
}
// Composes the wet curve with the dry one, so the table checks the pair as the mix uses it.
float dry (float v)
{
    return ParameterCurves::dryFromWet (ParameterCurves::wetFromPercent (v));
}
float threshold (float v)
{
    return ParameterCurves::thresholdToScale (v);
}
float switchPos (float v)
{
    return ParameterCurves::lookAheadSwitchPosition (v);
}

const CurveCase curveCases[] = {
    { "0.004 dB rounds to unity", gain, 0.004f, 1.0f, 0.0f },
    { "0.005 dB rounds away from zero", gain, 0.005f, std::pow (10.0f, 0.01f / 20.0f), 1e-7f },
    { "-24 dB", gain, -24.0f, 0.0630957f, 1e-6f },
    { "+24 dB", gain, 24.0f, 15.848932f, 1e-4f },
    { "ratio knob 0 is 1:1", ratio, 0.0f, 1.0f, 1e-6f },
    { "ratio knob default is 4:1", ratio, R_DEF, 4.0f, 1e-4f },
    { "ratio knob 7 is 10:1", ratio, 7.0f, 10.0f, 1e-4f },
    { "ratio knob 7.5", ratio, 7.5f, 19.0f, 1e-3f },
    { "ratio knob 7.99 is infinite", ratio, 7.99f, 10000.0f, 0.0f },
    { "ratio knob 8.5 is -10", ratio, 8.5f, -10.0f, 1e-4f },
    { "ratio knob 9 is -1", ratio, 9.0f, -1.0f, 1e-5f },
    { "ratio knob 9.9 is -0.1", ratio, 9.9f, -0.1f, 1e-5f },
    { "hold knob 0.1 is used directly", hold, 0.1f, 0.1f, 0.0f },
    { "hold knob 0.2", hold, 0.2f, 0.0576f, 1e-4f },
    { "hold knob 50", hold, 50.0f, 50.0f, 1e-3f },
    { "dry/wet 33.33 % wet", wet, 33.33f, 0.333f, 1e-6f },
    { "dry/wet 33.33 % dry", dry, 33.33f, 0.667f, 1e-6f },
    { "dry/wet 100 % wet", wet, 100.0f, 1.0f, 0.0f },
    { "dry/wet 100 % dry", dry, 100.0f, 0.0f, 0.0f },
    { "threshold 0 dB is the top of the scale", threshold, 0.0f, 1.0f, 0.0f },
    { "threshold -96 dB is the bottom", threshold, -96.0f, 0.0f, 1e-6f },
    { "threshold -6 dB", threshold, -6.0f, 0.9375f, 1e-6f },
    { "look-ahead 0.1 ms is its own position", switchPos, 0.1f, 0.1f, 1e-6f },
    { "look-ahead 20 ms is the top position", switchPos, 20.0f, 20.0f, 1e-4f },
    { "look-ahead 5 ms is at the step whose time is nearest", switchPos, 5.0f, 15.92f, 1e-4f },
    { "look-ahead 0.0556 ms is on the curve above its knee", switchPos, 0.0556f, 2.67f, 1e-4f },
};
} // namespace

// EXPECT_NEAR with a tolerance of 0 passes only on exact equality.
TEST (ParameterConversions, CurvesMatchTheirFormulas)
{
    for (const auto& c : curveCases)
        EXPECT_NEAR (c.curve (c.in), c.expected, c.tolerance) << c.what;
}

TEST (ParameterConversions, InverseCurvesGiveTheTimeOrRatioAsked)
{
    using namespace ParameterCurves;
    // The float loop drifts from exact multiples of 0.05, so the tolerance is an absolute floor
    // plus a part relative to the time.
    for (float ms = 0.0f; ms <= 50.0f; ms += 0.05f)
        EXPECT_NEAR (holdMsFromKnob (holdKnobFromMs (ms)), ms, 1e-5f + ms * 1e-5f) << ms;
    for (float r = 1.0f; r < 99.9f; r += 0.1f)
        EXPECT_NEAR (ratioFromKnob (ratioKnobFromRatio (r)), r, r * 1e-4f) << r;
    // Negative ratios: -r is the ratio's size, so the relative tolerance stays positive.
    for (float r = -99.9f; r < -0.1f; r += 0.1f)
        EXPECT_NEAR (ratioFromKnob (ratioKnobFromRatio (r)), r, -r * 1e-4f) << r;

    // Ratios up to 1:1 go to the knob's start; ratios from a size of 99.99 up to the infinity position.
    const struct
    {
        float ratio, knob;
    } ends[] = {
        { 0.5f, 0.0f }, { 1.0f, 0.0f }, { 99.99f, 8.0f }, { 1e30f, 8.0f }, { -99.99f, 8.0f }, { -1e30f, 8.0f }
    };
    // Exact ends: the inverse clamps ratios up to 1 to knob 0 and sizes from 99.99, of either
    // sign, to knob 8.
    for (const auto& e : ends)
        EXPECT_EQ (ratioKnobFromRatio (e.ratio), e.knob) << e.ratio;
}

/** The positions the look-ahead switch can take, as its slider snaps them. */
std::vector<float> lookAheadSwitchSteps()
{
    // snapToLegalValue rounds each k × SWITCH_STEP to the nearest legal step within the range, so
    // the list holds the values the slider itself would hold rather than drifted products.
    const juce::NormalisableRange<double> range (0.0, AHEAD_MS_MAX, SWITCH_STEP);
    std::vector<float> steps;
    // The count includes both ends, 0 and AHEAD_MS_MAX.
    for (int k = 0; k <= juce::roundToInt (AHEAD_MS_MAX / SWITCH_STEP); ++k)
        steps.push_back ((float)range.snapToLegalValue (k * SWITCH_STEP));
    return steps;
}

TEST (ParameterConversions, EveryLookAheadSwitchPositionComesBackFromItsTime)
{
    using namespace ParameterCurves;
    // Exact round trip for every step: a time taken from a position must map back to that same
    // position.
    for (const float position : lookAheadSwitchSteps())
        EXPECT_EQ (lookAheadSwitchPosition (lookAheadMsFromPosition (position)), position) << position;
}

TEST (ParameterConversions, ALookAheadTimeBetweenStepsGoesToTheStepWithTheNearestTime)
{
    // Every step's time, searched whole for each time: above its knee the curve gives 0.0233 to 0.113 ms again,
    // the times of the steps below it, so the nearest time can lie in either part.
    using namespace ParameterCurves;
    const auto steps = lookAheadSwitchSteps();
    std::vector<float> times;
    for (const float position : steps)
        times.push_back (lookAheadMsFromPosition (position));

    // A fine sweep in 0.00037 ms steps; for each time, a brute-force search over all step times
    // gives the smallest distance, and the position chosen must reach exactly that distance, so
    // ties between two steps are accepted.
    for (float ms = 0.0f; ms <= AHEAD_MS_MAX; ms += 0.00037f)
    {
        float nearest = std::numeric_limits<float>::max();
        for (const float time : times)
            nearest = std::min (nearest, std::abs (time - ms));
        EXPECT_EQ (std::abs (lookAheadMsFromPosition (lookAheadSwitchPosition (ms)) - ms), nearest) << ms;
    }
}

TEST (ParameterConversions, NumbersFromOutsideAreBroughtIntoRange)
{
    // From the rows: look-ahead clamps to 0 to 20 ms and zoom to -60 to -6, while NaN and both
    // infinities give a look-ahead of 0 and a zoom of -24.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    const struct
    {
        float in, lookAhead, zoom;
    } cases[] = {
        { -5.0f, 0.0f, -6.0f }, { 5.0f, 5.0f, -6.0f }, { 1e9f, 20.0f, -6.0f }, { -1e9f, 0.0f, -60.0f },
        { nan, 0.0f, -24.0f },  { inf, 0.0f, -24.0f }, { -inf, 0.0f, -24.0f }, { -30.0f, 0.0f, -30.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ParameterCurves::sanitiseLookAheadMs (c.in), c.lookAhead) << c.in;
        EXPECT_EQ (ParameterCurves::sanitiseZoom (c.in), c.zoom) << c.in;
    }
}

//==============================================================================
class ParameterListeners : public ProcessorInFreshHome
{
protected:
    void SetUp() override
    {
        ProcessorInFreshHome::SetUp();
        processor->prepareToPlay (48000.0, 512); // the first recall switches the processor on
    }

    void set (const juce::String& id, float plain) { setPlain (*processor, id, plain); }

    /** One block of a constant signal, so that the audio thread takes up what the listeners published. */
    void processBlock()
    {
        // Two channels of 512 samples, the block size prepared in SetUp, all at 0.25.
        juce::AudioBuffer<float> buffer (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 512);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }
};

TEST_F (ParameterListeners, StoreConvertedValuesAndRaiseTheirFlags)
{
    auto& p = *processor;

    // 15 Hz leaves the filter off and 15.1 Hz switches it on; the flag is cleared between the two
    // sets so the second set must raise it.
    set (FILTER_FREQ_ID, 15.0f);
    EXPECT_FALSE (p.filterOn.load());
    p.filterChanged = false;
    set (FILTER_FREQ_ID, 15.1f);
    EXPECT_TRUE (p.filterOn.load());
    EXPECT_TRUE (p.filterChanged.load());

    p.paramsChanged = false;
    set (HOLD_ID, 50.0f);
    EXPECT_NEAR (p.holdMs.load(), 50.0f, 1e-3f);
    EXPECT_TRUE (p.holdChanged.load() && p.paramsChanged.load());

    p.attackChanged = false;
    p.compressor.curveChanged = false;
    set (RATIO_ID, 7.0f);
    EXPECT_NEAR (p.compressor.curveRatio.load(), 10.0f, 1e-4f);
    EXPECT_TRUE (p.compressor.curveChanged.load());
    EXPECT_TRUE (p.attackChanged.load()) << "a ratio change recomputes the attack coefficient";

    // The knee width is checked only after a processed block, because the curve is rebuilt from
    // the published values on the audio thread.
    set (KNEE_ID, 1.0f);
    set (RATIO_ID, 9.0f); // -1:1 narrows the knee for the same knob
    processBlock();
    EXPECT_NEAR (p.compressor.curve.kneeWidth, 0.01f + 0.4940388f * std::log10 (1.9f), 1e-5f);

    p.modeChanged = false;
    // Feedback alone gives mode 1, as the mode-index table also shows.
    set (FEEDBACK_ID, 1.0f);
    EXPECT_EQ (p.modeIndex.load(), 1);
    EXPECT_TRUE (p.modeChanged.load());

    // -24 dB gives 1 - 24/96 = 0.75 on the same linear threshold scale.
    set (THRESHOLD_ID, -24.0f);
    EXPECT_NEAR (p.thresholdScale.load(), 0.75f, 1e-6f);
}

TEST_F (ParameterListeners, WhileOffGainsAreOnlyStoredAndSwitchingOnAimsTheRampsAtThem)
{
    auto& p = *processor;
    // One block while on, then the switch off; the next block runs the fade, after which the
    // processor is inactive.
    processBlock();
    set (ON_OFF_ID, 0.0f);
    EXPECT_FALSE (p.isOn.load());
    processBlock(); // the fade to pass-through
    EXPECT_FALSE (p.isActive.load());

    set (OUTPUT_ID, -6.0f);
    set (MASTER_ID, 6.0f);
    set (DRYWET_ID, 25.0f);
    set (INPUT_ID, 3.0f);
    // Cleared so the check sees the flag raised by this set alone.
    p.thresholdRamp.changed = false;
    set (THRESHOLD_ID, -30.0f);
    EXPECT_TRUE (p.thresholdRamp.changed.load()) << "the threshold is announced even while off";
    EXPECT_NEAR (p.outputGain.load(), std::pow (10.0f, -6.0f / 20.0f), 1e-6f) << "stored";
    // A block while off: the gain ramps stay at unity and idle, and the mix stays fully dry.
    processBlock();
    for (auto* ramp : { &p.outputRamp, &p.masterRamp, &p.inMainRamp, &p.inDetRamp })
    {
        EXPECT_EQ (ramp->current, 1.0f) << "the off state keeps the gains at unity";
        EXPECT_FALSE (ramp->running);
    }
    EXPECT_EQ (p.mixRamp.current, 0.0f);
    EXPECT_EQ (p.mixRamp.currentDry, 1.0f);

    // One block after switching on brings each ramp to its stored value, for example -6 dB to
    // about 0.501.
    set (ON_OFF_ID, 1.0f);
    processBlock();
    EXPECT_TRUE (p.isActive.load());
    EXPECT_NEAR (p.outputRamp.current, std::pow (10.0f, -6.0f / 20.0f), 1e-6f);
    EXPECT_NEAR (p.masterRamp.current, std::pow (10.0f, 6.0f / 20.0f), 1e-5f);
    EXPECT_NEAR (p.inMainRamp.current, std::pow (10.0f, 3.0f / 20.0f), 1e-5f);
    EXPECT_NEAR (p.mixRamp.current, 0.25f, 1e-6f);
    EXPECT_NEAR (p.mixRamp.currentDry, 0.75f, 1e-6f);
}

TEST_F (ParameterListeners, InputGainRoutingFollowsTheSwitchesAndTheSideChain)
{
    auto& p = *processor;
    // +6 dB, about 1.995 as a linear gain.
    const float g = std::pow (10.0f, 6.0f / 20.0f);
    set (INPUT_ID, 6.0f);

    struct
    {
        bool toDetectorOnly, external;
        float main, detector;
    } cases[] = {
        { false, false, g, g },
        { false, true, g, 1.0f },
        { true, false, 1.0f, g },
        { true, true, 1.0f, g },
    };
    for (const auto& c : cases)
    {
        p.inpSliderOn = c.toDetectorOnly;
        // setSideChain recomputes the routed gains, so the switch is set first.
        p.setSideChain (c.external);
        EXPECT_NEAR (p.inMainGain.load(), c.main, 1e-5f) << c.toDetectorOnly << c.external;
        EXPECT_NEAR (p.inDetGain.load(), c.detector, 1e-5f) << c.toDetectorOnly << c.external;
        EXPECT_TRUE (p.inMainRamp.changed.load() && p.inDetRamp.changed.load());
    }
}

TEST_F (ParameterListeners, ModeIndexCombinesAuditionLookAheadAndFeedback)
{
    auto& p = *processor;
    // From the rows: feedback adds 1, audition gives 2 and masks feedback, and look-ahead adds 6,
    // so the modes are 0, 1, 2, 6, 7 and 8.
    const struct
    {
        bool audition, lookAhead;
        int feedback, mode;
    } cases[] = {
        { false, false, 0, 0 }, { false, false, 1, 1 }, { true, false, 0, 2 }, { true, false, 1, 2 },
        { false, true, 0, 6 },  { false, true, 1, 7 },  { true, true, 0, 8 },  { true, true, 1, 8 },
    };
    for (const auto& c : cases)
    {
        p.auditionOn = c.audition;
        p.aheadOn = c.lookAhead;
        p.feedbackOn = c.feedback;
        // The flags are written directly here, so the index is recomputed by hand after them.
        p.updateModeIndex();
        EXPECT_EQ (p.modeIndex.load(), c.mode);
    }
}
