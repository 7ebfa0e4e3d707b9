// Switching look-ahead on and off while audio plays: the latency changes at once, and the audio must go
// from the plain signal to the delayed one (and back) without a gap or a step.

#include "ProcessingHarness.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double sineAmplitude = 0.25118864; // -12 dBFS

Signal sine (double frequency, int length, double rate = 48000.0)
{
    Signal s (2, std::vector<float> ((size_t)length));
    for (int i = 0; i < length; ++i)
    {
        // A quarter-sample offset keeps the sine off exact zeros.
        const double phase = juce::MathConstants<double>::twoPi * frequency * ((double)i + 0.25) / rate;
        s[0][(size_t)i] = s[1][(size_t)i] = (float)(sineAmplitude * std::sin (phase));
    }
    return s;
}

/** The longest run of samples that are exactly zero, and the largest step between neighbours, from `from` on. */
struct Continuity
{
    int zeroRun = 0;
    float step = 0.0f;
    size_t stepAt = 0;
};

Continuity continuity (const std::vector<float>& x, size_t from)
{
    Continuity c;
    int run = 0;
    for (size_t i = from; i < x.size(); ++i)
    {
        run = x[i] == 0.0f ? run + 1 : 0;
        c.zeroRun = std::max (c.zeroRun, run);
        if (i > from && std::abs (x[i] - x[i - 1]) > c.step)
        {
            c.step = std::abs (x[i] - x[i - 1]);
            c.stepAt = i;
        }
    }
    return c;
}
} // namespace

TEST_F (ProcessingTest, SwitchingLookAheadWhileASinePlaysLeavesNoGapAndNoStep)
{
    // A -12 dBFS sine moves at most 2 pi f / fs times its amplitude between samples (0.033 at 1 kHz, 48 kHz).
    // Around every switch the output may move a little more while the plain and the delayed sine are mixed,
    // never by a click. At 1 kHz the delayed sine (40 ms, 40 periods) lines up with the plain one; at
    // 1030 Hz it does not, so a hard cut in either direction would step.
    enum class Processing
    {
        on,
        off,
        bypassedByHost,
        auditioning // the output is the detector signal, here the high-passed sine
    };
    enum class Switch
    {
        editorButton,
        hostStateRestore
    };
    struct Case
    {
        const char* what;
        Processing processing;
        Switch how;
        int block;
        double frequency;
        float thresholdDb;
        int onFor = 24000; // samples between the switch-on and the switch-off
    };
    const Case cases[] = {
        { "processing on, 512-sample blocks, 1 kHz", Processing::on, Switch::editorButton, 512, 1000.0, -6.0f },
        { "processing on, 64-sample blocks, 1 kHz", Processing::on, Switch::editorButton, 64, 1000.0, -6.0f },
        { "processing on, 2048-sample blocks, 1030 Hz", Processing::on, Switch::editorButton, 2048, 1030.0, -6.0f },
        { "processing on, 100-sample blocks, 1030 Hz, compressing", Processing::on, Switch::editorButton, 100, 1030.0,
          -30.0f },
        { "processing on, 512-sample blocks, 1030 Hz, host restores a state", Processing::on, Switch::hostStateRestore,
          512, 1030.0, -30.0f },
        { "processing off, 512-sample blocks, 1 kHz", Processing::off, Switch::editorButton, 512, 1000.0, -6.0f },
        { "processing off, 32-sample blocks, 1030 Hz", Processing::off, Switch::editorButton, 32, 1030.0, -6.0f },
        { "bypassed by the host, 256-sample blocks, 1030 Hz", Processing::bypassedByHost, Switch::editorButton, 256,
          1030.0, -6.0f },
        { "auditioning, 512-sample blocks, 1030 Hz", Processing::auditioning, Switch::editorButton, 512, 1030.0,
          -6.0f },
        { "processing on, 64-sample blocks, 1030 Hz, compressing, look-ahead on for one block only", Processing::on,
          Switch::editorButton, 64, 1030.0, -30.0f, 64 },
        { "processing off, 64-sample blocks, 1030 Hz, look-ahead on for two blocks only", Processing::off,
          Switch::editorButton, 64, 1030.0, -6.0f, 128 },
    };

    for (const auto& k : cases)
    {
        auto p = makeProcessor();
        set (*p, THRESHOLD_ID, k.thresholdDb);
        p->aheadMs.store (5.0f);
        p->aheadTimeChanged.store (true);
        p->rampsChanged.store (true);
        if (k.processing == Processing::off)
            set (*p, ON_OFF_ID, 0.0f);
        if (k.processing == Processing::auditioning)
            audition (*p, true);
        const bool bypassed = k.processing == Processing::bypassedByHost;

        auto switchLookAhead = [&] (bool on)
        {
            if (k.how == Switch::editorButton)
            {
                p->setOnOff_AHEAD (on);
                return;
            }
            juce::MemoryBlock state;
            p->getStateInformation (state);
            auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int)state.getSize());
            ASSERT_NE (xml, nullptr);
            xml->setAttribute (AHE_ON_OFF_ID, on ? 1 : 0);
            juce::AudioProcessor::copyXmlToBinary (*xml, state);
            p->setStateInformation (state.getData(), (int)state.getSize());
        };

        // Half a second plain, look-ahead switched on, switched off again and half a second more; the switches
        // fall between blocks in the middle of the stream.
        const int switchOn = 24000 - 24000 % k.block, switchOff = switchOn + k.onFor, end = switchOff + switchOn;
        const auto input = sine (k.frequency, end);
        auto piece = [&] (int from, int to)
        {
            Signal s (2);
            for (size_t ch = 0; ch < 2; ++ch)
                s[ch].assign (input[ch].begin() + from, input[ch].begin() + to);
            return s;
        };
        auto output = render (*p, piece (0, switchOn), k.block, bypassed);
        switchLookAhead (true);
        EXPECT_EQ (p->getLatencySamples(), 1920) << k.what;
        output = concat (output, render (*p, piece (switchOn, switchOff), k.block, bypassed));
        switchLookAhead (false);
        EXPECT_EQ (p->getLatencySamples(), 0) << k.what;
        output = concat (output, render (*p, piece (switchOff, end), k.block, bypassed));

        const float sineStep = (float)(sineAmplitude * juce::MathConstants<double>::twoPi * k.frequency / sampleRate);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            // From the end of the first block's fade-in from silence on.
            const auto c = continuity (output[ch], (size_t)k.block);
            EXPECT_LE (c.zeroRun, 1) << k.what << ", channel " << ch;
            EXPECT_LE (c.step, sineStep * 1.1f) << k.what << ", channel " << ch << ", at sample " << c.stepAt
                                                << " (switches at " << switchOn << " and " << switchOff << ")";
        }
    }
}
