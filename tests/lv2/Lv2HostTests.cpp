// The built LV2 run through lilv the way LV2 hosts run it: its parameters' control ports read between
// blocks, the value a new instance starts with, a saved state restored beside the host's port values in
// the orders that hosts use, and, under a virtual X server (the *WithDisplay* tests), its window telling
// the host of the plug-in's own changes through the host's port writes and touch.
// The plug-in's values are read from its own saved state, as a host would save it.

#include "LilvSupport.h"
#include "support/FreshHome.h"
#include "support/RealPointer.h"
#include "support/XConnection.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
const std::string bundlePath{ ZAN_LV2_BUNDLE };
const std::string pluginUri{ ZAN_LV2_URI };
const std::string coreBundlePath{ ZAN_LV2_CORE_BUNDLE };
/** A state that a host saved with the build before the parameters had control ports: threshold, ratio and
    diode away from their defaults, port values only for the ports of that build. */
const std::string stateBeforeControlPorts{ ZAN_LV2_STATE_BEFORE_CONTROL_PORTS };
/** A user default preset: a 4:1 ratio 30 dB below full scale, fast ballistics. */
const std::string compressingPreset{ ZAN_LV2_COMPRESSING_PRESET };

constexpr double sampleRate = 48000.0;
constexpr std::uint32_t blockSize = 512;
constexpr const char* thresholdSymbol = "THRESHOLD_ID";

/** The fourteen parameters; each port's symbol is its parameter's ID. */
const std::array<const char*, 14> parameterSymbols{
    "INPUT_ID", "OUTPUT_ID", "THRESHOLD_ID",   "RATIO_ID",    "KNEE_ID",   "ATTACK_ID", "RELEASE_ID",
    "HOLD_ID",  "DIODE_ID",  "FILTER_FREQ_ID", "FEEDBACK_ID", "DRYWET_ID", "MASTER_ID", "ON_OFF_ID",
};

/** Parameter ID to plain value. */
using Values = std::map<std::string, float>;

/** A host's world: the LV2 core definitions and this bundle only, and the host features the plug-in
    needs. */
class Lv2World
{
public:
    Lv2World() : world (lilv_world_new())
    {
        for (const auto& path : { coreBundlePath, bundlePath })
        {
            Node bundle (lilv_new_file_uri (world, nullptr, (path + "/").c_str()));
            lilv_world_load_bundle (world, bundle.node);
        }

        Node uri (lilv_new_uri (world, pluginUri.c_str()));
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.node);
    }

    ~Lv2World() { lilv_world_free (world); }

    Lv2World (const Lv2World&) = delete;
    Lv2World& operator= (const Lv2World&) = delete;

    LV2_URID map (const char* uri) { return urids.map (uri); }

    LilvWorld* world;
    const LilvPlugin* plugin = nullptr;
    UridMap urids;
    LV2_URID_Map mapFeatureData{ &urids, UridMap::mapCallback };
    LV2_URID_Unmap unmapFeatureData{ &urids, UridMap::unmapCallback };

