// The built VST3 loaded through the framework's own hosting classes: what any host sees of it.
// Only the *WithDisplay* tests open the editor, in a real window under a virtual X server.

// The tests that tell the host's X errors from the plug-in's name the host's own connection of the framework.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/FreshHome.h"
#include "support/MessageLoop.h"
#include "support/ParameterNames.h"
#include "support/ProgramAtWork.h"
#include "support/RawFiles.h"
#include "support/RealPointer.h"
#include "support/XConnection.h"

#include <juce_audio_processors/juce_audio_processors.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wsign-conversion", "-Wextra-semi",
                                     "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <pluginterfaces/vst/vstspeaker.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace
{
const juce::String pluginPath{ ZAN_VST3_PATH };

using Set = juce::AudioChannelSet;
using Attributes = std::map<juce::String, juce::String>;

/** Runs the message loop until the condition holds or the time is up. The plug-in reports latency
    changes from its own message thread, and the hosting classes hand them on through this loop. */
template <typename Condition> bool waitFor (Condition&& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        runMessageLoopFor (5);
    }

    return true;
}

/** Records every latency the host is told about. */
struct LatencyWatcher : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            seen.push_back (processor->getLatencySamples());
    }

    std::vector<int> seen;
};

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;

    return nullptr;
}

/** Sets a parameter from its plain value as text, as a host's generic editor does. */
void setParameter (juce::AudioPluginInstance& plugin, const juce::String& name, const juce::String& plainValue)
{
    auto* parameter = findParameter (plugin, name);
    ASSERT_NE (parameter, nullptr) << name;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->getValueForText (plainValue));
    parameter->endChangeGesture();
}

/** A 4:1 compressor with a low threshold and quick ballistics, nothing else in the way. */
void setCompressing (juce::AudioPluginInstance& plugin, const juce::String& ratioKnob = "4.2144203")
{
    const std::pair<const char*, juce::String> settings[] = {
        { "01. Input", "0" },       { "02. Output", "0" },    { "03. Threshold", "-30" },
        { "04. Ratio", ratioKnob }, { "05. Knee", "0" },      { "06. Attack", "1" },
        { "07. Release", "50" },    { "08. Lock time", "0" }, { "10. SC filter freq.", "15" },
        { "12. Dry/Wet", "100" },   { "13. Master", "0" },
    };

    for (const auto& [name, value] : settings)
        setParameter (plugin, name, value);

    findParameter (plugin, "11. Feedback compression")->setValueNotifyingHost (0.0f);
    findParameter (plugin, "14. On/Off")->setValueNotifyingHost (1.0f);
}

/** The plug-in's own state inside the host's VST3 state: the framework's container of the processor's
    XML, followed by the wrapper's private data. */
struct HostState
{
    explicit HostState (juce::AudioPluginInstance& plugin) : HostState (savedBy (plugin)) {}

    explicit HostState (const juce::MemoryBlock& block)
    {
        outer = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());

        if (outer == nullptr || outer->getChildByName ("IComponent") == nullptr)
            return;

        juce::MemoryBlock component;
        component.fromBase64Encoding (outer->getChildByName ("IComponent")->getAllSubText());

        const auto* bytes = static_cast<const char*> (component.getData());
        if (component.getSize() < 9 || std::memcmp (bytes, "VC2!", 4) != 0)
            return;

        const auto ownSize = 9 + (size_t)juce::ByteOrder::littleEndianInt (bytes + 4);
        if (ownSize > component.getSize())
            return;

        own = juce::AudioProcessor::getXmlFromBinary (bytes, (int)ownSize);
        privateTail.append (bytes + ownSize, component.getSize() - ownSize);
    }

    /** Writes the (edited) processor XML back into a state for the host to restore. */
    juce::MemoryBlock rebuilt() const
    {
        juce::MemoryBlock component;
        juce::AudioProcessor::copyXmlToBinary (*own, component);
        component.append (privateTail.getData(), privateTail.getSize());

        juce::XmlElement copy (*outer);
        auto* child = copy.getChildByName ("IComponent");
        child->deleteAllTextElements();
        child->addTextElement (component.toBase64Encoding());

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (copy, block);
        return block;
    }

    /** The preset bookkeeping the state carries: "IS_ALL_PRESET_VALUES_ID", the chosen index and the preset
        file's name, separated by spaces. */
    juce::String presetBookkeeping() const
    {
        return own == nullptr ? juce::String ("no state")
                              : own->getStringAttribute ("IS_ALL_PRESET_VALUES_ID") + " " +
                                    own->getStringAttribute ("INDEX_OF_CHOOSEN_PRESET_ID") + " " +
                                    juce::File (own->getStringAttribute ("PresetFile")).getFileName();
    }

    static juce::MemoryBlock savedBy (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock block;
        plugin.getStateInformation (block);
        return block;
    }

    std::unique_ptr<juce::XmlElement> outer, own;
    juce::MemoryBlock privateTail;
};

/** Restores the plug-in's current state with some root attributes changed: the way to reach the
    settings that are not host parameters, such as the look-ahead switch. */
void restoreWith (juce::AudioPluginInstance& plugin, const Attributes& attributes)
{
    HostState state (plugin);
    ASSERT_NE (state.own, nullptr) << "the host state carries the plug-in's own container";

    for (const auto& [name, value] : attributes)
        state.own->setAttribute (name, value);

    const auto block = state.rebuilt();
    plugin.setStateInformation (block.getData(), (int)block.getSize());
}

void fillSine (juce::AudioBuffer<float>& buffer, int firstChannel, int numChannels, double& phase,
               double cyclesPerSample, float amplitude)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto value = amplitude * (float)std::sin (juce::MathConstants<double>::twoPi * phase);
        for (int ch = firstChannel; ch < firstChannel + numChannels; ++ch)
            buffer.setSample (ch, i, value);
        phase += cyclesPerSample;
    }
}

/** Plays one continuous sine through an instance, in blocks of whatever size the host uses at the time, as
    processed or as bypassed blocks, and keeps what leaves the first channel. */
struct SinePlayer
{
    SinePlayer (juce::AudioPluginInstance& p, double rate, double hz, float level)
        : plugin (p), sampleRate (rate), frequency (hz), amplitude (level)
    {
    }

    void play (int blockSize, double seconds, bool bypassed = false)
    {
        juce::AudioBuffer<float> buffer (plugin.getTotalNumInputChannels(), blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < (int)(seconds * sampleRate) / blockSize; ++b)
        {
            buffer.clear();
            fillSine (buffer, 0, plugin.getMainBusNumInputChannels(), phase, frequency / sampleRate, amplitude);
            if (bypassed)
                plugin.processBlockBypassed (buffer, midi);
            else
                plugin.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
    }

    /** The largest difference between two neighbouring samples of the plain sine. */
    float sineStep() const { return (float)(amplitude * juce::MathConstants<double>::twoPi * frequency / sampleRate); }

    juce::AudioPluginInstance& plugin;
    const double sampleRate, frequency;
    const float amplitude;
    double phase = 0.0;
    std::vector<float> output;
};

/** The longest run of exact zeros in a signal from a sample on. */
int longestZeroRun (const std::vector<float>& signal, size_t from)
{
    int run = 0, longest = 0;
    for (size_t i = from; i < signal.size(); ++i)
    {
        run = signal[i] == 0.0f ? run + 1 : 0;
        longest = std::max (longest, run);
    }
    return longest;
}

/** The largest difference between neighbouring samples of a signal from a sample on. */
float largestStep (const std::vector<float>& signal, size_t from)
{
    float largest = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < signal.size(); ++i)
        largest = std::max (largest, std::abs (signal[i] - signal[i - 1]));
    return largest;
}

bool allFinite (const juce::AudioBuffer<float>& buffer, int numChannels)
{
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (ch, i)))
                return false;

    return true;
}

float decibels (float gain)
{
    return juce::Decibels::gainToDecibels (gain, -200.0f);
}

/** Renders a steady 1 kHz sine through the plug-in and returns the output's RMS over the last quarter,
    in dB; -inf when any output sample was not finite. */
float renderSine (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, double seconds, float amplitude)
{
    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;
    const int blocks = (int)(seconds * sampleRate / blockSize);
    double sum = 0.0;
    int counted = 0;

    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        fillSine (buffer, 0, plugin.getMainBusNumInputChannels(), phase, 1000.0 / sampleRate, amplitude);
        plugin.processBlock (buffer, midi);

        if (!allFinite (buffer, plugin.getTotalNumOutputChannels()))
            return -std::numeric_limits<float>::infinity();

        if (b >= blocks * 3 / 4)
        {
            for (int i = 0; i < blockSize; ++i)
                sum += juce::square ((double)buffer.getSample (0, i));
            counted += blockSize;
        }
    }

    return decibels ((float)std::sqrt (sum / juce::jmax (1, counted)));
}

const float sineRmsDb = decibels (0.5f / juce::MathConstants<float>::sqrt2);

/** The plug-in's own VST3 component, reached through the hosting classes. */
Steinberg::Vst::IComponent* componentOf (const juce::AudioPluginInstance& plugin)
{
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

        Steinberg::Vst::IComponent* component = nullptr;
    } finder;
    plugin.getExtensions (finder);
    return finder.component;
}

/** Drives an instance through its VST3 audio interfaces the way Ardour 7 does: the host reads each bus's
    channel count once, asks for the arrangements of the pins it connects, does not look at the answer, and
    processes with the channel counts it read at first. The hosting classes instead take a refusal back, so
    they never show what such a host does. The instance must not have been prepared by the hosting classes. */
class ArrangingHost
{
public:
    using Arrangement = Steinberg::Vst::SpeakerArrangement;

    explicit ArrangingHost (const juce::AudioPluginInstance& plugin)
        : component (componentOf (plugin)), processor (component)
    {
    }

    bool valid() const { return component != nullptr && processor != nullptr; }

    /** The channel counts each bus reports now, inputs (main, side-chain) then the output. */
    std::vector<int> channelCounts() const
    {
        std::vector<int> counts;
        for (const auto direction : { Steinberg::Vst::kInput, Steinberg::Vst::kOutput })
            for (Steinberg::int32 i = 0; i < component->getBusCount (Steinberg::Vst::kAudio, direction); ++i)
            {
                Steinberg::Vst::BusInfo info{};
                component->getBusInfo (Steinberg::Vst::kAudio, direction, i, info);
                counts.push_back ((int)info.channelCount);
            }
        return counts;
    }

