// The processor as the framework's Standalone runs it: made as a Standalone plug-in, its non-main buses switched
// off by the framework, and played by the framework's own player from an audio device's channels.

#include "engine/ZanOrvoAudioProcessor.h"
#include "support/FreshHome.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int deviceOutputs = 2;

/** An audio device with the given number of open inputs and two outputs; the test calls its callback itself. */
class OpenDevice : public juce::AudioIODevice
{
public:
    explicit OpenDevice (int inputsIn) : juce::AudioIODevice ("device", "test"), inputs (inputsIn) {}

    juce::StringArray getOutputChannelNames() override { return names (deviceOutputs); }
    juce::StringArray getInputChannelNames() override { return names (inputs); }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return bits (deviceOutputs); }
    juce::BigInteger getActiveInputChannels() const override { return bits (inputs); }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    static juce::StringArray names (int count)
    {
        juce::StringArray result;
        for (int i = 1; i <= count; ++i)
            result.add (juce::String (i));
        return result;
    }

    static juce::BigInteger bits (int count)
    {
        juce::BigInteger result;
        result.setRange (0, count, true);
        return result;
    }

    int inputs;
};

class StandaloneSideChain : public FreshHome
{
protected:
    /** A processor made and trimmed as the framework's Standalone holder makes it. */
    static std::unique_ptr<ZanOrvoAudioProcessor> makeAsTheStandaloneDoes()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        auto processor = std::make_unique<ZanOrvoAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor->disableNonMainBuses();
        processor->setRateAndBufferSizeDetails (44100.0, blockSize);
        return processor;
    }

    /** Plays a 1 kHz sine at -20 dBFS on the device's first two inputs and, when `keyAmplitude` is not 0, a 100 Hz
        key on the inputs after them, through the framework's player. Returns the first output's RMS over the last
        quarter of a second of audio, in dB; -inf when a sample was not finite. */
    static float render (juce::AudioProcessor& processor, int deviceInputs, float keyAmplitude)
    {
        OpenDevice device (deviceInputs);
        juce::AudioProcessorPlayer player;
        player.audioDeviceAboutToStart (&device);
        player.setProcessor (&processor);

        juce::AudioBuffer<float> in (deviceInputs, blockSize), out (deviceOutputs, blockSize);
        const int blocks = (int)sampleRate / blockSize;
        double sum = 0.0;
        int counted = 0;
        bool finite = true;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const double t = (double)(b * blockSize + i) / sampleRate;
                for (int ch = 0; ch < deviceInputs; ++ch)
                    in.setSample (ch, i,
                                  ch < 2 ? 0.1f * (float)std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t)
                                         : keyAmplitude *
                                               (float)std::sin (juce::MathConstants<double>::twoPi * 100.0 * t));
            }

            player.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), deviceInputs,
                                                     out.getArrayOfWritePointers(), deviceOutputs, blockSize, {});
            for (int i = 0; i < blockSize; ++i)
            {
                finite = finite && std::isfinite (out.getSample (0, i));
                if (b >= blocks * 3 / 4)
                {
                    sum += juce::square ((double)out.getSample (0, i));
                    ++counted;
                }
            }
        }

        player.setProcessor (nullptr);
        player.audioDeviceStopped();
        return finite ? juce::Decibels::gainToDecibels ((float)std::sqrt (sum / counted), -200.0f)
                      : -std::numeric_limits<float>::infinity();
    }
};

TEST_F (StandaloneSideChain, KeepsItsSideChainInputsWhereOtherWrappersLetThemGo)
{
    auto standalone = makeAsTheStandaloneDoes();
    EXPECT_EQ (standalone->getTotalNumInputChannels(), 4) << "the main pair and the side-chain pair";

    ZanOrvoAudioProcessor other;
    other.enableAllBuses();
    other.disableNonMainBuses();
    EXPECT_EQ (other.getTotalNumInputChannels(), 2) << "a host may switch the side-chain off";
}

TEST_F (StandaloneSideChain, AKeyOnInputsThreeAndFourCompressesTheMainSignal)
{
    auto processor = makeAsTheStandaloneDoes();
    processor->setSideChain (true);

    const float unkeyed = render (*processor, 4, 0.0f);
    const float keyed = render (*processor, 4, 2.0f);
    const float sineRms = juce::Decibels::gainToDecibels (0.1f / juce::MathConstants<float>::sqrt2);
    EXPECT_NEAR (unkeyed, sineRms, 0.5f) << "a silent key leaves the quiet signal as it is";
    EXPECT_LT (keyed, unkeyed - 6.0f) << "the key above the threshold compresses it";
}

TEST_F (StandaloneSideChain, ADeviceWithoutTheSideChainInputsPassesTheSignalOn)
{
    // An audio card with two inputs: the player hands over fewer channels than the buses have.
    auto processor = makeAsTheStandaloneDoes();
    processor->setSideChain (true);
    const float sineRms = juce::Decibels::gainToDecibels (0.1f / juce::MathConstants<float>::sqrt2);
    EXPECT_NEAR (render (*processor, 2, 0.0f), sineRms, 0.5f);
}
} // namespace