private:
    const float sampleRateOption = (float)sampleRate;
    const std::int32_t maxBlock = (std::int32_t)blockSize, minBlock = 1;
    const LV2_Options_Option options[5]{
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), map (LV2_ATOM__Int),
          &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t), map (LV2_ATOM__Int),
          &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__nominalBlockLength), sizeof (std::int32_t), map (LV2_ATOM__Int),
          &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, map ("http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof (float),
          map (LV2_ATOM__Float), &sampleRateOption },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature{ LV2_URID__map, &mapFeatureData };
    const LV2_Feature unmapFeature{ LV2_URID__unmap, &unmapFeatureData };
    const LV2_Feature optionsFeature{ LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature boundedFeature{ LV2_BUF_SIZE__boundedBlockLength, nullptr };

public:
    const LV2_Feature* const features[5]{ &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
};

/** One instance of the plug-in, every port connected, run block by block with a steady 1 kHz sine on the
    main inputs (the side-chain silent), as a host runs it. */
class Lv2Instance
{
public:
    explicit Lv2Instance (Lv2World& w) : world (w)
    {
        instance = lilv_plugin_instantiate (world.plugin, sampleRate, world.features);
        if (instance == nullptr)
            return;

        const auto numPorts = lilv_plugin_get_num_ports (world.plugin);
        defaults.resize (numPorts);
        std::vector<float> minimum (numPorts), maximum (numPorts);
        lilv_plugin_get_port_ranges_float (world.plugin, minimum.data(), maximum.data(), defaults.data());
        controls.resize (numPorts, 0.0f);
        atoms.resize (numPorts);

        Node audioClass (lilv_new_uri (world.world, LILV_URI_AUDIO_PORT));
        Node controlClass (lilv_new_uri (world.world, LILV_URI_CONTROL_PORT));
        Node inputClass (lilv_new_uri (world.world, LILV_URI_INPUT_PORT));
        audio.reserve (numPorts);

        for (std::uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (world.plugin, index);
            const bool isInput = lilv_port_is_a (world.plugin, port, inputClass.node);
            symbols[lilv_node_as_string (lilv_port_get_symbol (world.plugin, port))] = index;

            if (lilv_port_is_a (world.plugin, port, audioClass.node))
            {
                audio.emplace_back (blockSize, 0.0f);
                (isInput ? audioInputs : audioOutputs).push_back (audio.size() - 1);
                lilv_instance_connect_port (instance, index, audio.back().data());
            }
            else if (lilv_port_is_a (world.plugin, port, controlClass.node))
            {
                // A host starts every control port at its default.
                controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
                lilv_instance_connect_port (instance, index, &controls[index]);
            }
            else
            {
                lilv_instance_connect_port (instance, index, atoms[index].sequence());
                (isInput ? atomInputs : atomOutputs).push_back (index);
            }
        }

        lilv_instance_activate (instance);
    }

    ~Lv2Instance()
    {
        if (instance == nullptr)
            return;

        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    Lv2Instance (const Lv2Instance&) = delete;
    Lv2Instance& operator= (const Lv2Instance&) = delete;

    bool isValid() const { return instance != nullptr; }

    std::uint32_t portIndex (const std::string& symbol) const
    {
        const auto found = symbols.find (symbol);
        if (found == symbols.end())
            throw std::runtime_error ("the plug-in has no port " + symbol);
        return found->second;
    }

    /** The host moves a port, as from its own control or its automation. */
    void setPort (const std::string& symbol, float value) { setPort (portIndex (symbol), value); }
    void setPort (std::uint32_t index, float value) { controls.at (index) = value; }
    float port (const std::string& symbol) const { return controls.at (portIndex (symbol)); }
    float portDefault (const std::string& symbol) const { return defaults.at (portIndex (symbol)); }

    /** Runs one block of a sine of the given peak and returns the first output's RMS level in dB. */
    float runBlock (float amplitude = 0.5f)
    {
        for (std::uint32_t i = 0; i < blockSize; ++i, ++sampleCount)
        {
            const auto value = amplitude * (float)std::sin (juce::MathConstants<double>::twoPi * 1000.0 *
                                                            (double)sampleCount / sampleRate);
            // Inputs 1 and 2 are the main bus, 3 and 4 the side-chain.
            for (std::size_t input = 0; input < audioInputs.size(); ++input)
                audio[audioInputs[input]][i] = input < 2 ? value : 0.0f;
        }

        for (auto index : atomInputs)
            atoms[index].makeEmptyInput (world.map (LV2_ATOM__Sequence));
        for (auto index : atomOutputs)
            atoms[index].makeOutputSpace (world.map (LV2_ATOM__Chunk));

        lilv_instance_run (instance, blockSize);

        double sum = 0.0;
        for (const auto sample : audio[audioOutputs.front()])
            sum += (double)sample * (double)sample;
        return 10.0f * (float)std::log10 (std::max (sum / blockSize, 1.0e-20));
    }

    /** The parameters as the plug-in's own state holds them. */
    Values values()
    {
        const auto* stateInterface =
            static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        if (stateInterface == nullptr)
            return {};

        Capture capture{ world.map ((pluginUri + ":StateString").c_str()), {} };
        stateInterface->save (lilv_instance_get_handle (instance), Capture::store, &capture,
                              LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, world.features);

        juce::MemoryBlock block;
        block.fromBase64Encoding (capture.text);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
        Values result;
        if (xml != nullptr)
            for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
                result[child->getStringAttribute ("id").toStdString()] = (float)child->getDoubleAttribute ("value");
        return result;
    }

    /** A host's snapshot of the instance: its state and its input control ports. */
    LilvState* save()
    {
        return lilv_state_new_from_instance (world.plugin, instance, &world.mapFeatureData, nullptr, nullptr, nullptr,
                                             nullptr, portValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                             world.features);
    }

    /** The orders in which hosts restore a snapshot: lilv (and with it jalv) hands the plug-in its state and
        then sets the ports; Ardour sets the ports from its session first. */
    enum class Order
    {
        stateThenPorts,
        portsThenState
    };

    void restore (const LilvState* state, Order order)
    {
        if (order == Order::portsThenState)
        {
            lilv_state_emit_port_values (state, setPortValue, this);
            lilv_state_restore (state, instance, nullptr, nullptr, 0, world.features);
        }
        else
        {
            lilv_state_restore (state, instance, setPortValue, this, 0, world.features);
        }
    }

    LilvInstance* handle() const { return instance; }

private:
    struct Capture
    {
        LV2_URID key;
        juce::String text;

        static LV2_State_Status store (LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                                       std::uint32_t, std::uint32_t)
        {
            auto& capture = *static_cast<Capture*> (handle);
            if (key == capture.key)
                capture.text = juce::String::fromUTF8 (static_cast<const char*> (value), (int)size)
                                   .trimCharactersAtEnd (juce::String::charToString (0));
            return LV2_STATE_SUCCESS;
        }
    };

    static const void* portValue (const char* symbol, void* self, std::uint32_t* size, std::uint32_t* type)
    {
        auto& instance = *static_cast<Lv2Instance*> (self);
        const auto index = instance.portIndex (symbol);
        *size = sizeof (float);
        *type = instance.world.map (LV2_ATOM__Float);
        return &instance.controls.at (index);
    }

    static void setPortValue (const char* symbol, void* self, const void* value, std::uint32_t size, std::uint32_t)
    {
        auto& instance = *static_cast<Lv2Instance*> (self);
        if (size == sizeof (float))
            instance.controls.at (instance.portIndex (symbol)) = *static_cast<const float*> (value);
    }

    Lv2World& world;
    LilvInstance* instance = nullptr;
    std::map<std::string, std::uint32_t> symbols;
    std::vector<float> controls, defaults;
    std::vector<AtomBuffer> atoms;
    std::vector<std::vector<float>> audio;
    std::vector<std::size_t> audioInputs, audioOutputs;
    std::vector<std::uint32_t> atomInputs, atomOutputs;
    std::uint64_t sampleCount = 0;
};

struct StateDeleter
{
    void operator() (LilvState* state) const { lilv_state_free (state); }
};
using State = std::unique_ptr<LilvState, StateDeleter>;

/** The values of the fourteen parameters only. */
Values parametersOf (const Values& values)
{
    Values result;
    for (const auto* symbol : parameterSymbols)
        if (const auto found = values.find (symbol); found != values.end())
            result.insert (*found);
    return result;
}

float averageOf (const std::vector<float>& levels, std::size_t from, std::size_t count)
{
    float sum = 0.0f;
    for (auto i = from; i < from + count; ++i)
        sum += levels[i];
    return sum / (float)count;
}
} // namespace

/** Each test in a fresh HOME: the plug-in writes its presets and reads a user's default preset there. */
class Lv2Host : public FreshHome
{
protected:
    void SetUp() override
    {
        FreshHome::SetUp();
        world = std::make_unique<Lv2World>();
        ASSERT_NE (world->plugin, nullptr) << "no plug-in " << pluginUri << " in " << bundlePath;
    }

    void TearDown() override
    {
        world.reset();
        FreshHome::TearDown();
    }

    /** A state that a host saved before the parameters had control ports. */
    State loadStateBeforeControlPorts()
    {
        return State (
            lilv_state_new_from_file (world->world, &world->mapFeatureData, nullptr, stateBeforeControlPorts.c_str()));
    }

    std::unique_ptr<Lv2World> world;
};

TEST_F (Lv2Host, ANewInstanceStartsAtItsPortsDefaults)
{
    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    plugin.runBlock();

    const auto values = parametersOf (plugin.values());
    ASSERT_EQ (values.size(), parameterSymbols.size());
    for (const auto& [symbol, value] : values)
        EXPECT_EQ (value, plugin.portDefault (symbol)) << symbol << ": a host shows and automates from the default";
}

TEST_F (Lv2Host, FollowsItsPortsBetweenBlocks)
{
    // Each step moves ports and holds them for a while; the level it ends on is the level of an instance
    // that had those values from its first block.
    const struct Step
    {
        std::vector<std::pair<const char*, float>> ports;
        float minimumDropDb; // below the level before the step
    } steps[] = {
        { { { thresholdSymbol, -30.0f } }, 12.0f },
        { { { "ON_OFF_ID", 0.0f } }, -12.0f },
        { { { "ON_OFF_ID", 1.0f }, { "MASTER_ID", -6.0f } }, 12.0f },
    };
    constexpr std::size_t blocksPerStep = 40, settledBlocks = 10;

    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    std::vector<float> levels;
    for (std::size_t block = 0; block < blocksPerStep; ++block)
        levels.push_back (plugin.runBlock());

    std::vector<std::pair<const char*, float>> held;
    for (const auto& step : steps)
    {
        const auto before = averageOf (levels, levels.size() - settledBlocks, settledBlocks);
        for (const auto& [symbol, value] : step.ports)
        {
            plugin.setPort (symbol, value);
            held.emplace_back (symbol, value);
        }
        for (std::size_t block = 0; block < blocksPerStep; ++block)
            levels.push_back (plugin.runBlock());
        const auto after = averageOf (levels, levels.size() - settledBlocks, settledBlocks);

        Lv2Instance reference (*world);
        ASSERT_TRUE (reference.isValid());
        for (const auto& [symbol, value] : held)
            reference.setPort (symbol, value);
        std::vector<float> referenceLevels;
        for (std::size_t block = 0; block < blocksPerStep; ++block)
            referenceLevels.push_back (reference.runBlock());

        EXPECT_NEAR (after, averageOf (referenceLevels, blocksPerStep - settledBlocks, settledBlocks), 0.05f)
            << "after moving " << step.ports.front().first;
        if (step.minimumDropDb > 0.0f)
            EXPECT_LT (after, before - step.minimumDropDb) << step.ports.front().first;
        else
            EXPECT_GT (after, before - step.minimumDropDb) << step.ports.front().first;
    }
}

TEST_F (Lv2Host, RestoresASavedStateBesideItsPortValuesInEitherOrder)
{
    Lv2Instance original (*world);
    ASSERT_TRUE (original.isValid());
    const std::pair<const char*, float> moved[] = {
        { thresholdSymbol, -31.5f }, { "RATIO_ID", 7.0f },   { "DIODE_ID", -0.9f },
        { "FEEDBACK_ID", 1.0f },     { "DRYWET_ID", 80.0f },
    };
    for (const auto& [symbol, value] : moved)
        original.setPort (symbol, value);
    original.runBlock();
    const auto saved = parametersOf (original.values());
    const State state (original.save());
    ASSERT_NE (state, nullptr);

    for (const auto order : { Lv2Instance::Order::stateThenPorts, Lv2Instance::Order::portsThenState })
    {
        Lv2Instance restored (*world);
        ASSERT_TRUE (restored.isValid());
        restored.runBlock();
        restored.restore (state.get(), order);
        for (int block = 0; block < 3; ++block)
            restored.runBlock();

        EXPECT_EQ (parametersOf (restored.values()), saved) << "order " << (int)order;
    }
}

TEST_F (Lv2Host, AStateSavedBeforeTheControlPortsLoadsWithItsValues)
{
    const auto state = loadStateBeforeControlPorts();
    ASSERT_NE (state, nullptr);

    // What the state holds, read by an instance that is given nothing but the state.
    Values saved;
    {
        Lv2Instance reader (*world);
        ASSERT_TRUE (reader.isValid());
        lilv_state_restore (state.get(), reader.handle(), nullptr, nullptr, 0, nullptr);
        saved = parametersOf (reader.values());
    }
    ASSERT_EQ (saved.size(), parameterSymbols.size());
    ASSERT_NE (saved.at (thresholdSymbol), -6.0f) << "the state's threshold is not the default";

    // Hosts hold no values for the ports the state predates: they stay at their defaults, and they must
    // not overwrite what the state restored, before or after the first block.
    for (const bool runFirst : { false, true })
    {
        for (const auto order : { Lv2Instance::Order::stateThenPorts, Lv2Instance::Order::portsThenState })
        {
            Lv2Instance plugin (*world);
            ASSERT_TRUE (plugin.isValid());
            if (runFirst)
                plugin.runBlock();
            plugin.restore (state.get(), order);
            for (int block = 0; block < 3; ++block)
                plugin.runBlock();

            EXPECT_EQ (parametersOf (plugin.values()), saved) << "first block before: " << runFirst;
            EXPECT_EQ (plugin.port (thresholdSymbol), plugin.portDefault (thresholdSymbol));
        }
    }
}

TEST_F (Lv2Host, APortTheHostDoesNotMoveLeavesAStateRestoredLaterAlone)
{
    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    plugin.setPort (thresholdSymbol, -20.0f);
    plugin.runBlock();

    // A state restored without port values, as a host loads a plug-in's own preset.
    const auto state = loadStateBeforeControlPorts();
    ASSERT_NE (state, nullptr);
    lilv_state_restore (state.get(), plugin.handle(), nullptr, nullptr, 0, nullptr);
    const auto restored = parametersOf (plugin.values());
    for (int block = 0; block < 3; ++block)
        plugin.runBlock();
    EXPECT_EQ (parametersOf (plugin.values()), restored);
    EXPECT_NE (plugin.values().at (thresholdSymbol), -20.0f);

    // Moved again by the host, the port is applied.
    plugin.setPort (thresholdSymbol, -12.0f);
    plugin.runBlock();
    EXPECT_EQ (plugin.values().at (thresholdSymbol), -12.0f);
}

TEST_F (Lv2Host, ANewInstanceStartsFromTheUsersDefaultPresetUntilTheHostMovesAPort)
{
    // The first start in a HOME writes the factory presets, which takes any user default preset away.
    {
        Lv2Instance first (*world);
        ASSERT_TRUE (first.isValid());
    }
    const auto userDefault = appData().getChildFile ("Application Support/Zandrel/zanOrvo_Yub/default.zpx");
    ASSERT_TRUE (userDefault.getParentDirectory().createDirectory());
    ASSERT_TRUE (juce::File (compressingPreset).copyFileTo (userDefault));

    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    plugin.runBlock();
    EXPECT_EQ (plugin.values().at (thresholdSymbol), -30.0f) << "the ports at their defaults do not undo the preset";
    EXPECT_EQ (plugin.values().at ("ATTACK_ID"), 1.0f);

    plugin.setPort (thresholdSymbol, -10.0f);
    plugin.runBlock();
    EXPECT_EQ (plugin.values().at (thresholdSymbol), -10.0f);
    EXPECT_EQ (plugin.values().at ("ATTACK_ID"), 1.0f);
}

//==============================================================================
namespace
{
/** The plug-in's window as a host opens it: embedded in a window of the host's, with access to the
    instance, the host's port write and touch recorded, and the host's idle calls. */
class Lv2Window
{
public:
    /** What the UI told the host: a port write, or a touch begun or ended. */
    struct Event
    {
        enum Kind
        {
            write,
            touchBegin,
            touchEnd
        } kind;
        std::uint32_t port;
        float value;
    };

    Lv2Window (Lv2World& w, Lv2Instance& instance) : world (w)
    {
        if (!display.isValid())
            return;

        parent = XCreateSimpleWindow (display, DefaultRootWindow (display.get()), 0, 0, 710, 421, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);

        LilvUIs* uis = lilv_plugin_get_uis (world.plugin);
        const LilvUI* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
        char* binaryPath = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
        char* uiBundlePath = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
        const std::string uiUri = lilv_node_as_uri (lilv_ui_get_uri (ui));
        library = dlopen (binaryPath, RTLD_NOW);

        using DescriptorFunction = const LV2UI_Descriptor* (*)(std::uint32_t);
        if (auto* function = library != nullptr ? (DescriptorFunction)dlsym (library, "lv2ui_descriptor") : nullptr)
            for (std::uint32_t index = 0; (descriptor = function (index)) != nullptr; ++index)
                if (uiUri == descriptor->URI)
                    break;

        if (descriptor != nullptr)
        {
            const LV2_Feature parentFeature{ LV2_UI__parent, (void*)parent };
            const LV2_Feature instanceFeature{ LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance.handle()) };
            const LV2_Feature idleFeature{ LV2_UI__idleInterface, nullptr };
            const LV2_Feature touchFeature{ LV2_UI__touch, &touch };
            const LV2_Feature* features[] = { world.features[0], &parentFeature, &instanceFeature,
                                              &idleFeature,      &touchFeature,  nullptr };
            LV2UI_Widget widget = nullptr;
            ui_ = descriptor->instantiate (descriptor, pluginUri.c_str(), uiBundlePath, writeFunction, this, &widget,
                                           features);
            idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
        }

        lilv_free (binaryPath);
        lilv_free (uiBundlePath);
        lilv_uis_free (uis);
    }

    ~Lv2Window()
    {
        if (ui_ != nullptr)
            descriptor->cleanup (ui_);
        if (library != nullptr)
            dlclose (library);
        if (display.isValid())
            XDestroyWindow (display, parent);
    }

    Lv2Window (const Lv2Window&) = delete;
    Lv2Window& operator= (const Lv2Window&) = delete;

    bool isOpen() const { return ui_ != nullptr && idle != nullptr; }

    /** The host's idle calls for a while; between them, `between` runs (the host's audio). */
    template <typename Between> void idleFor (int milliseconds, Between&& between)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
        {
            idle->idle (ui_);
            between();
            juce::Thread::sleep (5);
        }
    }

    std::vector<Event> events;

private:
    static void writeFunction (LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                               std::uint32_t protocol, const void* buffer)
    {
        if (size == sizeof (float) && protocol == 0)
            static_cast<Lv2Window*> (controller)
                ->events.push_back ({ Event::write, port, *static_cast<const float*> (buffer) });
    }

    static void touchFunction (LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed)
    {
        static_cast<Lv2Window*> (handle)->events.push_back (
            { grabbed ? Event::touchBegin : Event::touchEnd, port, 0.0f });
    }

    Lv2World& world;
    XConnection display;
    Window parent = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle ui_ = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    LV2UI_Touch touch{ this, touchFunction };
};

