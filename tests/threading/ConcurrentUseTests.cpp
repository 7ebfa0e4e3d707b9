// The processor used from several threads at once, as hosts use it: an automation thread moving every
// parameter, the message thread restoring states and switching the settings that are not parameters, a
// host worker thread saving the state, and the audio thread processing blocks. Built with ThreadSanitizer
// in CI, which stops at the first race; in a plain build the tests still check what the audio thread
// produces while and after the others change things under it.

#include "editor/ZanOrvoAudioProcessorEditor.h"
#include "engine/ParameterCurves.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "support/FreshHome.h"
#include "support/MessageLoop.h"
#include "support/ProcessorControl.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <set>
#include <thread>
#include <tuple>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr int runMilliseconds = 2000;

bool outputIsFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (ch, i)))
                return false;

    return true;
}

/** What a restore writes under the state lock, as a saved state shows it. A save must never show the parts
    of two different restores. */
using Bookkeeping = std::tuple<int, double, bool, juce::String, int>;

Bookkeeping bookkeepingOf (const juce::XmlElement& xml)
{
    return { xml.getIntAttribute ("zoomID"), xml.getDoubleAttribute ("fZoomID"),
             xml.getBoolAttribute ("IsPresetOutOfChooser"), xml.getStringAttribute ("PresetFile"),
             xml.getIntAttribute ("INDEX_OF_CHOOSEN_PRESET_ID") };
}

juce::MemoryBlock stateWith (ZanOrvoAudioProcessor& processor, int number, bool lookAhead, bool sideChain,
                             bool audition)
{
    processor.aheOnOff.value = lookAhead;
    processor.sideChainSet.value = sideChain;
    processor.audition.value = audition;
    processor.aheTime.value = lookAhead ? 12.0f : 0.0f;
    processor.zoomID = number;
    processor.fZoom.value = -12.0f - (float)number;
    processor.setIsPresetOutOfChooser (number % 2 == 0);
    processor.setPresetFile (juce::File ("/presets/" + juce::String (number) + ".zpx"));
    processor.indexOfChosenPreset = 10 + number;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** Runs `work` over and over on a thread of its own until it is stopped. */
class Repeating
{
public:
    explicit Repeating (std::function<void()> work)
        : thread (
              [this, w = std::move (work)]
              {
                  while (!stopped.load())
                  {
                      w();
                      rounds++;
                  }
              })
    {
    }

    ~Repeating() { stop(); }

    void stop()
    {
        stopped = true;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> rounds{ 0 };

private:
    std::atomic<bool> stopped{ false };
    std::thread thread;
};

/** A stereo processor, with a stereo side-chain when asked, prepared for blocks of `block` samples. */
std::unique_ptr<ZanOrvoAudioProcessor> preparedProcessor (int block, bool sideChain)
{
    auto processor = std::make_unique<ZanOrvoAudioProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (sideChain ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor->setBusesLayout (layout));
    processor->prepareToPlay (sampleRate, block);
    return processor;
}

/** Processes a block of a constant signal on every channel. */
void processConstant (ZanOrvoAudioProcessor& processor, juce::AudioBuffer<float>& buffer, float value)
{
    juce::MidiBuffer midi;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, buffer.getNumSamples());
    processor.processBlock (buffer, midi);
}
} // namespace

class ConcurrentUse : public FreshHome
{
};

