/*
 * Drives the input, output and gain-reduction meters of one editor by storing values into the
 * processor's atomic peaks, as the audio thread would, and then calling the monitors' timer
 * callback by hand as one tick. Each tick reads the values of the channels it meters, moves each
 * bar's end, updates the held readout labels and stores reset values back into the slots it read.
 * Because the slots it skips keep their values, tests can tell which channels were read. The
 * fixture lays the meters out at the design height, and several tests lay them out again between
 * cases so that bars and held levels start from rest. Readouts hold their extreme until a click
 * resets them. One test checks that the timer stops once processing is off and the level bars have
 * come to rest.
 */
#include "editor/DisplayTest.h"
#include "support/ComponentTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace
{
constexpr float designHeight = 421.0f; // scale 1: bars 275 pixels long from y = 1 (0 dB) to y = 276
// A tick stores this into each level peak it reads. It lies just below zero, so any peak the audio
// thread compares against it, even a silent 0.0, is larger and gets stored.
constexpr float levelReset = -0.001f;
// A tick stores this into each gain-reduction slot it reads. It lies just above 1, a gain that
// means no reduction, so the next tick changes nothing from it.
constexpr float gainReset = 1.001f;
// Used both as a level past any printable dB and as a gain that must be ignored.
const float infinity = std::numeric_limits<float>::infinity();

/** The display and meters of one editor on a processor of their own, in a fresh HOME. */
class MeterTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the rig is built on the processor it provides.
        DisplayTest::SetUp();
        // Meters laid out at the design height, with the bars 275 pixels long.
        rig = makeRig (designHeight);
    }

    void TearDown() override
    {
        // The rig goes before the base tear-down, while the processor it was built on still
        // exists.
        rig.reset();
        DisplayTest::TearDown();
    }

    GainMonitors& meters() { return rig->allMonitors.gainMonitors; }
    // One tick is one direct call of the timer callback, so each test decides how many ticks run
    // and when, without waiting on the real timer.
    void tick() { rig->allMonitors.timerCallback(); }

    /** Stores levels into every channel's input and output, as the audio thread does. */
    void storeLevels (float level)
    {
        // Both channels get the same level, for the tests that need every level bar moved or every
        // channel read.
        for (int ch = 0; ch < 2; ++ch)
        {
            processor->inputPeak[ch].store (level);
            processor->outputPeak[ch].store (level);
        }
    }

    std::unique_ptr<DisplayRig> rig;
};

TEST_F (MeterTest, ATickMovesTheBarsToTheStoredPeaksAndLeavesTheResetValues)
{
    struct Case
    {
        float input, output, gain;
        // All three ends are whole pixels: 1 is the top of the bar (0 dB) and 276 is its bottom.
        int inputEnd, outputEnd, gainEnd; // bar ends, y in the meter component
    };
    // The first row traced: 0.5 is 20·log10(0.5) = -6.02 dB, so the end sits 34.5 pixels below y =
    // 1, and the whole-pixel end is 35. The last row: 0.001 is -60 dB, past the 48 dB span, so the
    // bar rests at 276. A gain of 1.0 is 0 dB of reduction, so that bar ends at the top with no
    // length.
    const Case cases[] = {
        { 1.0f, 0.5f, 0.5f, 1, 35, 35 },     // 0 dB at the top; -6.02 dB is 34.5 pixels down
        { 2.0f, 0.0f, 0.0f, 1, 276, 276 },   // above 0 dB stays at the top; nothing at the bottom
        { 0.001f, 1e-6f, 1.0f, 276, 276, 1 } // below the range rests at the bottom; no reduction, no bar
    };
    for (const auto& c : cases)
    {
        // Laying out again puts the bars at rest and drops held levels, so a case's lower level is
        // not hidden behind the previous case's held one.
        rig->layOut (designHeight);
        processor->inputPeak[0].store (c.input);
        processor->outputPeak[0].store (c.output);
        processor->gainReduction[0].store (c.gain);
        tick();

        // Each end is checked against its own stored value, so a swap of the input, output and
        // gain bars would show up.
        EXPECT_EQ (meters().inputMeters[0].endY, c.inputEnd) << c.input;
        EXPECT_EQ (meters().outputMeters[0].endY, c.outputEnd) << c.output;
        EXPECT_EQ (meters().grMeters[0].endY, c.gainEnd) << c.gain;
        // The float end agrees exactly with the whole-pixel end.
        EXPECT_FLOAT_EQ (meters().inputMeters[0].getEndY(), static_cast<float> (c.inputEnd));
        // All three slots that were read carry the reset values afterwards, ready for the next
        // peak.
        EXPECT_FLOAT_EQ (processor->inputPeak[0].load(), levelReset);
        EXPECT_FLOAT_EQ (processor->outputPeak[0].load(), levelReset);
        EXPECT_FLOAT_EQ (processor->gainReduction[0].load(), gainReset);
    }
}