    /** Activates the buses the host connects (an arrangement without speakers is a bus it leaves off) and asks
        for the arrangements; returns whether the plug-in agreed. */
    bool arrange (Arrangement main, Arrangement sideChain, Arrangement out)
    {
        component->activateBus (Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, main != 0);
        component->activateBus (Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 1, sideChain != 0);
        component->activateBus (Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, out != 0);
        Arrangement ins[] = { main, sideChain };
        return processor->setBusArrangements (ins, 2, &out, 1) == Steinberg::kResultTrue;
    }

    void start (double sampleRate, int blockSize)
    {
        Steinberg::Vst::ProcessSetup setup{ Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, blockSize,
                                            sampleRate };
        processor->setupProcessing (setup);
        component->setActive (true);
        processor->setProcessing (true);
        started = true;
    }

    /** Renders a 1 kHz sine of the given amplitude on the first main input channel, silence on every other
        input channel (what Ardour feeds a pin that its mono track leaves unconnected), through buses of the
        given channel counts (main, side-chain, output). Returns the first output channel's RMS over the last
        quarter in dB, -inf when a sample was not finite. */
    float renderSine (const std::vector<int>& counts, double sampleRate, int blockSize, double seconds, float amplitude)
    {
        std::vector<juce::AudioBuffer<float>> buffers;
        for (int count : counts)
            buffers.emplace_back (count, blockSize);

        std::vector<float*> pointers[3];
        Steinberg::Vst::AudioBusBuffers buses[3]{};
        for (int b = 0; b < 3; ++b)
        {
            for (int ch = 0; ch < counts[(size_t)b]; ++ch)
                pointers[b].push_back (buffers[(size_t)b].getWritePointer (ch));
            buses[b].numChannels = counts[(size_t)b];
            buses[b].channelBuffers32 = pointers[b].data();
        }

        Steinberg::Vst::ProcessData data{};
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = 2;
        data.inputs = buses;
        data.numOutputs = 1;
        data.outputs = buses + 2;

        const int blocks = (int)(seconds * sampleRate / blockSize);
        double phase = 0.0, sum = 0.0;
        int counted = 0;
        for (int block = 0; block < blocks; ++block)
        {
            for (auto& buffer : buffers)
                buffer.clear();
            fillSine (buffers[0], 0, 1, phase, 1000.0 / sampleRate, amplitude);
            processor->process (data);

            const auto& out = buffers[2];
            if (!allFinite (out, out.getNumChannels()))
                return -std::numeric_limits<float>::infinity();
            if (block >= blocks * 3 / 4)
            {
                for (int i = 0; i < blockSize; ++i)
                    sum += juce::square ((double)out.getSample (0, i));
                counted += blockSize;
            }
        }

        return decibels ((float)std::sqrt (sum / juce::jmax (1, counted)));
    }

    ~ArrangingHost()
    {
        if (started)
        {
            processor->setProcessing (false);
            component->setActive (false);
        }
    }

private:
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE (ArrangingHost)
};

/** One program list as the plug-in publishes it. */
struct ProgramList
{
    juce::String name;
    std::vector<juce::String> programs;
};

/** The program lists read through the plug-in's VST3 unit interface, as hosts' preset menus and
    Steinberg's validator read them. The framework's hosting classes list programs only when there are
    two or more, so they are asked for the plug-in's component instead. */
std::vector<ProgramList> programLists (const juce::AudioPluginInstance& plugin)
{
    std::vector<ProgramList> lists;
    auto* component = componentOf (plugin);
    if (component == nullptr)
        return lists;

    Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> units (component);
    if (units == nullptr)
        return lists;

    const auto toString = [] (const Steinberg::Vst::String128 text) {
        return juce::String (
            juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    };

    for (Steinberg::int32 i = 0; i < units->getProgramListCount(); ++i)
    {
        Steinberg::Vst::ProgramListInfo info{};
        if (units->getProgramListInfo (i, info) != Steinberg::kResultOk)
            continue;

        ProgramList list{ toString (info.name), {} };
        for (Steinberg::int32 k = 0; k < info.programCount; ++k)
        {
            Steinberg::Vst::String128 name{};
            list.programs.push_back (units->getProgramName (info.id, k, name) == Steinberg::kResultOk
                                         ? toString (name)
                                         : juce::String ("<no answer>"));
        }
        lists.push_back (std::move (list));
    }

    return lists;
}
} // namespace

class HostedPlugin : public FreshHome
{
protected:
    void SetUp() override
    {
        FreshHome::SetUp();
        if (HasFatalFailure())
            return;

        formats.addFormat (new juce::VST3PluginFormat());
        juce::OwnedArray<juce::PluginDescription> found;
        formats.getFormat (0)->findAllTypesForFile (found, pluginPath);
        ASSERT_EQ (found.size(), 1) << pluginPath;
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::String error;
        auto plugin = formats.createPluginInstance (description, sampleRate, blockSize, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    /** Loads an instance, lets the host apply a layout and prepares it; null when anything failed. */
    std::unique_ptr<juce::AudioPluginInstance> prepared (double sampleRate, int blockSize,
                                                         const juce::AudioProcessor::BusesLayout* layout = nullptr)
    {
        auto plugin = load (sampleRate, blockSize);
        if (plugin == nullptr || (layout != nullptr && !plugin->setBusesLayout (*layout)))
            return nullptr;

        plugin->prepareToPlay (sampleRate, blockSize);
        return plugin;
    }

    /** The default preset folder, where an instance's first start writes the factory presets. */
    juce::File factoryPresetFolder() const { return appData().getChildFile ("Audio/Presets/Zandrel/zanOrvo_Yub"); }

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
};

TEST_F (HostedPlugin, DescribesItselfAsAnyHostSeesIt)
{
    EXPECT_EQ (description.name, "zanOrvo_Yub");
    EXPECT_EQ (description.manufacturerName, "Zandrel");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_TRUE (description.category.contains ("Dynamics")) << description.category;

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "zanOrvo_Yub");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (plugin->hasEditor());

    const auto& parameters = plugin->getParameters();
    ASSERT_GE (parameters.size(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (parameters[i]->getName (64), juce::String (hostParameterNames[i])) << "parameter " << i;

    // Only the wrapper's host bypass may follow the fourteen.
    ASSERT_LE (parameters.size(), 15);
    if (parameters.size() == 15)
    {
        EXPECT_EQ (parameters[14], plugin->getBypassParameter());
    }

    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getBusCount (true), 2) << "main input and side-chain";
}

TEST_F (HostedPlugin, PublishesItsOneProgramWithAName)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const auto lists = programLists (*plugin);
    ASSERT_EQ (lists.size(), 1u) << "one program list";
    EXPECT_EQ (lists[0].name, "Factory Presets");
    EXPECT_EQ (lists[0].programs, std::vector<juce::String>{ "Default" })
        << "validators reject a program without a name";
}

TEST_F (HostedPlugin, BusLayoutsMatchInToOutWithAnySideChain)
{
    const struct
    {
        const char* what;
        Set in, sideChain, out;
        bool accepted;
    } cases[] = {
        { "mono", Set::mono(), Set::disabled(), Set::mono(), true },
        { "mono, mono side-chain", Set::mono(), Set::mono(), Set::mono(), true },
        { "mono, stereo side-chain", Set::mono(), Set::stereo(), Set::mono(), true },
        { "stereo", Set::stereo(), Set::disabled(), Set::stereo(), true },
        { "stereo, mono side-chain", Set::stereo(), Set::mono(), Set::stereo(), true },
        { "stereo, stereo side-chain", Set::stereo(), Set::stereo(), Set::stereo(), true },
        { "stereo to mono", Set::stereo(), Set::disabled(), Set::mono(), false },
        { "mono to stereo", Set::mono(), Set::disabled(), Set::stereo(), false },
        { "5.1", Set::create5point1(), Set::disabled(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.inputBuses.add (c.sideChain);
        layout.outputBuses.add (c.out);

        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted) << c.what;

        if (!c.accepted)
            continue;

        // An accepted layout also processes: side-chain fed with its own signal, output finite and alive.
        ASSERT_TRUE (plugin->setBusesLayout (layout)) << c.what;
        plugin->prepareToPlay (48000.0, 256);
        setCompressing (*plugin);

        juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), c.out.size()), 256);
        juce::MidiBuffer midi;
        double mainPhase = 0.0, sideChainPhase = 0.0;
        float peak = 0.0f;
        bool finite = true;

        for (int b = 0; b < 100; ++b)
        {
            buffer.clear();
            fillSine (buffer, 0, c.in.size(), mainPhase, 1000.0 / 48000.0, 0.5f);
            fillSine (buffer, c.in.size(), c.sideChain.size(), sideChainPhase, 100.0 / 48000.0, 0.9f);
            plugin->processBlock (buffer, midi);
            finite = finite && allFinite (buffer, c.out.size());
            peak = juce::jmax (peak, buffer.getMagnitude (0, 0, 256));
        }

        EXPECT_TRUE (finite) << c.what;
        EXPECT_GT (peak, 0.001f) << c.what;
    }
}

