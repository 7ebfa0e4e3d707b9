// The processor used from three threads at once, as hosts use it: an automation thread moving every
// parameter, the message thread restoring states and switching the settings that are not parameters,
// and the audio thread processing blocks. Built with ThreadSanitizer in CI; in a plain build it still
// catches crashes and non-finite output.

#include "editor/ZanOrvoAudioProcessorEditor.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "support/FreshHome.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <cmath>
#include <thread>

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

juce::MemoryBlock stateWith (ZanOrvoAudioProcessor& processor, bool lookAhead, bool sideChain, bool audition)
{
    processor.aheOnOff.value = lookAhead;
    processor.sideChainSet.value = sideChain;
    processor.audition.value = audition;
    processor.aheTime.value = lookAhead ? 12.0f : 0.0f;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace

class ConcurrentUse : public FreshHome
{
};

TEST_F (ConcurrentUse, AutomationStateRestoresAndProcessingRunTogether)
{
    ZanOrvoAudioProcessor processor;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (layout));

    // States made before the threads start: other settings, other modes, other latencies.
    const juce::MemoryBlock states[] = { stateWith (processor, true, false, false),
                                         stateWith (processor, false, true, false),
                                         stateWith (processor, true, true, true),
                                         stateWith (processor, false, false, true) };

    processor.prepareToPlay (sampleRate, blockSize);

    std::atomic<bool> stop{ false };
    std::atomic<int> blocks{ 0 }, nonFiniteBlocks{ 0 }, automationRounds{ 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (4, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (1);
            while (!stop.load())
            {
                for (int ch = 0; ch < 4; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 1.6f - 0.8f);

                processor.processBlock (buffer, midi);

                if (!outputIsFinite (buffer))
                    nonFiniteBlocks++;
                blocks++;
            }
        });

    std::thread automation (
        [&]
        {
            juce::Random random (2);
            const auto parameters = processor.getParameters();
            while (!stop.load())
            {
                for (auto* parameter : parameters)
                {
                    parameter->beginChangeGesture();
                    parameter->setValueNotifyingHost (random.nextFloat());
                    parameter->endChangeGesture();
                }
                automationRounds++;
            }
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
            processor.setStateInformation (state.getData(), (int)state.getSize());
            break;
        }
        case 1:
            processor.setOnOff_AHEAD (round % 8 == 1);
            break;
        case 2:
            processor.setSideChain (round % 8 == 2);
            break;
        default:
            processor.audition.value = !processor.audition.value;
            processor.auditionOn = processor.audition.value;
            processor.updateModeIndex();
            break;
        }

        runMessageLoopFor (1);
    }

    stop = true;
    audio.join();
    automation.join();

    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (automationRounds.load(), 10);
    EXPECT_EQ (nonFiniteBlocks.load(), 0);
}

TEST_F (ConcurrentUse, EditorsOpenAndCloseWhileAudioRendersAndStatesAreRestored)
{
    ZanOrvoAudioProcessor processor;
    const juce::MemoryBlock states[] = { stateWith (processor, true, false, false),
                                         stateWith (processor, false, true, true) };
    processor.prepareToPlay (sampleRate, blockSize);

    std::atomic<bool> stop{ false };
    std::atomic<int> blocks{ 0 }, restores{ 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (4, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (3);
            while (!stop.load())
            {
                for (int ch = 0; ch < 4; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 1.6f - 0.8f);
                processor.processBlock (buffer, midi);
                blocks++;
            }
        });

    // A host restoring a session from a worker thread while its window comes and goes.
    std::thread restorer (
        [&]
        {
            for (int round = 0; !stop.load(); ++round)
            {
                const auto& state = states[round % 2];
                processor.setStateInformation (state.getData(), (int)state.getSize());
                restores++;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

    juce::Random random (4);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)runMilliseconds;
    int editors = 0;
    while (juce::Time::getMillisecondCounter() < end || editors < 3)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<ZanOrvoAudioProcessorEditor*> (editor.get()), nullptr);
        EXPECT_TRUE (processor.editorOpen.load());
        const int height = 315 + random.nextInt (528);
        editor->setSize (height * 710 / 421, height);
        runMessageLoopFor (20);

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_FALSE (processor.editorOpen.load());
        ++editors;
        // Recalls that finished after the window closed still deliver their refresh: nothing may reach it.
        runMessageLoopFor (5);
    }

    stop = true;
    audio.join();
    restorer.join();
    runMessageLoopFor (20);

    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (restores.load(), 10);
    EXPECT_EQ (processor.aheOnOff.control, nullptr);
    EXPECT_EQ (processor.fZoom.control, nullptr);
}