TEST_F (MeterTest, ReadoutsHoldTheExtremeOfBothChannelsUntilClicked)
{
    auto& m = meters();
    // The two input channels carry different peaks, so the readout must pick the higher one.
    processor->inputPeak[0].store (0.5f);  // -6.0 dB
    processor->inputPeak[1].store (0.25f); // -12.0 dB
    // 0.25 is -12 dB of reduction; only channel 1 gets a gain here.
    processor->gainReduction[1].store (0.25f);
    tick();
    EXPECT_EQ (m.inputPeakLabel.getText(), "-6.0");
    // The gain readout shows the deepest reduction seen on either channel.
    EXPECT_EQ (m.grPeakLabel.getText(), "-12.0");

    processor->inputPeak[1].store (0.7079458f); // -3.0 dB
    // 0.5 is -6 dB, shallower than the held -12, so the held value stays.
    processor->gainReduction[0].store (0.5f);   // less reduction than before
    tick();
    EXPECT_EQ (m.inputPeakLabel.getText(), "-3.0");
    EXPECT_EQ (m.grPeakLabel.getText(), "-12.0");

    // 0.1 is -20 dB, below the held -3 dB, so the readout keeps -3.0.
    processor->inputPeak[0].store (0.1f);
    tick();
    EXPECT_EQ (m.inputPeakLabel.getText(), "-3.0") << "a lower level does not lower the readout";

    // A click resets each label: the level readout shows "-INF", the gain readout "0.0", and the
    // stored value returns to resetValue.
    for (auto [label, text] : { std::pair (&m.inputPeakLabel, "-INF"), std::pair (&m.grPeakLabel, "0.0") })
    {
        // With active off before the click, the reset label takes the inactive colour.
        label->active = false;
        label->mouseDown (mouseEventAt (*label, { 5.0f, 5.0f }));
        EXPECT_EQ (label->getText(), text);
        EXPECT_FLOAT_EQ (label->value.load(), label->resetValue);
        EXPECT_EQ (label->findColour (juce::Label::textColourId), INACTIVE_BUTTON);
    }
    // The same click on an active label gives it the normal beige text.
    m.grPeakLabel.active = true;
    m.grPeakLabel.mouseDown (mouseEventAt (m.grPeakLabel, { 5.0f, 5.0f }));
    EXPECT_EQ (m.grPeakLabel.findColour (juce::Label::textColourId), ZAN_BEIGE);

    rig->layOut (designHeight);           // the bars at rest, their held levels gone
    processor->inputPeak[0].store (0.1f); // -20 dB
    tick();
    EXPECT_EQ (m.inputPeakLabel.getText(), "-20.0") << "after a reset the readout follows lower levels again";
}