TEST_F (HostedPlugin, ArrangementsAHostAsksForPassAudioWithTheChannelsItProcesses)
{
    namespace Arr = Steinberg::Vst::SpeakerArr;
    const struct
    {
        const char* what;
        Steinberg::Vst::SpeakerArrangement in, sideChain, out;
        bool agreed;
    } cases[] = {
        { "mono", Arr::kMono, 0, Arr::kMono, true },
        { "mono, mono side-chain", Arr::kMono, Arr::kMono, Arr::kMono, true },
        { "mono, stereo side-chain", Arr::kMono, Arr::kStereo, Arr::kMono, true },
        { "stereo", Arr::kStereo, 0, Arr::kStereo, true },
        { "stereo, stereo side-chain", Arr::kStereo, Arr::kStereo, Arr::kStereo, true },
        // Ardour's mono track with Strict I/O (the default of its Add Track dialog): the second input pin is
        // fed silence, the second output pin is left unconnected.
        { "Ardour's mono track: stereo to mono, stereo side-chain", Arr::kStereo, Arr::kStereo, Arr::kMono, false },
        { "stereo to mono", Arr::kStereo, 0, Arr::kMono, false },
        { "mono to stereo", Arr::kMono, 0, Arr::kStereo, false },
        { "mono to stereo, stereo side-chain", Arr::kMono, Arr::kStereo, Arr::kStereo, false },
    };

    const auto channels = [] (Steinberg::Vst::SpeakerArrangement a) { return Arr::getChannelCount (a); };

    for (const auto& c : cases)
    {
        // At the defaults the level is kept; a 4:1 compressor 24 dB above its threshold pulls it well down.
        for (const bool compressing : { false, true })
        {
            const auto where = juce::String (c.what) + (compressing ? ", compressing" : ", defaults");
            auto plugin = load();
            ASSERT_NE (plugin, nullptr);
            if (compressing)
                setCompressing (*plugin);
            runMessageLoopFor (200); // the hosting classes hand parameter values to the plug-in from this loop

            ArrangingHost host (*plugin);
            ASSERT_TRUE (host.valid());
            const auto before = host.channelCounts();
            ASSERT_EQ (before, (std::vector<int>{ 2, 2, 2 })) << "what a host reads before it asks";

            EXPECT_EQ (host.arrange (c.in, c.sideChain, c.out), c.agreed) << where;

            // Agreed, the host processes what it asked for; declined, the plug-in must still hold the channel
            // counts the host read at first, because Ardour processes with those whatever the answer.
            auto counts = before;
            if (c.agreed)
                counts = { channels (c.in), c.sideChain != 0 ? channels (c.sideChain) : before[1], channels (c.out) };
            else
                EXPECT_EQ (host.channelCounts(), before) << where << ": the layout moved under the host";

            host.start (48000.0, 512);
            const float level = host.renderSine (counts, 48000.0, 512, 1.0, 0.5f);
            ASSERT_TRUE (std::isfinite (level)) << where;
            if (compressing)
            {
                EXPECT_GT (level, -60.0f) << where << ": silence is not compression";
            }
            else
            {
                EXPECT_NEAR (level, sineRmsDb, 0.1f) << where;
            }
        }
    }
}

TEST_F (HostedPlugin, LatencyIsTheLookAheadDelayWhateverTheLookAheadTime)
{
    const struct
    {
        double rate;
        int latency;
    } rates[] = { { 44100.0, 1764 }, { 48000.0, 1920 }, { 96000.0, 3840 } };

    for (const auto& r : rates)
    {
        for (const char* lookAheadMs : { "0.0", "5.0", "20.0" })
        {
            auto plugin = prepared (r.rate, 512);
            ASSERT_NE (plugin, nullptr);
            LatencyWatcher watcher;
            plugin->addListener (&watcher);
            const auto where = juce::String (r.rate) + " Hz, " + lookAheadMs + " ms";

            restoreWith (*plugin, { { "AHE_ON_OFF_ID", "1" }, { "AHE_ID", lookAheadMs } });
            EXPECT_TRUE (waitFor ([&] { return plugin->getLatencySamples() == r.latency; })) << where;

            // Switched on a second time: nothing new for the host.
            restoreWith (*plugin, { { "AHE_ON_OFF_ID", "1" } });
            runMessageLoopFor (50);

            restoreWith (*plugin, { { "AHE_ON_OFF_ID", "0" } });
            EXPECT_TRUE (waitFor ([&] { return plugin->getLatencySamples() == 0; })) << where;
            EXPECT_EQ (watcher.seen, (std::vector<int>{ r.latency, 0 })) << where;

            plugin->removeListener (&watcher);
        }
    }
}

TEST_F (HostedPlugin, LatencyFollowsANewSampleRate)
{
    auto plugin = prepared (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    restoreWith (*plugin, { { "AHE_ON_OFF_ID", "1" } });
    ASSERT_TRUE (waitFor ([&] { return plugin->getLatencySamples() == 1764; }));

    plugin->releaseResources();
    plugin->prepareToPlay (96000.0, 256);
    EXPECT_TRUE (waitFor ([&] { return plugin->getLatencySamples() == 3840; }))
        << "latency " << plugin->getLatencySamples();
}

TEST_F (HostedPlugin, CompressesAtEachRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto plugin = prepared (rate, 512);
        ASSERT_NE (plugin, nullptr);

        setCompressing (*plugin);
        const float compressed = renderSine (*plugin, rate, 512, 1.0, 0.5f);
        ASSERT_TRUE (std::isfinite (compressed)) << rate;
        EXPECT_LT (compressed, sineRmsDb - 6.0f) << rate << " Hz: a 4:1 ratio 24 dB above the threshold";
        EXPECT_GT (compressed, -60.0f) << rate;

        setCompressing (*plugin, "0"); // ratio 1:1
        const float plain = renderSine (*plugin, rate, 512, 1.0, 0.5f);
        EXPECT_NEAR (plain, sineRmsDb, 0.5f) << rate << " Hz: a 1:1 ratio leaves the level alone";
    }
}

TEST_F (HostedPlugin, ParameterChangesBetweenBlocksTakeEffect)
{
    auto plugin = prepared (48000.0, 480);
    ASSERT_NE (plugin, nullptr);
    setCompressing (*plugin, "0");
    const float before = renderSine (*plugin, 48000.0, 480, 0.5, 0.5f);

    setParameter (*plugin, "02. Output", "-12");
    const float after = renderSine (*plugin, 48000.0, 480, 0.5, 0.5f);
    EXPECT_NEAR (after - before, -12.0f, 0.2f);

    setParameter (*plugin, "14. On/Off", "0");
    const float switchedOff = renderSine (*plugin, 48000.0, 480, 0.5, 0.5f);
    EXPECT_NEAR (switchedOff, sineRmsDb, 0.2f) << "switched off passes the input at unity gain";
}

TEST_F (HostedPlugin, AutomationDuringProcessingKeepsTheOutputFinite)
{
    auto plugin = prepared (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    setCompressing (*plugin);

    std::atomic<bool> stop{ false };
    std::thread automation (
        [&]
        {
            juce::Random random (11);
            auto parameters = plugin->getParameters();
            while (!stop.load())
                for (int i = 0; i < 14; ++i)
                {
                    parameters[i]->beginChangeGesture();
                    parameters[i]->setValueNotifyingHost (random.nextFloat());
                    parameters[i]->endChangeGesture();
                }
        });

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    double phase = 0.0;
    int nonFiniteBlocks = 0;
    for (int b = 0; b < 400; ++b)
    {
        fillSine (buffer, 0, 2, phase, 440.0 / 48000.0, 0.7f);
        plugin->processBlock (buffer, midi);
        nonFiniteBlocks += allFinite (buffer, 2) ? 0 : 1;
    }

    stop = true;
    automation.join();
    EXPECT_EQ (nonFiniteBlocks, 0);

    // The last word is the host's: the settings set after the storm are the ones heard.
    setCompressing (*plugin, "0");
    EXPECT_NEAR (renderSine (*plugin, 48000.0, 256, 1.0, 0.5f), sineRmsDb, 0.5f);
}

TEST_F (HostedPlugin, HostBypassDelaysByTheLatency)
{
    for (const bool lookAhead : { true, false })
    {
        auto plugin = prepared (48000.0, 480);
        ASSERT_NE (plugin, nullptr);
        setCompressing (*plugin);
        restoreWith (*plugin, { { "AHE_ON_OFF_ID", lookAhead ? "1" : "0" }, { "AHE_ID", "5.0" } });
        const int latency = lookAhead ? 1920 : 0;
        ASSERT_TRUE (waitFor ([&] { return plugin->getLatencySamples() == latency; }));

        juce::Random random (3);
        std::vector<float> input, output;
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        for (int b = 0; b < 20; ++b)
        {
            for (int i = 0; i < 480; ++i)
            {
                const float x = random.nextFloat() - 0.5f;
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, -x);
                input.push_back (x);
            }
            plugin->processBlockBypassed (buffer, midi);
            for (int i = 0; i < 480; ++i)
                output.push_back (buffer.getSample (0, i));
        }

        int mismatches = 0;
        for (size_t n = (size_t)latency; n < output.size(); ++n)
            mismatches += std::abs (output[n] - input[n - (size_t)latency]) > 1e-6f ? 1 : 0;
        EXPECT_EQ (mismatches, 0) << (lookAhead ? "look-ahead on" : "look-ahead off");
    }
}

TEST_F (HostedPlugin, LookAheadSwitchedByAStateRestoreWhileASinePlaysLeavesNoGapAndNoStep)
{
    // The look-ahead switch is not a parameter: a host switches it by restoring a state. A -12 dBFS sine moves
    // at most 2 pi f / fs times its amplitude between samples; at 1030 Hz the sine delayed by the 40 ms of
    // look-ahead does not line up with the plain one, so a hard cut either way would step.
    const struct
    {
        int block;
        double frequency;
    } cases[] = { { 480, 1030.0 }, { 64, 1000.0 } };

    for (const auto& k : cases)
    {
        auto plugin = prepared (48000.0, k.block);
        ASSERT_NE (plugin, nullptr);

        SinePlayer sine (*plugin, 48000.0, k.frequency, 0.25118864f);
        sine.phase = 0.25 * k.frequency / 48000.0;
        sine.play (k.block, 0.5);
        restoreWith (*plugin, { { "AHE_ON_OFF_ID", "1" } });
        EXPECT_TRUE (waitFor ([&] { return plugin->getLatencySamples() == 1920; }));
        sine.play (k.block, 0.5);
        restoreWith (*plugin, { { "AHE_ON_OFF_ID", "0" } });
        EXPECT_TRUE (waitFor ([&] { return plugin->getLatencySamples() == 0; }));
        sine.play (k.block, 0.5);

        // From the end of the first block's fade-in from silence on.
        EXPECT_LE (longestZeroRun (sine.output, (size_t)k.block), 1) << k.block << "-sample blocks";
        EXPECT_LE (largestStep (sine.output, (size_t)k.block), sine.sineStep() * 1.1f) << k.block << "-sample blocks";
    }
}