TEST_F (ConcurrentUse, SavesRestoresAutomationAndProcessingRunTogether)
{
    auto processor = preparedProcessor (blockSize, true);

    // States made before the threads start: other settings, other modes, other latencies, other preset
    // bookkeeping.
    const juce::MemoryBlock states[] = { stateWith (*processor, 1, true, false, false),
                                         stateWith (*processor, 2, false, true, false),
                                         stateWith (*processor, 3, true, true, true),
                                         stateWith (*processor, 4, false, false, true) };
    std::set<Bookkeeping> restored;
    for (const auto& state : states)
        restored.insert (
            bookkeepingOf (*juce::AudioProcessor::getXmlFromBinary (state.getData(), (int)state.getSize())));

    std::atomic<int> nonFiniteBlocks{ 0 }, mixedSaves{ 0 };
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::Random audioRandom (1), automationRandom (2);
    const auto parameters = processor->getParameters();

    Repeating audio (
        [&]
        {
            juce::MidiBuffer midi;
            for (int ch = 0; ch < 4; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, audioRandom.nextFloat() * 1.6f - 0.8f);
            processor->processBlock (buffer, midi);
            if (!outputIsFinite (buffer))
                nonFiniteBlocks++;
        });

    Repeating automation (
        [&]
        {
            for (auto* parameter : parameters)
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (automationRandom.nextFloat());
                parameter->endChangeGesture();
            }
        });

    // Hosts save from worker threads. A save before the first restore shows the state made last.
    Repeating saving (
        [&]
        {
            juce::MemoryBlock block;
            processor->getStateInformation (block);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
            if (xml == nullptr || restored.count (bookkeepingOf (*xml)) == 0)
                mixedSaves++;
        });

    // This thread is the message thread: it runs the framework's callbacks between its own calls.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)runMilliseconds;
    for (int round = 0; juce::Time::getMillisecondCounter() < end; ++round)
    {
        switch (round % 4)
        {
        case 0:
        {
            const auto& state = states[(round / 4) % 4];
            processor->setStateInformation (state.getData(), (int)state.getSize());
            break;
        }
        case 1:
            processor->setOnOff_AHEAD (round % 8 == 1);
            break;
        case 2:
            processor->setSideChain (round % 8 == 2);
            break;
        default:
            processor->audition.value = !processor->audition.value;
            processor->auditionOn = processor->audition.value.load();
            processor->updateModeIndex();
            break;
        }

        runMessageLoopFor (1);
    }

    audio.stop();
    automation.stop();
    saving.stop();

    EXPECT_GT (audio.rounds.load(), 10);
    EXPECT_GT (automation.rounds.load(), 10);
    EXPECT_GT (saving.rounds.load(), 10);
    EXPECT_EQ (nonFiniteBlocks.load(), 0);
    EXPECT_EQ (mixedSaves.load(), 0) << "a save showed parts of two restores";
}

TEST_F (ConcurrentUse, GainsMixAndSwitchMovedDuringBlocksNeverJumpAndSettleOnTheLastValues)
{
    // Ratio 1:1, so that the output is the input times the gains and the mix alone. While an automation
    // thread moves the output and master gains, the mix and the switch, every block must move smoothly
    // from where the last one ended (a ramp runs to the target it started with, a fade into pass-through
    // ends at unity); and once the automation stops, the output must be what the last values ask for.
    constexpr int block = 2048;
    constexpr float x = 0.5f;
    constexpr float gainRangeDb = 12.0f;
    // The fastest a sample can move: both gains across their range and the mix across its own over one
    // block, plus the dry factor's landing on its rounded target.
    const float largestStep = 0.05f;

    auto processor = preparedProcessor (block, false);
    auto& p = *processor;
    setPlain (p, RATIO_ID, 0.0f);
    juce::AudioBuffer<float> buffer (2, block);
    for (int i = 0; i < 3; ++i)
        processConstant (p, buffer, x);

    float last = buffer.getSample (0, block - 1);
    int jumps = 0, wrongEnds = 0;
    juce::Random random (3);

    for (int episode = 0; episode < 60; ++episode)
    {
        {
            Repeating automation (
                [&]
                {
                    const float r = random.nextFloat();
                    if (r < 0.3f)
                        setPlain (p, OUTPUT_ID, (random.nextFloat() * 2.0f - 1.0f) * gainRangeDb);
                    else if (r < 0.6f)
                        setPlain (p, MASTER_ID, (random.nextFloat() * 2.0f - 1.0f) * gainRangeDb);
                    else if (r < 0.9f)
                        setPlain (p, DRYWET_ID, random.nextFloat() * 100.0f);
                    else
                        setPlain (p, ON_OFF_ID, random.nextBool() ? 1.0f : 0.0f);
                });

            for (int b = 0; b < 8; ++b)
            {
                processConstant (p, buffer, x);
                for (int i = 0; i < block; ++i)
                {
                    const float y = buffer.getSample (0, i);
                    jumps += std::abs (y - last) > largestStep ? 1 : 0;
                    last = y;
                }
            }
        }

        for (int i = 0; i < 2; ++i)
            processConstant (p, buffer, x);
        last = buffer.getSample (0, block - 1);

        const auto mix = p.wetDryMix.load();
        const float expected = p.isOn.load() ? x * p.masterGain.load() * (p.outputGain.load() * mix.wet + mix.dry) : x;
        wrongEnds += std::abs (last - expected) > 1.0e-5f * std::abs (expected) ? 1 : 0;
        EXPECT_EQ (mix.dry, ParameterCurves::dryFromWet (mix.wet));
    }

    EXPECT_EQ (jumps, 0) << "samples that jumped while the values moved";
    EXPECT_EQ (wrongEnds, 0) << "episodes that did not settle on the last values";
}