// Level readouts switch between one decimal and none, clamp to "INF", and turn red when the level
// is over.
TEST_F (MeterTest, ReadoutTextsAndTheOverColour)
{
    struct Case
    {
        float level;
        const char* text;
        bool over;
    };
    // Traced: 1.0592537 is +0.5 dB, so "0.5" and over. 3.311311e7 is about +150.4 dB, shown as
    // "150" without a decimal. 1e9 is +180 dB and shows "INF". 1e-5 is -100 dB and shows "-100".
    // 0.9999999 sits a hair under 0 dB, prints "0.0" and is not over. In these cases the flag
    // follows whether the level is above 1, not the printed text.
    const Case levels[] = { { 0.5f, "-6.0", false },     { 1.0592537f, "0.5", true }, { 3.311311e7f, "150", true },
                            { 1.0e9f, "INF", true },     { infinity, "INF", true },   { 1.0e-5f, "-100", false },
                            { 0.9999999f, "0.0", false } };
    auto& label = meters().outputPeakLabel;
    for (const auto& c : levels)
    {
        // Each case starts from rest and a clicked, reset label, so no held value from the
        // previous case can win.
        rig->layOut (designHeight);
        label.mouseDown (mouseEventAt (label, { 5.0f, 5.0f }));
        label.value.store (-200.0f); // lets the quietest case through
        processor->outputPeak[0].store (c.level);
        tick();
        EXPECT_EQ (label.getText(), c.text) << c.level;
        // overFlag drives the red text checked next.
        EXPECT_EQ (label.overFlag.load(), c.over) << c.level;
        EXPECT_EQ (label.findColour (juce::Label::textColourId), c.over ? ZAN_RED : ZAN_BEIGE) << c.level;
    }
    // The click after the last, over case brings the colour back to beige.
    label.mouseDown (mouseEventAt (label, { 5.0f, 5.0f }));
    EXPECT_EQ (label.findColour (juce::Label::textColourId), ZAN_BEIGE) << "a click clears the over colour";

    struct GainCase
    {
        float gain;
        const char* text;
    };
    // Traced: 0.2415461 is -12.34 dB and prints "-12.3". 2.9174e-8 is about -150.7 dB and prints
    // "-150". 1e-10 is -200 dB and prints "-inf", as 0 does. The gain readout spells infinity in
    // lower case, unlike the level readout.
    const GainCase gains[] = {
        { 0.2415461f, "-12.3" }, { 2.9174e-8f, "-150" }, { 1.0e-10f, "-inf" }, { 0.0f, "-inf" }
    };
    auto& gainLabel = meters().grPeakLabel;
    for (const auto& c : gains)
    {
        // A click before each gain clears the held deepest reduction, which would otherwise hide
        // the shallower cases. Channel 1 is enough, since the readout takes both channels.
        gainLabel.mouseDown (mouseEventAt (gainLabel, { 5.0f, 5.0f }));
        processor->gainReduction[1].store (c.gain);
        tick();
        EXPECT_EQ (gainLabel.getText(), c.text) << c.gain;
    }

    // The formatters called directly: -180 already counts as infinite, and -99.9 keeps its decimal
    // where -100 does not.
    EXPECT_EQ (LevelLabel::levelText (-180.0f), "-INF");
    EXPECT_EQ (LevelLabel::levelText (-99.9f), "-99.9");
    EXPECT_EQ (LevelLabel::gainReductionText (-180.0f), "-inf");
}

TEST_F (MeterTest, AGainOfNoReductionOrAboveChangesNothing)
{
    // 0.5 sets the bar and the readout to -6 dB, the state the loop must leave untouched.
    processor->gainReduction[0].store (0.5f);
    tick();
    const auto end = meters().grMeters[0].endY;
    // The reset value 1.001, gains above 1, infinity and NaN all count as no new reduction. The
    // bar stays where it was and the readout stays at -6.0.
    for (float gain : { gainReset, 1.5f, infinity, std::numeric_limits<float>::quiet_NaN() })
    {
        processor->gainReduction[0].store (gain);
        tick();
        EXPECT_EQ (meters().grMeters[0].endY, end) << gain;
        EXPECT_EQ (meters().grPeakLabel.getText(), "-6.0") << gain;
    }
}

TEST_F (MeterTest, AHeldLevelFallsBackEachTickUntilItRests)
{
    struct Case
    {
        float zoom;
        // When false, the fall-back is the one set before any zoom was handled.
        bool zoomHandled; // the panel's zoom handling has run, setting the fall-back for the zoom
        float pixelsPerTick;
    };
    // In pixels: 0.025 × 275 = 6.875 per tick, which is 1.2 dB on the 48 dB span. At -24 dB, (-24
    // × 0.00085 + 0.0715) = 0.0511 of the bar, so 14.05 pixels per tick over a 24 dB span.
    const Case cases[] = {
        { -48.0f, false, 0.025f * 275.0f },                      // the initial fall-back: 1.2 dB per tick
        { -24.0f, true, (-24.0f * 0.00085f + 0.0715f) * 275.0f } // about 1.23 dB per tick at -24 dB
    };
    for (const auto& c : cases)
    {
        // The zoom is applied before laying out, so the layout resets the bars under the new
        // fall-back.
        if (c.zoomHandled)
            rig->applyZoom (c.zoom);
        rig->layOut (designHeight);
        // The peak is stored only once. The first tick shows 0 dB at y = 1; later ticks read only
        // the reset value, so the held level falls step by step.
        processor->inputPeak[0].store (1.0f);
        for (int k = 0; k < 6; ++k)
        {
            tick();
            // A tolerance of 0.51 allows for ends kept as whole pixels.
            EXPECT_NEAR (meters().inputMeters[0].endY, 1.0f + static_cast<float> (k) * c.pixelsPerTick, 0.51f)
                << c.zoom << " tick " << k;
        }
        // The readout keeps 0.0 while the bar falls.
        EXPECT_EQ (meters().inputPeakLabel.getText(), "0.0");

        // 400 ticks are far more than 275 pixels need at 6.9 or 14 pixels per tick.
        for (int k = 0; k < 400; ++k)
            tick();
        EXPECT_EQ (meters().inputMeters[0].endY, 276) << c.zoom;
        // The held level is set to 0 rather than left at a tiny value.
        EXPECT_EQ (meters().inputMeters[0].held, 0.0f) << "decayed below the meter floor";
    }
}