TEST_F (HostedPlugin, PreparedAgainForAnotherBlockSizeWhileASinePlaysGoesOnAsIfNothingHappened)
{
    // Hosts prepare again without stopping when their block size changes (Ardour on a new JACK buffer size:
    // the wrapper's setActive (false), then setActive (true) with the new size). The delayed audio and the
    // gain plan must go on: the output is the one of a run that was never prepared again.
    const std::vector<int> sequences[] = { { 256, 2048, 1024 }, { 64, 480, 37 }, { 1024, 128, 333 } };
    const double settling = 0.6, between = 0.25;

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const bool lookAhead : { true, false })
            for (const auto& sizes : sequences)
            {
                const auto where = juce::String (rate) + " Hz, look-ahead " + (lookAhead ? "on" : "off") + ", blocks " +
                                   juce::String (sizes[0]) + " " + juce::String (sizes[1]) + " " +
                                   juce::String (sizes[2]);
                std::unique_ptr<juce::AudioPluginInstance> plugins[2];
                for (auto& plugin : plugins)
                {
                    plugin = prepared (rate, sizes[0]);
                    ASSERT_NE (plugin, nullptr) << where;
                    setCompressing (*plugin);
                    restoreWith (*plugin, { { "AHE_ON_OFF_ID", lookAhead ? "1" : "0" }, { "AHE_ID", "5.0" } });
                    const int latency = lookAhead ? (int)std::round (0.04 * rate) : 0;
                    ASSERT_TRUE (waitFor ([&] { return plugin->getLatencySamples() == latency; })) << where;
                }

                // One instance is prepared again for each new block size, the other plays on in its first one.
                SinePlayer host (*plugins[0], rate, 1000.0, 0.5f), reference (*plugins[1], rate, 1000.0, 0.5f);
                host.play (sizes[0], settling);
                const auto changedAt = host.output.size();
                for (size_t k = 1; k < sizes.size(); ++k)
                {
                    plugins[0]->releaseResources();
                    plugins[0]->prepareToPlay (rate, sizes[k]);
                    host.play (sizes[k], between);
                }
                reference.play (sizes[0], settling + 2 * between + 0.1);
                ASSERT_GE (reference.output.size(), host.output.size()) << where;

                float deviation = 0.0f;
                for (size_t i = changedAt; i < host.output.size(); ++i)
                    deviation = std::max (deviation, std::abs (host.output[i] - reference.output[i]));
                EXPECT_LE (longestZeroRun (host.output, changedAt), 1) << where;
                EXPECT_LT (deviation, 1e-5f) << where;
            }
}

TEST_F (HostedPlugin, HostBypassSwitchedWhileASinePlaysFadesBothWaysAndKeepsTheDelay)
{
    // Ardour's processor LED drives the wrapper's bypass parameter, and the wrapper then calls
    // processBlockBypassed instead of processBlock from the block where the value changed. Both ways the
    // output must crossfade like the on/off switch, never stepping beyond the sine's own step, and bypassed it
    // is the input delayed by the reported latency.
    const double frequency = 1030.0, startPhase = 0.25;
    for (const bool lookAhead : { true, false })
        for (const int block : { 480, 128 })
        {
            const auto where = juce::String ("look-ahead ") + (lookAhead ? "on" : "off") + ", " + juce::String (block) +
                               "-sample blocks";
            auto plugin = prepared (48000.0, block);
            ASSERT_NE (plugin, nullptr);
            setCompressing (*plugin);
            restoreWith (*plugin, { { "AHE_ON_OFF_ID", lookAhead ? "1" : "0" }, { "AHE_ID", "5.0" } });
            const int latency = lookAhead ? 1920 : 0;
            ASSERT_TRUE (waitFor ([&] { return plugin->getLatencySamples() == latency; })) << where;

            // At 1030 Hz from the sine's peak, no block edge where the bypass switches falls on a zero crossing:
            // a cut there would step.
            SinePlayer sine (*plugin, 48000.0, frequency, 0.5f);
            sine.phase = startPhase;
            sine.play (block, 0.5);
            const auto bypassedFrom = sine.output.size();
            sine.play (block, 0.25, true);
            const auto processedFrom = sine.output.size();
            sine.play (block, 0.25);

            // From the end of the first block's fade-in from silence, once the delay has filled.
            const auto heard = (size_t)(latency + block);
            EXPECT_LE (largestStep (sine.output, heard), sine.sineStep() * 1.1f) << where;
            EXPECT_LE (longestZeroRun (sine.output, heard), 1) << where;

            // Once its fade has ended, the bypassed output is the input, delayed as the host compensates.
            juce::AudioBuffer<float> expected (1, (int)processedFrom);
            double phase = startPhase;
            fillSine (expected, 0, 1, phase, frequency / 48000.0, 0.5f);
            float deviation = 0.0f;
            for (size_t i = bypassedFrom + (size_t)block; i < processedFrom; ++i)
                deviation = std::max (deviation, std::abs (sine.output[i] - expected.getSample (0, (int)i - latency)));
            EXPECT_LT (deviation, 1e-5f) << where;

            // And the processor compresses again afterwards.
            double sum = 0.0;
            for (size_t i = processedFrom + (size_t)block; i < sine.output.size(); ++i)
                sum += juce::square ((double)sine.output[i]);
            const auto counted = (double)(sine.output.size() - processedFrom - (size_t)block);
            EXPECT_LT (decibels ((float)std::sqrt (sum / counted)), sineRmsDb - 6.0f) << where;
        }
}

namespace
{
/** The programmes the look-ahead is checked with. */
enum class Programme
{
    loudFromTheFirstSample, // a 0.9 sine at 220 Hz
    burstAfterSilence,      // silence, a loud 50 ms burst, silence again
    decayingHits,           // a drum-like hit every 100 ms that decays, over a little noise
};

const char* nameOf (Programme programme)
{
    switch (programme)
    {
    case Programme::loudFromTheFirstSample:
        return "loud from the first sample";
    case Programme::burstAfterSilence:
        return "burst after silence";
    case Programme::decayingHits:
        break;
    }
    return "decaying hits";
}

/** The programme at sample n; the noise of the hits comes from `noise`, so that two channels differ. */
float programmeSample (Programme programme, int n, double rate, juce::Random& noise)
{
    constexpr auto twoPi = juce::MathConstants<double>::twoPi;
    const double t = n / rate;
    switch (programme)
    {
    case Programme::loudFromTheFirstSample:
        return 0.9f * (float)std::sin (twoPi * 220.0 * t);
    case Programme::burstAfterSilence:
        return t >= 0.12 && t < 0.17 ? 0.8f * (float)std::sin (twoPi * 330.0 * t) : 0.0f;
    case Programme::decayingHits:
        break;
    }
    const double sinceHit = std::fmod (t, 0.1);
    const double hit = 0.95 * std::exp (-sinceHit / 0.025) * std::sin (twoPi * 90.0 * sinceHit);
    return (float)hit + 0.01f * (noise.nextFloat() - 0.5f);
}

/** Sets the compressor to work hard on the programmes, the gains around it at unity, and switches look-ahead
    on; returns whether the host learnt the latency. */
bool compressLookingAhead (juce::AudioPluginInstance& plugin, double rate, const char* lookAheadMs,
                           const juce::String& attackMs, bool feedback)
{
    const std::pair<const char*, juce::String> settings[] = {
        { "01. Input", "0" },     { "02. Output", "0" },    { "03. Threshold", "-30" }, { "06. Attack", attackMs },
        { "07. Release", "100" }, { "12. Dry/Wet", "100" }, { "13. Master", "0" },
    };
    for (const auto& [name, value] : settings)
        setParameter (plugin, name, value);
    findParameter (plugin, "11. Feedback compression")->setValueNotifyingHost (feedback ? 1.0f : 0.0f);
    restoreWith (plugin, { { "AHE_ON_OFF_ID", "1" }, { "AHE_ID", lookAheadMs } });
    const int latency = (int)std::round (0.04 * rate);
    return waitFor ([&] { return plugin.getLatencySamples() == latency; });
}

/** A programme played through an instance from its first block: on the left, and as a quieter copy with noise
    of its own on the right. */
struct LookAheadRender
{
    LookAheadRender (juce::AudioPluginInstance& plugin, Programme programme, double rate, int block, int total,
                     const std::function<void (int start)>& beforeBlock)
        : latency ((int)std::round (0.04 * rate))
    {
        // Blocks of the given size, or of random sizes from 1 to 2048 when it is 0.
        constexpr int largestRandomBlock = 2048;
        const int maxBlock = block > 0 ? block : largestRandomBlock;
        juce::Random noise (7), sizes (11);
        input.assign (2, std::vector<float> ((size_t)total));
        output.assign (2, std::vector<float> ((size_t)total));
        for (size_t n = 0; n < (size_t)total; ++n)
        {
            input[0][n] = programmeSample (programme, (int)n, rate, noise);
            input[1][n] = 0.6f * programmeSample (programme, (int)n, rate, noise);
        }

        juce::AudioBuffer<float> buffer (plugin.getTotalNumInputChannels(), maxBlock);
        juce::MidiBuffer midi;
        for (int start = 0; start < total;)
        {
            beforeBlock (start);
            const int length = std::min (total - start, block > 0 ? block : 1 + sizes.nextInt (maxBlock));
            buffer.setSize (buffer.getNumChannels(), length, false, false, true);
            buffer.clear();
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input[(size_t)ch].data() + start, length);
            plugin.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                std::copy_n (buffer.getReadPointer (ch), length, output[(size_t)ch].data() + start);
            start += length;
        }
    }

    /** The gain applied to each sample of a channel from `from` on: the output over the input that left the
        delay with it; NaN where that input is too small to tell (at its zero crossings, in silence) and
        before the delay has filled. */
    std::vector<float> appliedGains (size_t ch, int from = 0) const
    {
        constexpr float smallestInput = 1.0e-3f;
        std::vector<float> gains (output[ch].size(), std::numeric_limits<float>::quiet_NaN());
        for (size_t n = (size_t)std::max (from, latency); n < gains.size(); ++n)
        {
            const float x = input[ch][n - (size_t)latency];
            if (std::abs (x) > smallestInput)
                gains[n] = output[ch][n] / x;
        }
        return gains;
    }

    int latency;
    std::vector<std::vector<float>> input, output;
};

/** The samples whose gain departs from its neighbours': one that stands out from the gains on both sides in
    the same direction by more than `tolerance` (a spike one or two samples wide), or one that rises by more
    than that from the sample before it. The applied gain falls along planned ramps of any steepness and
    rises only as the release lets it, by far less per sample; a corner between a fall and a rise moves
    little on its rising side. */