bool hasDisplay()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

/** Drags the threshold knob upwards with the X server's own pointer, two pixels a step; the host idles, and
    runs `between`, after each step. */
template <typename Between> void dragThresholdKnob (Lv2Window& window, int steps, Between&& between)
{
    // The knob's centre in a window at its design size.
    const juce::Point<int> knob{ 170 + 35, 80 + 35 };
    RealPointer pointer;
    ASSERT_TRUE (pointer.isValid());
    pointer.moveTo (knob);
    window.idleFor (100, between);
    pointer.press();
    for (int step = 1; step <= steps; ++step)
    {
        pointer.moveTo (knob.translated (0, -2 * step));
        window.idleFor (40, between);
    }
    pointer.release();
    window.idleFor (300, between);
}

/** The writes among the events, by port. */
std::map<std::uint32_t, std::vector<float>> writesOf (const std::vector<Lv2Window::Event>& events)
{
    std::map<std::uint32_t, std::vector<float>> result;
    for (const auto& event : events)
        if (event.kind == Lv2Window::Event::write)
            result[event.port].push_back (event.value);
    return result;
}
} // namespace

/** The tests of the plug-in's window: an instance in a fresh HOME, whose window a test opens once the instance
    holds what it needs. They need an X server; ctest runs them under a virtual one. */