TEST_F (MeterTest, WhileIdleTheTimerStopsOnceEveryLevelBarRests)
{
    // 600 pixels high puts the bars' bottom at 393.35 pixels, which their whole-pixel ends round down from.
    for (float height : { 316.0f, designHeight, 600.0f, 842.0f })
    {
        auto& monitors = rig->allMonitors;
        rig->layOut (height);
        // Processing on, the timer must keep running even after every bar has come to rest.
        monitors.setProcessingOn (true);
        storeLevels (1.0f);
        processor->gainReduction[0].store (0.1f);
        tick();
        // After 300 ticks every bar rests, yet the timer still runs.
        for (int k = 0; k < 300; ++k)
            tick();
        EXPECT_TRUE (monitors.isTimerRunning()) << "processing on: the timer keeps running";

        // A fresh 0 dB peak is read before processing is switched off, so the bars have a full
        // fall ahead of them.
        storeLevels (1.0f);
        tick();
        monitors.setProcessingOn (false);
        int ticks = 0;
        // The 1000-tick bound keeps a timer that never stops from hanging the test.
        while (monitors.isTimerRunning() && ticks < 1000)
        {
            processor->gainReduction[0].store (0.1f); // a gain-reduction bar does not keep it running
            tick();
            ++ticks;
            if (monitors.isTimerRunning())
            {
                // For as long as the timer runs, the input bar has not yet reached its rest
                // position.
                EXPECT_LT (static_cast<float> (meters().inputMeters[0].endY), meters().restY) << height;
            }
        }
        EXPECT_FALSE (monitors.isTimerRunning()) << height;
        // More than 10 ticks shows the timer waited for the fall and did not stop at once.
        EXPECT_GT (ticks, 10) << height;
        // Every input and output bar ends at its bottom snapped to a whole pixel, the position the
        // bars rest in.
        for (auto* bars : { &meters().inputMeters, &meters().outputMeters })
            for (const auto& bar : *bars)
                EXPECT_EQ (bar.endY, bar.snappedY (bar.barBottom)) << height;

        monitors.setProcessingOn (true);
        EXPECT_TRUE (monitors.isTimerRunning()) << "switching processing on restarts the ticks";
        // Stopped by hand so the next height starts with the timer off.
        monitors.stopTimer();
    }
}

TEST_F (MeterTest, ShowsOnlyTheChannelsItCanMeter)
{
    struct Case
    {
        int laidOut;   // channels given to the layout
        // Any int: values above 2 and negative ones are both tried.
        int processor; // the processor's meterChannels at the tick
        int shown;
    };
    // Traced: the count shown is the smaller of the two, held to 0..2. So (5, 5) and (2, 7) show
    // 2, (2, -3) shows 0, and (1, 2) shows 1.
    const Case cases[] = { { 2, 2, 2 }, { 1, 1, 1 }, { 0, 0, 0 }, { 5, 5, 2 }, { 2, 7, 2 }, { 2, -3, 0 }, { 1, 2, 1 } };
    for (const auto& c : cases)
    {
        rig->layOut (designHeight, c.laidOut);
        processor->meterChannels.store (c.processor);
        storeLevels (1.0f);
        for (int ch = 0; ch < 2; ++ch)
            processor->gainReduction[ch].store (0.5f);
        tick();

        EXPECT_EQ (meters().channelsShown(), c.shown);
        for (int ch = 0; ch < 2; ++ch)
        {
            // A channel past the shown count is not read, so its 1.0 and 0.5 stay stored instead
            // of turning into reset values.
            const bool read = ch < c.shown;
            EXPECT_FLOAT_EQ (processor->inputPeak[ch].load(), read ? levelReset : 1.0f) << c.laidOut << c.processor;
            EXPECT_FLOAT_EQ (processor->gainReduction[ch].load(), read ? gainReset : 0.5f) << c.laidOut;
        }

        const auto image = paintedImage (meters());
        // Counts places along one pixel row where a non-background pixel follows a background one,
        // which is one left edge per bar.
        const auto bars = [&] (int y)
        {
            int count = 0;
            for (int x = 1; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y) != _ZAN_BACKGROUND && image.getPixelAt (x - 1, y) == _ZAN_BACKGROUND;
            return count;
        };
        // Each shown channel has three bars, so 2 channels give 6 edges and none give 0.
        EXPECT_EQ (bars (100), 3 * c.shown) << "input, output and gain-reduction bars of " << c.laidOut;
    }
}