std::vector<size_t> gainOutliers (const std::vector<float>& g, float tolerance)
{
    auto departs = [&] (size_t n, size_t before, size_t after)
    {
        const float fromBefore = g[n] - g[n - before], fromAfter = g[n] - g[n + after];
        return (fromBefore > 0.0f) == (fromAfter > 0.0f) &&
               std::min (std::abs (fromBefore), std::abs (fromAfter)) > tolerance;
    };

    std::vector<size_t> found;
    for (size_t n = 2; n + 2 < g.size(); ++n)
    {
        bool outlier = g[n] - g[n - 1] > tolerance;
        for (size_t before : { 1u, 2u })
            for (size_t after : { 1u, 2u })
                outlier = outlier || departs (n, before, after);
        if (outlier) // every comparison with a NaN is false
            found.push_back (n);
    }
    return found;
}

/** Where both channels' applied gains depart from their neighbours, listed with the gains around them; empty
    when nowhere. */
juce::String gainOutliersOf (const LookAheadRender& render, int from = 0)
{
    // Far above the rise of a 100 ms release per sample, far below the departures heard as clicks.
    constexpr float tolerance = 0.01f;
    juce::String text;
    for (size_t ch = 0; ch < 2; ++ch)
    {
        const auto g = render.appliedGains (ch, from);
        const auto outliers = gainOutliers (g, tolerance);
        if (outliers.empty())
            continue;
        text << "\nchannel " << (int)ch << ", " << (int)outliers.size() << " samples";
        for (size_t i = 0; i < std::min<size_t> (outliers.size(), 8); ++i)
        {
            const size_t n = outliers[i];
            text << "\n  sample " << (int)n << ":";
            for (size_t m = n - 2; m <= n + 2; ++m)
                text << (m == n ? " [" : " ") << g[m] << (m == n ? "]" : "");
        }
    }
    return text;
}
} // namespace

TEST_F (HostedPlugin, LookAheadLeavesNoSampleAtAGainApartFromItsNeighbours)
{
    // A sampled grid: every programme, rate, look-ahead time from 0.2 to 20 ms, attack from 0.1 to 5 ms and
    // block size appears, with feedback on and off, and with the look-ahead time set again while playing, up
    // and down. The look-ahead time moves over the first ten blocks, and again after the second setting.
    const struct
    {
        double rate;
        Programme programme;
        const char* lookAheadMs;
        const char* attackMs;
        int block; // 0: random sizes
        bool feedback;
        const char* laterLookAheadMs; // set halfway through when not null
    } cases[] = {
        { 48000.0, Programme::loudFromTheFirstSample, "0.67", "1", 480, false, nullptr },
        { 48000.0, Programme::decayingHits, "5", "1", 1024, false, nullptr },
        { 44100.0, Programme::loudFromTheFirstSample, "0.2", "0.1", 4096, false, nullptr },
        { 44100.0, Programme::burstAfterSilence, "20", "5", 512, false, nullptr },
        { 44100.0, Programme::decayingHits, "10", "0.5", 0, true, nullptr },
        { 44100.0, Programme::decayingHits, "20", "0.1", 1024, false, "0.2" },
        { 44100.0, Programme::loudFromTheFirstSample, "12", "0.2", 256, true, nullptr },
        { 48000.0, Programme::burstAfterSilence, "2", "0.1", 2048, true, nullptr },
        { 48000.0, Programme::decayingHits, "20", "2", 64, false, "1" },
        { 48000.0, Programme::decayingHits, "1", "1", 64, false, "20" },
        { 48000.0, Programme::burstAfterSilence, "8", "3", 0, true, "15" },
        { 48000.0, Programme::decayingHits, "0.5", "5", 4096, true, nullptr },
        { 96000.0, Programme::loudFromTheFirstSample, "5", "5", 4096, true, nullptr },
        { 96000.0, Programme::decayingHits, "0.2", "0.1", 480, false, nullptr },
        { 96000.0, Programme::burstAfterSilence, "15", "1", 0, false, nullptr },
        { 96000.0, Programme::decayingHits, "3", "0.3", 64, true, "0" },
    };

    for (const auto& k : cases)
    {
        juce::String what;
        what << k.rate << " Hz, " << nameOf (k.programme) << ", look-ahead " << k.lookAheadMs << " ms"
             << (k.laterLookAheadMs != nullptr ? juce::String (" then ") + k.laterLookAheadMs + " ms" : "")
             << ", attack " << k.attackMs << " ms, "
             << (k.block > 0 ? juce::String (k.block) + "-sample blocks" : juce::String ("random blocks"))
             << (k.feedback ? ", feedback" : "");

        auto plugin = prepared (k.rate, k.block > 0 ? k.block : 2048);
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (compressLookingAhead (*plugin, k.rate, k.lookAheadMs, k.attackMs, k.feedback)) << what;

        // Each setting moves the time for ten blocks, and the audio it moves for leaves the delay after that.
        const int settled = 10 * (k.block > 0 ? k.block : 2048) + (int)std::round (0.04 * k.rate);
        const int total = 2 * settled + (int)(0.3 * k.rate);
        bool setAgain = false;
        const LookAheadRender render (*plugin, k.programme, k.rate, k.block, total,
                                      [&] (int start)
                                      {
                                          if (k.laterLookAheadMs == nullptr || setAgain || start < total / 2)
                                              return;
                                          restoreWith (*plugin, { { "AHE_ID", k.laterLookAheadMs } });
                                          setAgain = true;
                                      });
        EXPECT_EQ (gainOutliersOf (render), "") << what;
    }
}

TEST_F (HostedPlugin, LookAheadGoesOnWithoutAnOutlierAfterBeingSwitchedOffOrAuditioned)
{
    // Switched off or auditioning, the processor keeps the delay moving but plans no gains for it; switched
    // back on, every gain it applies lines up with its neighbours again.
    const struct
    {
        const char* interruption;
        int block;
        const char* lookAheadMs;
        double seconds; // of the interruption
    } cases[] = {
        { "off", 64, "5", 0.146 },      { "off", 480, "5", 0.2 },        { "off", 256, "20", 0.05 },
        { "off", 1024, "1", 0.5 },      { "audition", 64, "5", 0.146 },  { "audition", 480, "20", 0.2 },
        { "audition", 128, "2", 0.03 }, { "audition", 1024, "10", 0.5 },
    };

    constexpr double rate = 48000.0;
    for (const auto& k : cases)
    {
        const auto what = juce::String (k.interruption) + " for " + juce::String (k.seconds) + " s, " +
                          juce::String (k.block) + "-sample blocks, look-ahead " + k.lookAheadMs + " ms";
        auto plugin = prepared (rate, k.block);
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (compressLookingAhead (*plugin, rate, k.lookAheadMs, "1", false)) << what;

        auto interrupt = [&] (bool interrupted)
        {
            if (juce::String (k.interruption) == "off")
                setParameter (*plugin, "14. On/Off", interrupted ? "0" : "1");
            else
                restoreWith (*plugin, { { "AUDITION_ID", interrupted ? "1" : "0" } });
        };

        const int from = (int)(0.35 * rate), to = from + (int)(k.seconds * rate);
        int resumed = -1;
        const LookAheadRender render (*plugin, Programme::decayingHits, rate, k.block, to + (int)(0.4 * rate),
                                      [&] (int start)
                                      {
                                          if (start >= from && start - k.block < from)
                                              interrupt (true);
                                          if (start >= to && resumed < 0)
                                          {
                                              interrupt (false);
                                              resumed = start;
                                          }
                                      });
        ASSERT_GT (resumed, 0) << what;
        EXPECT_EQ (gainOutliersOf (render, resumed), "") << what;
    }
}

TEST_F (HostedPlugin, LookAheadPreparedAgainAtItsRateWithoutABlockBetweenLeavesNoOutlier)
{
    // A host that prepares for another rate and then for its own again before it plays a block (opening a
    // session at another rate does) leaves the look-ahead time where it was: the delay starts afresh, and
    // once its silence has left, every gain applied lines up with its neighbours.
    constexpr double rate = 48000.0, otherRate = 44100.0;
    const int latency = (int)std::round (0.04 * rate);
    for (const int block : { 64, 512, 2048 })
    {
        const auto what = juce::String (block) + "-sample blocks";
        auto plugin = prepared (rate, block);
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (compressLookingAhead (*plugin, rate, "5", "1", false)) << what;

        const int from = (int)(0.35 * rate);
        int prepared = -1;
        const LookAheadRender render (*plugin, Programme::decayingHits, rate, block, from + (int)(0.5 * rate),
                                      [&] (int start)
                                      {
                                          if (start < from || prepared >= 0)
                                              return;
                                          plugin->releaseResources();
                                          plugin->prepareToPlay (otherRate, block);
                                          plugin->releaseResources();
                                          plugin->prepareToPlay (rate, block);
                                          prepared = start;
                                      });
        ASSERT_GT (prepared, 0) << what;
        EXPECT_EQ (gainOutliersOf (render, prepared + latency), "") << what;
    }
}

TEST_F (HostedPlugin, StateSavedByTheHostRestoresIntoANewInstance)
{
    juce::MemoryBlock saved;
    std::vector<float> values;
    {
        auto first = prepared (48000.0, 512);
        ASSERT_NE (first, nullptr);
        setCompressing (*first);
        setParameter (*first, "03. Threshold", "-41.5");
        setParameter (*first, "09. Diode", "-0.55");
        setParameter (*first, "12. Dry/Wet", "62.5");
        findParameter (*first, "11. Feedback compression")->setValueNotifyingHost (1.0f);
        restoreWith (*first, { { "AHE_ON_OFF_ID", "1" }, { "AHE_ID", "7.5" }, { "SIDECHAIN_SET_ID", "1" } });
        ASSERT_TRUE (waitFor ([&] { return first->getLatencySamples() == 1920; }));

        for (int i = 0; i < 14; ++i)
            values.push_back (first->getParameters()[i]->getValue());
        first->getStateInformation (saved);
    }

    auto second = prepared (48000.0, 512);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_TRUE (waitFor ([&] { return second->getLatencySamples() == 1920; }));

    for (int i = 0; i < 14; ++i)
        EXPECT_NEAR (second->getParameters()[i]->getValue(), values[(size_t)i], 1e-5f)
            << second->getParameters()[i]->getName (64);

    HostState restored (*second);
    ASSERT_NE (restored.own, nullptr);
    EXPECT_TRUE (restored.own->getBoolAttribute ("AHE_ON_OFF_ID"));
    EXPECT_DOUBLE_EQ (restored.own->getDoubleAttribute ("AHE_ID"), 7.5);
    EXPECT_TRUE (restored.own->getBoolAttribute ("SIDECHAIN_SET_ID"));
}