class Lv2HostWithDisplay : public Lv2Host
{
protected:
    void SetUp() override
    {
        Lv2Host::SetUp();
        if (!hasDisplay())
            GTEST_SKIP() << "needs a display; ctest runs it under Xvfb";

        plugin = std::make_unique<Lv2Instance> (*world);
        ASSERT_TRUE (plugin->isValid());
    }

    void TearDown() override
    {
        window.reset();
        plugin.reset();
        Lv2Host::TearDown();
    }

    /** Runs a block, opens the window and gives the host's idle calls, and blocks, time to settle. */
    void openWindow()
    {
        plugin->runBlock();
        window = std::make_unique<Lv2Window> (*world, *plugin);
        ASSERT_TRUE (window->isOpen());
        window->idleFor (200, run);
    }

    std::unique_ptr<Lv2Instance> plugin;
    std::unique_ptr<Lv2Window> window;
    const std::function<void()> run = [this] { plugin->runBlock(); };
};

TEST_F (Lv2HostWithDisplay, AKnobDraggedInItsWindowReachesTheHostInsideOneTouch)
{
    openWindow();
    EXPECT_TRUE (window->events.empty()) << "the host already shows every value the plug-in holds";

    // The host passes each write into the port before the next block, as hosts do.
    std::size_t applied = 0;
    const auto hostCycle = [&]
    {
        for (; applied < window->events.size(); ++applied)
            if (const auto& event = window->events[applied]; event.kind == Lv2Window::Event::write)
                plugin->setPort (event.port, event.value);
        plugin->runBlock();
    };
    dragThresholdKnob (*window, 12, hostCycle);

    const auto& events = window->events;
    const auto port = plugin->portIndex (thresholdSymbol);
    ASSERT_GE (events.size(), 3u);
    EXPECT_EQ (events.front().kind, Lv2Window::Event::touchBegin);
    EXPECT_EQ (events.back().kind, Lv2Window::Event::touchEnd);
    int touches = 0;
    for (const auto& event : events)
    {
        EXPECT_EQ (event.port, port) << "only the knob's own parameter";
        touches += event.kind == Lv2Window::Event::write ? 0 : 1;
    }
    EXPECT_EQ (touches, 2) << "one gesture, one touch";

    const auto writes = writesOf (events)[port];
    ASSERT_GE (writes.size(), 2u) << "the drag's values, not only its last";
    EXPECT_GT (writes.back(), -6.0f + 1.0f);
    EXPECT_EQ (plugin->port (thresholdSymbol), writes.back());
    EXPECT_EQ (plugin->values().at (thresholdSymbol), writes.back()) << "the plug-in keeps the value it wrote";
}