TEST_F (MeterTest, AChangeOfTheChannelCountLaysTheMetersOutAgain)
{
    const float scale = rig->scale;
    auto& m = meters();
    // The channel count is written through to the processor's meterChannels.
    m.setChannelCount (1);
    EXPECT_EQ (processor->meterChannels.load(), 1);
    // With one channel the bar is 30 - 2 = 28 design units thick.
    EXPECT_FLOAT_EQ (m.barThickness, 30.0f * scale - 2.0f * scale);
    EXPECT_FLOAT_EQ (m.inputMeters[0].barX, 15.0f * scale);
    EXPECT_FLOAT_EQ (m.outputMeters[0].barX, 45.0f * scale);
    EXPECT_FLOAT_EQ (m.grMeters[0].barX, 60.0f * scale + 58.0f * scale + 15.0f * scale);
    // The meters' bounds stay put when the channel count changes.
    EXPECT_EQ (m.getBounds(), juce::Rectangle<int> (522, 94, 148, 277)) << "the same place as before";
    EXPECT_EQ (m.grCaption.getBounds(), juce::Rectangle<int> (610, 61, 90, 14));

    // 9 channels are held to the two the processor meters.
    m.setChannelCount (9);
    EXPECT_EQ (processor->meterChannels.load(), 2);
    EXPECT_FLOAT_EQ (m.outputMeters[1].barX, 52.5f * scale);

    // With zero channels the side-chain monitor button collapses to width 0, and the ruler sits 58
    // pixels right of the meters' x.
    m.setChannelCount (0);
    EXPECT_EQ (m.channelsShown(), 0);
    EXPECT_EQ (m.scMonitorButton.getWidth(), 0);
    EXPECT_EQ (m.grMonitorRuler.getX(), 522 + 58);
}

// The audio thread stores a peak with a load, a comparison and a store. A tick that read the meter and reset it
// later would overwrite a peak stored in between, so that the readout never shows it.
TEST_F (MeterTest, APeakStoredDuringATickIsReadByTheNextOne)
{
    // One channel, so only channel 0's peak matters.
    rig->layOut (designHeight, 1);
    auto& meter = meters().inputMeters[0];
    auto& readout = meters().inputPeakLabel;
    meter.fallBack.store (1.0f); // a held 0 dB falls below the meter floor within five ticks

    // 3000 random store times, each given its own settled start.
    constexpr int rounds = 3000;
    constexpr int settleTicks = 6;
    std::atomic<int> ticks{ 0 };
    std::atomic<bool> finished{ false };
    // Written only by the audio thread, and read here only after the join.
    int lost = 0;

    std::thread audio (
        [&]
        {
            // A fixed seed makes the spin lengths, and so the store times, the same on every run.
            juce::Random random (42);
            const auto waitTicks = [&] (int n)
            {
                // Counts from the number of ticks finished now. A tick already running when this
                // is read adds one when it ends.
                const int until = ticks.load() + n;
                while (ticks.load() < until)
                    std::this_thread::yield();
            };
            for (int round = 0; round < rounds; ++round)
            {
                // Six ticks let the previous round's peak be read and reset, so the stored value
                // is back below 1.0 and the next store goes through.
                waitTicks (settleTicks);
                // With the readout at its reset value, only this round's peak can raise it to 0
                // dB.
                readout.value.store (readout.resetValue);
                // A random wait that lands the store at varying points within a tick.
                for (int spin = random.nextInt (4000); spin > 0; --spin)
                    ticks.load (std::memory_order_relaxed);
                // Load, compare and store, as the audio thread stores a peak.
                if (1.0f > processor->inputPeak[0].load())
                    processor->inputPeak[0].store (1.0f);
                // Two ticks: the first may already have read the peak slot before the store, but
                // the second surely started after it.
                waitTicks (2);
                // A 0 dB peak read by a tick leaves the readout value at exactly 0.0.
                lost += readout.value.load() != 0.0f;
            }
            finished.store (true);
        });

    // This thread plays the message thread: it ticks until the audio thread has finished all its
    // rounds.
    while (!finished.load())
    {
        tick();
        // The count rises only after a tick is complete, which is what waitTicks relies on.
        ticks.fetch_add (1);
    }
    // Joined before lost is read, so every round's result is in.
    audio.join();
    EXPECT_EQ (lost, 0) << "of " << rounds << " peaks";
}
} // namespace