TEST_F (HostedPlugin, InstancesRunSideBySideWithTheirOwnSettings)
{
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    for (double rate : rates)
    {
        plugins.push_back (prepared (rate, 512));
        ASSERT_NE (plugins.back(), nullptr);
        setCompressing (*plugins.back());
    }

    restoreWith (*plugins[1], { { "AHE_ON_OFF_ID", "1" } });
    setParameter (*plugins[2], "04. Ratio", "0");
    ASSERT_TRUE (waitFor ([&] { return plugins[1]->getLatencySamples() == 1920; }));
    runMessageLoopFor (50);
    EXPECT_EQ (plugins[0]->getLatencySamples(), 0);
    EXPECT_EQ (plugins[2]->getLatencySamples(), 0);

    // Interleaved blocks, as a host runs several tracks.
    std::vector<juce::AudioBuffer<float>> buffers (3, juce::AudioBuffer<float> (2, 512));
    std::vector<double> phases (3, 0.0);
    std::vector<double> sums (3, 0.0);
    juce::MidiBuffer midi;
    bool finite = true;
    for (int b = 0; b < 200; ++b)
        for (size_t k = 0; k < 3; ++k)
        {
            fillSine (buffers[k], 0, 2, phases[k], 1000.0 / rates[k], 0.5f);
            plugins[k]->processBlock (buffers[k], midi);
            finite = finite && allFinite (buffers[k], 2);
            if (b >= 150)
                sums[k] += juce::square ((double)buffers[k].getRMSLevel (0, 0, 512));
        }

    EXPECT_TRUE (finite);
    std::vector<float> levels;
    for (double sum : sums)
        levels.push_back (decibels ((float)std::sqrt (sum / 50.0)));

    EXPECT_LT (levels[0], sineRmsDb - 6.0f);
    EXPECT_LT (levels[1], sineRmsDb - 6.0f);
    EXPECT_NEAR (levels[2], sineRmsDb, 0.5f) << "only this instance was set to 1:1";
}

/** What the X server shows of a window of this process, inner windows of the plug-in included. */
class ScreenGrab
{
public:
    ScreenGrab (juce::Component& window)
    {
        auto* peer = window.getPeer();
        if (!display.isValid() || peer == nullptr)
            return;
        XSync (display, False);
        image = XGetImage (display, (::Window) (juce::pointer_sized_uint)peer->getNativeHandle(), 0, 0,
                           (unsigned)window.getWidth(), (unsigned)window.getHeight(), AllPlanes, ZPixmap);
    }

    ~ScreenGrab()
    {
        if (image != nullptr)
            XDestroyImage (image);
    }

    bool valid() const { return image != nullptr; }
    juce::uint32 rgb (int x, int y) const { return (juce::uint32)XGetPixel (image, x, y) & 0xFFFFFFu; }

private:
    XConnection display;
    XImage* image = nullptr;
};

/** The host's window of the plug-in's editor, shown at the top left of the screen or at the given place. */
struct HostWindow
{
    explicit HostWindow (juce::AudioPluginInstance& pluginIn, juce::Point<int> topLeft = {}) : plugin (pluginIn)
    {
        editor.reset (plugin.createEditorIfNeeded());
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition (topLeft);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    ~HostWindow()
    {
        if (editor != nullptr)
            plugin.editorBeingDeleted (editor.get());
    }

    juce::AudioPluginInstance& plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** The preset strip, centred at the top of the host's window at the design size: its next arrow at the
    right end, and the drop-down's text between the two arrows. */
const juce::Point<int> nextPresetArrow{ 710 / 2 + 90, 26 };
const juce::Rectangle<int> presetTextArea{ 277, 17, 156, 18 };

/** The pixels of the drop-down's text as the X server shows them; empty while the window cannot be read. */
std::vector<juce::uint32> presetTextPixels (juce::Component& window)
{
    ScreenGrab grab (window);
    std::vector<juce::uint32> pixels;
    if (!grab.valid())
        return pixels;

    for (int y = presetTextArea.getY(); y < presetTextArea.getBottom(); ++y)
        for (int x = presetTextArea.getX(); x < presetTextArea.getRight(); ++x)
            pixels.push_back (grab.rgb (x, y));

    return pixels;
}

/** The drop-down's text once the window has painted it and stopped changing; empty when it never did.
    After a change of what the strip shows, `replaced` is the text from before it: a text that stays the same
    for a while proves nothing by itself, since a plug-in that gets little processor time can leave the old
    text on the screen for longer than any pause, so the text is only taken once it is another one. */
std::vector<juce::uint32> settledPresetText (juce::Component& window, const std::vector<juce::uint32>& replaced = {})
{
    const auto shown = [&] (const std::vector<juce::uint32>& pixels)
    {
        const bool holdsText = std::any_of (pixels.begin(), pixels.end(), [&] (auto p) { return p != pixels.front(); });
        return holdsText && pixels != replaced;
    };

    auto last = presetTextPixels (window);
    for (int tries = 0; tries < 50; ++tries)
    {
        runMessageLoopFor (100);
        auto now = presetTextPixels (window);
        if (now == last && shown (now))
            return now;
        last = std::move (now);
    }

    return {};
}

TEST_F (HostedPlugin, OpensItsEditorWithDisplayResizesWithinItsLimitsAndPaints)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    auto plugin = prepared (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    HostWindow host (*plugin);
    auto& window = host.editor;
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getBounds().getBottomRight(), juce::Point<int> (710, 421)) << "the design size";
    ASSERT_TRUE (waitFor ([&] { return window->getWidth() == 710 && window->getHeight() == 421; }));

    window->setSize (1011, 600);
    EXPECT_TRUE (waitFor ([&] { return window->getBounds().getBottomRight() == juce::Point<int> (1011, 600); }));

    // Beyond the limits the plug-in's constrainer answers with the nearest size of its aspect ratio.
    const auto withinLimits = [&]
    {
        const auto w = window->getWidth(), h = window->getHeight();
        return w >= 532 && w <= 1420 && h >= 315 && h <= 842 && std::abs ((double)w / h - 710.0 / 421.0) < 0.01;
    };
    for (const auto asked : { juce::Point<int> (3000, 3000), juce::Point<int> (100, 100) })
    {
        window->setSize (asked.x, asked.y);
        EXPECT_TRUE (waitFor ([&] { return window->getBounds().getBottomRight() != asked && withinLimits(); }))
            << asked.toString() << " gave " << window->getBounds().getBottomRight().toString();
    }

    window->setSize (710, 421);
    const juce::uint32 background = 0x313436, beige = 0xFFFFD2;
    const juce::Point<int> backgroundSpot{ 5, 200 }, bypassTile{ 32, 18 };
    const auto painted = [&]
    {
        ScreenGrab grab (*window);
        return grab.valid() && grab.rgb (backgroundSpot.x, backgroundSpot.y) == background &&
               grab.rgb (bypassTile.x, bypassTile.y) == beige;
    };
    EXPECT_TRUE (waitFor (painted)) << "the window shows the panel's background and the on/off tile";
}

TEST_F (HostedPlugin, OpeningItsEditorWithDisplayMarksNoPresetAsModified)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    auto plugin = prepared (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    const auto bookkeeping = [&] { return HostState (*plugin).presetBookkeeping(); };
    const juce::String fresh{ "1 1 " };
    ASSERT_EQ (bookkeeping(), fresh) << "a fresh instance shows its default preset unmodified";

    juce::String loaded;
    {
        HostWindow window (*plugin);
        ASSERT_NE (window.editor, nullptr);
        runMessageLoopFor (300);
        EXPECT_EQ (bookkeeping(), fresh) << "first open";

        RealPointer mouse;
        ASSERT_TRUE (mouse.isValid());
        mouse.click (nextPresetArrow);
        EXPECT_TRUE (waitFor ([&] { return bookkeeping().endsWith (".zpx"); })) << "a preset file is shown";
        loaded = bookkeeping();
        EXPECT_TRUE (loaded.startsWith ("1 ")) << loaded;
        EXPECT_TRUE (loaded.endsWith (".zpx")) << loaded;
    }

    {
        HostWindow window (*plugin);
        ASSERT_NE (window.editor, nullptr);
        runMessageLoopFor (300);
        EXPECT_EQ (bookkeeping(), loaded) << "reopened after a preset load";

        // What does mark it: a value that moves away from the recalled one.
        setParameter (*plugin, "03. Threshold", "-41.5");
        EXPECT_TRUE (waitFor ([&] { return bookkeeping().startsWith ("0 "); })) << bookkeeping();
    }
}

TEST_F (HostedPlugin, TheLookAheadTimeOutlastsTenOpeningsOfItsEditorWithDisplayAndASessionReload)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    auto plugin = prepared (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    const auto savedTime = [] (juce::AudioPluginInstance& instance)
    {
        HostState state (instance);
        return state.own == nullptr ? -1.0f : (float)state.own->getDoubleAttribute ("AHE_ID");
    };

    // Between the switch's steps, on them, and where the curve above its knee gives the times of the steps
    // below it again (0.0556 ms).
    for (const auto* text : { "0.0556", "0.05", "0.67", "1.86", "4", "10", "20" })
    {
        SCOPED_TRACE (text);
        const float stored = (float)juce::String (text).getDoubleValue();
        restoreWith (*plugin, { { "AHE_ON_OFF_ID", "1" }, { "AHE_ID", text } });
        const auto bookkeeping = HostState (*plugin).presetBookkeeping();

        for (int opening = 0; opening < 10; ++opening)
        {
            HostWindow window (*plugin);
            ASSERT_NE (window.editor, nullptr);
            runMessageLoopFor (20);
        }
        EXPECT_EQ (savedTime (*plugin), stored) << "after ten openings";
        EXPECT_EQ (HostState (*plugin).presetBookkeeping(), bookkeeping) << "the openings mark nothing";

        // The session reloaded into a new instance whose editor is open.
        const auto session = HostState::savedBy (*plugin);
        auto reloaded = prepared (48000.0, 512);
        ASSERT_NE (reloaded, nullptr);
        HostWindow window (*reloaded);
        ASSERT_NE (window.editor, nullptr);
        reloaded->setStateInformation (session.getData(), (int)session.getSize());
        runMessageLoopFor (20);
        EXPECT_EQ (savedTime (*reloaded), stored) << "after the reload";
    }
}

TEST_F (HostedPlugin, AChangeFromTheHostWhileItsEditorWithDisplayIsClosedMarksThePreset)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    struct Case
    {
        const char* name;
        bool hostChange, savedBeforeReopening;
    };
    const Case cases[] = {
        { "a host change, then the editor reopened", true, false },
        { "a host change, the session saved, then the editor reopened", true, true },
        { "no change, the editor reopened", false, false },
    };