TEST_F (Lv2HostWithDisplay, WritesThatTheHostPassesBackLateDoNotPullAKnobBack)
{
    openWindow();

    // A host that passes the writes on only after the gesture, one per block.
    dragThresholdKnob (*window, 10, [] {});

    const auto writes = writesOf (window->events)[plugin->portIndex (thresholdSymbol)];
    ASSERT_GE (writes.size(), 3u);
    const auto final = plugin->values().at (thresholdSymbol);
    EXPECT_EQ (final, writes.back());
    for (const auto value : writes)
    {
        plugin->setPort (thresholdSymbol, value);
        plugin->runBlock();
        EXPECT_EQ (plugin->values().at (thresholdSymbol), final) << "after the echo of " << value;
    }
}

TEST_F (Lv2HostWithDisplay, AHostThatDropsTheWindowsWritesAndPlaysItsOwnValuesIsFollowed)
{
    // As Ardour does while a lane plays its automation: the writes from the window are dropped, the port
    // follows the lane.
    openWindow();
    dragThresholdKnob (*window, 6, run);
    const auto eventsOfTheDrag = window->events.size();
    ASSERT_GE (eventsOfTheDrag, 3u);

    // The lane passes a value that the window wrote too: the host's, since the host dropped the write.
    const auto dropped = writesOf (window->events)[plugin->portIndex (thresholdSymbol)];
    ASSERT_FALSE (dropped.empty());
    for (const auto laneValue : { -20.0f, -21.0f, dropped.front(), -22.0f })
    {
        plugin->setPort (thresholdSymbol, laneValue);
        window->idleFor (100, run);
        EXPECT_EQ (plugin->values().at (thresholdSymbol), laneValue);
    }
    EXPECT_EQ (window->events.size(), eventsOfTheDrag) << "the lane's values are the host's own";
}