TEST_F (ConcurrentUse, RatioAndKneeMovedDuringAThresholdRampLeaveTheCurveOfTheLastValues)
{
    // The audio thread moves the threshold every block, as a host automating it on the audio thread does,
    // while another thread moves ratio and knee. Once both stop, the curve the audio thread uses is the
    // one prepared from the last values, not a mixture of two preparations.
    auto processor = preparedProcessor (256, false);
    auto& p = *processor;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::Random random (4);
    int mixedCurves = 0;

    for (int episode = 0; episode < 200; ++episode)
    {
        {
            Repeating automation (
                [&]
                {
                    setPlain (p, RATIO_ID, random.nextFloat() * 9.9f);
                    setPlain (p, KNEE_ID, random.nextFloat() * 1.92f);
                });

            for (int b = 0; b < 6; ++b)
            {
                setPlain (p, THRESHOLD_ID, b % 2 == 0 ? -40.0f : -10.0f);
                processConstant (p, buffer, 0.3f);
            }
        }

        for (int b = 0; b < 2; ++b)
            processConstant (p, buffer, 0.3f);

        const auto settled = GainCurve::prepared (p.compressor.curveThreshold.load(), p.compressor.curveRatio.load(),
                                                  p.compressor.kneeKnob.load());
        for (float dB = -100.0f; dB < 12.0f; dB += 0.25f)
        {
            const float level = std::pow (10.0f, dB / 20.0f);
            if (p.compressor.curve.gain (level) != settled.gain (level))
            {
                mixedCurves++;
                break;
            }
        }
    }

    EXPECT_EQ (mixedCurves, 0);
}

TEST_F (ConcurrentUse, EditorsOpenAndCloseWhileAudioRendersAndStatesAreRestored)
{
    auto processor = preparedProcessor (blockSize, false);
    const juce::MemoryBlock states[] = { stateWith (*processor, 1, true, false, false),
                                         stateWith (*processor, 2, false, true, true) };

    juce::AudioBuffer<float> buffer (4, blockSize);
    Repeating audio ([&] { processConstant (*processor, buffer, 0.5f); });

    // A host restoring sessions from a worker thread, a hundred a second, while its window comes and goes.
    int restoreRound = 0;
    Repeating restorer (
        [&]
        {
            const auto& state = states[restoreRound++ % 2];
            processor->setStateInformation (state.getData(), (int)state.getSize());
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        });

    juce::Random random (4);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)runMilliseconds;
    for (int editors = 0; juce::Time::getMillisecondCounter() < end || editors < 3; ++editors)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<ZanOrvoAudioProcessorEditor*> (editor.get()), nullptr);
        EXPECT_TRUE (processor->editorOpen.load());
        const int height = 315 + random.nextInt (528);
        editor->setSize (height * 710 / 421, height);
        runMessageLoopFor (20);

        processor->editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_FALSE (processor->editorOpen.load());
        // Recalls that finished after the window closed still deliver their refresh: nothing may reach it.
        runMessageLoopFor (5);
    }

    audio.stop();
    restorer.stop();
    runMessageLoopFor (20);

    EXPECT_GT (audio.rounds.load(), 10);
    EXPECT_GT (restorer.rounds.load(), 10);
    EXPECT_EQ (processor->aheOnOff.control, nullptr);
    EXPECT_EQ (processor->fZoom.control, nullptr);
}