    RealPointer mouse;
    ASSERT_TRUE (mouse.isValid());
    const juce::Point<int> awayFromTheStrip{ 5, 200 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = prepared (48000.0, 512);
        ASSERT_NE (plugin, nullptr);
        const auto bookkeeping = [&] { return HostState (*plugin).presetBookkeeping(); };

        juce::String loaded;
        std::vector<juce::uint32> unmarked;
        {
            HostWindow window (*plugin);
            ASSERT_NE (window.editor, nullptr);
            const auto opened = settledPresetText (*window.editor);
            ASSERT_FALSE (opened.empty()) << "the strip shows Default";
            mouse.click (nextPresetArrow);
            ASSERT_TRUE (waitFor ([&] { return bookkeeping().endsWith (".zpx"); })) << "a preset file is shown";
            loaded = bookkeeping();
            ASSERT_TRUE (loaded.startsWith ("1 ")) << loaded;
            mouse.moveTo (awayFromTheStrip);
            unmarked = settledPresetText (*window.editor, opened);
            ASSERT_FALSE (unmarked.empty()) << "the strip shows the preset";
        }
        const auto withMark = [&] (bool allPresetValues)
        { return juce::String (allPresetValues ? "1" : "0") + loaded.fromFirstOccurrenceOf (" ", true, false); };

        // A host's generic control or automation lane, the editor closed: the value reaches the plug-in's
        // edit controller as the host's message loop runs.
        if (c.hostChange)
        {
            auto* threshold = findParameter (*plugin, "03. Threshold");
            ASSERT_NE (threshold, nullptr);
            const auto value = threshold->getValue();
            threshold->beginChangeGesture();
            threshold->setValueNotifyingHost (value < 0.5f ? value + 0.25f : value - 0.25f);
            threshold->endChangeGesture();
        }
        runMessageLoopFor (300);

        juce::MemoryBlock session;
        if (c.savedBeforeReopening)
        {
            session = HostState::savedBy (*plugin);
            EXPECT_EQ (HostState (session).presetBookkeeping(), withMark (!c.hostChange)) << "the saved session";
        }

        std::vector<juce::uint32> marked;
        {
            HostWindow window (*plugin);
            ASSERT_NE (window.editor, nullptr);
            const auto reopened = settledPresetText (*window.editor);
            ASSERT_FALSE (reopened.empty());
            EXPECT_EQ (reopened != unmarked, c.hostChange) << "the strip shows the mark after the reopening";
            EXPECT_EQ (bookkeeping(), withMark (!c.hostChange)) << "the state saved after the reopening";

            // The mark as an edit with the editor open shows it: "*" before the same preset name.
            setParameter (*plugin, "06. Attack", "77");
            ASSERT_TRUE (waitFor ([&] { return bookkeeping().startsWith ("0 "); })) << bookkeeping();
            marked = settledPresetText (*window.editor, unmarked);
            EXPECT_FALSE (marked.empty()) << "the strip shows the mark";
            EXPECT_EQ (reopened == marked, c.hostChange) << "the mark after the reopening is the usual one";
        }

        if (c.savedBeforeReopening)
        {
            auto restored = prepared (48000.0, 512);
            ASSERT_NE (restored, nullptr);
            restored->setStateInformation (session.getData(), (int)session.getSize());
            runMessageLoopFor (300);
            HostWindow window (*restored);
            ASSERT_NE (window.editor, nullptr);
            EXPECT_EQ (settledPresetText (*window.editor), marked) << "the session reloaded into a fresh instance";
            EXPECT_EQ (HostState (*restored).presetBookkeeping(), withMark (false));
        }
    }
}

/** Writes a preset of the program at the bytes of a path: the factory's "Gentle bass" with another threshold. */
void writePresetWithThreshold (const juce::File& presetFolder, const std::string& path, const char* thresholdDb)
{
    auto document = juce::parseXML (presetFolder.getChildFile ("Bass/Gentle bass.zpx"));
    ASSERT_NE (document, nullptr);
    auto* threshold = document->getChildByAttribute ("id", "THRESHOLD_ID");
    ASSERT_NE (threshold, nullptr);
    threshold->setAttribute ("value", thresholdDb);
    ASSERT_TRUE (writeRaw (path, document->toString().toStdString())) << path;
}

/** The preset strip's previous arrow, and its drop-down. */
const juce::Point<int> previousPresetArrow{ 710 / 2 - 90, 26 };
const juce::Point<int> presetBox{ 710 / 2, 26 };

TEST_F (HostedPlugin, OpensItsEditorWithDisplayOverPresetNamesThatAreNotUtf8AndLoadsThem)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    auto plugin = prepared (48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    // Beside the factory presets that the first instance wrote: a Windows euro sign (0x80) in a preset's
    // name, and the overlong pair C0 80 in the name of a folder holding one. Written by their bytes.
    const auto presetFolder = factoryPresetFolder();
    const auto root = presetFolder.getFullPathName().toStdString();
    const std::string folder = root + "/\xc0\x80 overlong, from an old archive";
    ASSERT_EQ (::mkdir (folder.c_str(), 0755), 0);
    for (const auto& path : { root + "/\x80 5 deal, from an old archive.zpx", folder + "/Inside.zpx" })
        ASSERT_NO_FATAL_FAILURE (writePresetWithThreshold (presetFolder, path, "-27.0"));

    auto* thresholdParameter = findParameter (*plugin, "03. Threshold");
    ASSERT_NE (thresholdParameter, nullptr);
    const auto loadedValue = thresholdParameter->getValueForText ("-27");
    ASSERT_GT (std::abs (thresholdParameter->getValue() - loadedValue), 0.01f);

    HostWindow window (*plugin);
    ASSERT_NE (window.editor, nullptr);
    runMessageLoopFor (300);

    // The previous arrow from Default wraps to the last entry: the preset at the top of the folder, after
    // every folder's presets.
    RealPointer mouse;
    ASSERT_TRUE (mouse.isValid());
    mouse.click (previousPresetArrow);
    EXPECT_TRUE (waitFor ([&] { return std::abs (thresholdParameter->getValue() - loadedValue) < 1.0e-4f; }))
        << "the preset named by the byte 0x80 is loaded";
    HostState state (*plugin);
    ASSERT_NE (state.own, nullptr);
    EXPECT_EQ (state.own->getIntAttribute ("INDEX_OF_CHOOSEN_PRESET_ID"), 54 + 2) << "after the 53 factory presets";
}

TEST_F (HostedPlugin, ASessionWithDisplayShowsAndSavesItsLatin1PresetBesideALookAlike)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    const auto presetFolder = factoryPresetFolder();
    const auto root = presetFolder.getFullPathName().toStdString();
    const auto cafe = root + "/Caf\xe9.zpx";              // Latin-1, as an older system wrote it
    const auto lookAlike = root + "/Caf\xef\xbf\xbd.zpx"; // named with the replacement character itself
    const auto earlier = root + "/Aardvark.zpx";          // sorts before both
    RealPointer mouse;
    ASSERT_TRUE (mouse.isValid());

    // The session: Café, the one preset at the top of the folder, loaded with the previous arrow from Default.
    juce::MemoryBlock session;
    {
        auto plugin = prepared (48000.0, 512); // its first start writes the factory presets
        ASSERT_NE (plugin, nullptr);
        ASSERT_NO_FATAL_FAILURE (writePresetWithThreshold (presetFolder, cafe, "-27.0"));
        auto* threshold = findParameter (*plugin, "03. Threshold");
        const auto loadedValue = threshold->getValueForText ("-27");

        HostWindow window (*plugin);
        ASSERT_NE (window.editor, nullptr);
        runMessageLoopFor (300);
        mouse.click (previousPresetArrow);
        ASSERT_TRUE (waitFor ([&] { return std::abs (threshold->getValue() - loadedValue) < 1.0e-4f; }));
        session = HostState::savedBy (*plugin);
    }

    ASSERT_NO_FATAL_FAILURE (writePresetWithThreshold (presetFolder, lookAlike, "-13.0"));
    ASSERT_NO_FATAL_FAILURE (writePresetWithThreshold (presetFolder, earlier, "-5.0"));
    const auto lookAlikeText = readRaw (lookAlike), earlierText = readRaw (earlier);
    const auto names = namesIn (root);

    // The host reloads the session into a new instance and opens its editor.
    auto plugin = prepared (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->setStateInformation (session.getData(), (int)session.getSize());
    HostWindow window (*plugin);
    ASSERT_NE (window.editor, nullptr);
    runMessageLoopFor (300);
    HostState state (*plugin);
    ASSERT_NE (state.own, nullptr);
    EXPECT_EQ (state.own->getIntAttribute ("INDEX_OF_CHOOSEN_PRESET_ID"), 54 + 2)
        << "Café, after the 53 factory presets and Aardvark, before the look-alike";

    // Options > Save from the keyboard: Options is the menu's last item, Save the second of its submenu.
    setParameter (*plugin, "03. Threshold", "-41.5");
    mouse.click (presetBox);
    runMessageLoopFor (300);
    mouse.pressKeys ({ XK_Up, XK_Right, XK_Down, XK_Return });
    EXPECT_TRUE (waitFor ([&] { return readRaw (cafe).find ("value=\"-41.5\"") != std::string::npos; }))
        << "Save wrote Café";
    runMessageLoopFor (100);
    EXPECT_EQ (readRaw (lookAlike), lookAlikeText) << "and nothing else";
    EXPECT_EQ (readRaw (earlier), earlierText);
    EXPECT_EQ (namesIn (root), names);
}