TEST_F (Lv2HostWithDisplay, OpeningItsWindowTellsTheHostTheValuesItDoesNotShow)
{
    // A session from before the control ports: the host's ports are at their defaults, the plug-in holds
    // the state's values.
    const auto state = loadStateBeforeControlPorts();
    ASSERT_NE (state, nullptr);
    plugin->restore (state.get(), Lv2Instance::Order::stateThenPorts);
    openWindow();

    std::map<std::uint32_t, std::vector<float>> expected;
    for (const auto& [symbol, value] : parametersOf (plugin->values()))
        if (value != plugin->portDefault (symbol))
            expected[plugin->portIndex (symbol)].push_back (value);
    ASSERT_GE (expected.size(), 3u);
    EXPECT_EQ (writesOf (window->events), expected);
    EXPECT_EQ (window->events.size(), expected.size()) << "no touch: nobody is moving a control";
}

TEST_F (Lv2HostWithDisplay, WhatTheHostSetsIsNotWrittenBackByItsWindow)
{
    openWindow();

    // The host's automation moves the threshold and the switch while the window is open.
    int block = 0;
    window->idleFor (600,
                     [&]
                     {
                         plugin->setPort (thresholdSymbol, -40.0f + 0.37f * (float)(block % 50));
                         plugin->setPort ("ON_OFF_ID", (block / 20) % 2 == 0 ? 1.0f : 0.0f);
                         plugin->runBlock();
                         ++block;
                     });

    EXPECT_TRUE (window->events.empty());
    // The parameter holds the port's value on its 0.01 dB steps.
    EXPECT_NEAR (plugin->values().at (thresholdSymbol), plugin->port (thresholdSymbol), 0.005f);
}