TEST_F (HostedPlugin, ALinkToProcThatSortsFirstLeavesTheArrowsWithDisplayEveryPreset)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    auto plugin = prepared (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    const auto presetFolder = factoryPresetFolder();
    ASSERT_EQ (::symlink ("/proc", presetFolder.getChildFile ("a proc").getFullPathName().toRawUTF8()), 0);

    // Another program works in, and holds open, a folder with a preset of its own: another instance's
    // settings folder with its default preset. /proc leads there as to every running program's folders, but
    // whether the walk gets there before its bound depends on how many run: a link to the program's own
    // process folder makes sure it does.
    const auto elsewhere = home.getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (
        presetFolder.getChildFile ("Bass/Gentle stroke.zpx").copyFileTo (elsewhere.getChildFile ("default.zpx")));
    const ProgramAtWork program (elsewhere, elsewhere);
    ASSERT_TRUE (program.processFolder().createSymbolicLink (presetFolder.getChildFile ("a program"), false));

    HostWindow window (*plugin);
    ASSERT_NE (window.editor, nullptr);
    runMessageLoopFor (300);

    RealPointer mouse;
    ASSERT_TRUE (mouse.isValid());
    const auto bookkeeping = [&] { return HostState (*plugin).presetBookkeeping(); };
    for (const auto* expected : { "1 2 Gentle bass.zpx", "1 3 Gentle stroke.zpx" })
    {
        mouse.click (nextPresetArrow);
        EXPECT_TRUE (waitFor ([&] { return bookkeeping() == expected; })) << bookkeeping();
    }
    mouse.click (previousPresetArrow);
    mouse.click (previousPresetArrow);
    mouse.click (previousPresetArrow);
    EXPECT_TRUE (waitFor ([&] { return bookkeeping() == "1 54 Walec.zpx"; })) << "the last entry, past Default";
}

namespace
{
/** A connection of the host's own to the X server, for what a host does to windows behind the plug-in's
    back: covering them, sending them XEmbed messages, destroying them. */
class HostConnection
{
public:
    bool isValid() const { return display.isValid(); }
    Display* get() const { return display; }

    /** The window the plug-in's editor draws in: the one the hosting classes embedded below the host's
        own window and its XEmbed socket. */
    ::Window pluginWindowOf (juce::Component& hostWindow) const
    {
        auto* peer = hostWindow.getPeer();
        if (peer == nullptr)
            return 0;

        for (auto socket : childrenOf ((::Window) (juce::pointer_sized_uint)peer->getNativeHandle()))
            for (auto embedded : childrenOf (socket))
            {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes (display, embedded, &attributes) != 0 && attributes.c_class == InputOutput)
                    return embedded;
            }

        return 0;
    }

    ::Window parentOf (::Window window) const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree (children);
        return parent;
    }

    /** Queues an XEmbed message for the embedded window, as a host's socket sends it. */
    void sendXEmbed (::Window embedded, long message, long window = 0) const
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = embedded;
        event.xclient.message_type = XInternAtom (display, "_XEMBED", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = message;
        event.xclient.data.l[3] = window;
        XSendEvent (display, embedded, False, NoEventMask, &event);
        XSync (display, False);
    }

    /** The colour the screen shows at a point, whichever window it belongs to. */
    juce::uint32 screenColourAt (juce::Point<int> onScreen) const
    {
        XSync (display, False);
        auto* image =
            XGetImage (display, XDefaultRootWindow (display), onScreen.x, onScreen.y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        const auto colour = (juce::uint32)XGetPixel (image, 0, 0) & 0xFFFFFFu;
        XDestroyImage (image);
        return colour;
    }

    void destroy (::Window window) const
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }

    /** A window of the host's own over the given area of the screen, in a colour the plug-in never paints. */
    ::Window cover (juce::Rectangle<int> area, unsigned long colour) const
    {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = colour;
        const auto window = XCreateWindow (display, XDefaultRootWindow (display), area.getX(), area.getY(),
                                           (unsigned)area.getWidth(), (unsigned)area.getHeight(), 0, CopyFromParent,
                                           InputOutput, nullptr, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised (display, window);
        XSync (display, False);
        return window;
    }

private:
    std::vector<::Window> childrenOf (::Window window) const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<::Window> result;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return result;
        result.assign (children, children + count);
        if (children != nullptr)
            XFree (children);
        return result;
    }

    XConnection display;
};

/** The host's X error handler, installed before any plug-in window exists, as GTK installs one that ends the
    process on any error of any connection in it. This one records each error with its connection instead. */
class HostErrorHandler
{
public:
    HostErrorHandler() : previous (XSetErrorHandler (&record)) { errors().clear(); }
    ~HostErrorHandler() { XSetErrorHandler (previous); }

    HostErrorHandler (const HostErrorHandler&) = delete;
    HostErrorHandler& operator= (const HostErrorHandler&) = delete;

    /** The errors that reached the host from connections other than the given ones of the host's own. */
    static juce::StringArray fromConnectionsOtherThan (std::initializer_list<Display*> hostConnections)
    {
        juce::StringArray foreign;
        for (const auto& error : errors())
            if (std::find (hostConnections.begin(), hostConnections.end(), error.display) == hostConnections.end())
                foreign.add ("error " + juce::String (error.code) + " of request " + juce::String (error.request) +
                             " on 0x" + juce::String::toHexString ((juce::int64)error.resource));
        return foreign;
    }

private:
    struct Error
    {
        Display* display;
        int code, request;
        unsigned long resource;
    };

    static std::vector<Error>& errors()
    {
        static std::vector<Error> seen;
        return seen;
    }

    static int record (Display* display, XErrorEvent* event)
    {
        errors().push_back ({ display, event->error_code, event->request_code, event->resourceid });
        return 0;
    }

    XErrorHandler previous;
};
} // namespace

TEST_F (HostedPlugin, ItsEditorWithDisplayNeverHandsTheHostAnXErrorForAWindowThatIsGone)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    const HostErrorHandler hostHandler;
    const HostConnection host;
    ASSERT_TRUE (host.isValid());
    auto* hostFramework = juce::XWindowSystem::getInstance()->getDisplay();

    enum XEmbedMessage : long
    {
        embeddedNotify = 0,
        focusIn = 4,
        focusOut = 5
    };
    enum class Gone
    {
        socket,
        hostWindow
    };
    const struct
    {
        const char* name;
        Gone gone;
    } cases[] = {
        { "the socket the editor is embedded in", Gone::socket },
        { "the host's whole window", Gone::hostWindow },
    };

    // Editors of two instances opened, embedded, focused and unfocused by the host, and deleted, in turn: each
    // time the host's window goes away while the plug-in has the socket's messages still to read.
    std::unique_ptr<juce::AudioPluginInstance> plugins[] = { prepared (48000.0, 512), prepared (48000.0, 512) };
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
            for (auto& plugin : plugins)
            {
                SCOPED_TRACE (c.name);
                ASSERT_NE (plugin, nullptr);
                HostWindow window (*plugin);
                ASSERT_NE (window.editor, nullptr);
                ::Window embedded = 0;
                ASSERT_TRUE (waitFor ([&] { return (embedded = host.pluginWindowOf (*window.editor)) != 0; }));
                runMessageLoopFor (100);

                const auto socket = host.parentOf (embedded);
                host.sendXEmbed (embedded, embeddedNotify, (long)socket);
                host.sendXEmbed (embedded, focusIn);
                host.sendXEmbed (embedded, focusOut);
                host.destroy (c.gone == Gone::socket ? socket : host.parentOf (socket));
                runMessageLoopFor (200);
            }

    plugins[0].reset();
    plugins[1].reset();
    runMessageLoopFor (100);
    EXPECT_EQ (HostErrorHandler::fromConnectionsOtherThan ({ hostFramework, host.get() }).joinIntoString ("\n"),
               juce::String())
        << "X errors of the plug-in's own requests reached the host's handler";
}

TEST_F (HostedPlugin, EditorsWithDisplayKeepPaintingAndTakingClicksWhenAnotherInstanceIsDeleted)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    const HostConnection host;
    ASSERT_TRUE (host.isValid());
    RealPointer mouse;
    ASSERT_TRUE (mouse.isValid());

    // Ardour's close button hides the window of an editor and leaves it attached; deleting an instance deletes
    // its editor first, then the instance. All of a host's editors share its one run loop.
    const struct
    {
        const char* name;
        bool deletedOneShown, remainingOneReshown;
    } cases[] = {
        { "both editors shown", true, false },
        { "the deleted instance's editor closed before", false, false },
        { "the remaining editor closed and shown again afterwards", true, true },
    };

    const juce::Point<int> remainingAt{ 0, 450 }, deletedAt{ 760, 0 }, backgroundSpot{ 5, 200 }, onOffTile{ 32, 18 };
    const juce::uint32 background = 0x313436, coverColour = 0xFF00FF;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto deleted = prepared (48000.0, 512);
        auto remaining = prepared (48000.0, 512);
        ASSERT_NE (deleted, nullptr);
        ASSERT_NE (remaining, nullptr);

        auto deletedWindow = std::make_unique<HostWindow> (*deleted, deletedAt);
        HostWindow remainingWindow (*remaining, remainingAt);
        ASSERT_NE (deletedWindow->editor, nullptr);
        ASSERT_NE (remainingWindow.editor, nullptr);
        auto& editor = *remainingWindow.editor;
        const auto shows = [&] (juce::uint32 colour)
        { return host.screenColourAt (remainingAt + backgroundSpot) == colour; };
        ASSERT_TRUE (waitFor ([&] { return shows (background); }));

        if (!c.deletedOneShown)
        {
            deletedWindow->editor->setVisible (false);
            runMessageLoopFor (100);
        }

        deletedWindow.reset();
        deleted.reset();
        runMessageLoopFor (200);

        if (c.remainingOneReshown)
        {
            editor.setVisible (false);
            runMessageLoopFor (100);
            editor.setVisible (true);
        }

        // A window of the host covers part of the editor and goes away: the editor paints the area again.
        const auto cover = host.cover ({ remainingAt.x, remainingAt.y + 150, 200, 100 }, coverColour);
        ASSERT_TRUE (waitFor ([&] { return shows (coverColour); }));
        host.destroy (cover);
        EXPECT_TRUE (waitFor ([&] { return shows (background); }, 3000)) << "the uncovered area is painted again";

        // A real click on its on/off tile switches the processing off.
        auto* onOff = findParameter (*remaining, "14. On/Off");
        ASSERT_NE (onOff, nullptr);
        ASSERT_GT (onOff->getValue(), 0.5f);
        mouse.click (remainingAt + onOffTile);
        EXPECT_TRUE (waitFor ([&] { return onOff->getValue() < 0.5f; }, 3000)) << "the click reached the editor";
    }
}
