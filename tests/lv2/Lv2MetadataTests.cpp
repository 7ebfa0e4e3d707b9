// The built LV2 bundle as an LV2 host reads it through lilv: the plug-in class it is listed under, the
// side-chain ports a host routes a side-chain to, the parameters' control ports, the maintainer's mailbox
// and the preset it offers. Only the description is read: nothing here loads the library or makes a
// processor (Lv2HostTests runs the plug-in).

#include "LilvSupport.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
const std::string bundlePath{ ZAN_LV2_BUNDLE };
const std::string pluginUri{ ZAN_LV2_URI };
const std::string coreBundlePath{ ZAN_LV2_CORE_BUNDLE };
constexpr const char* rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
// Debian's LV2 headers predate the macro for this port property; the LV2 core vocabulary defines it.
constexpr const char* isSideChainProperty = LV2_CORE_PREFIX "isSideChain";

std::string text (const LilvNode* node)
{
    return node != nullptr ? lilv_node_as_string (node) : std::string();
}
} // namespace

class Lv2Description : public testing::Test
{
protected:
    /** One world for the suite: the LV2 core definitions (for the class hierarchy) and this bundle only,
        whatever else the machine has installed. */
    static void SetUpTestSuite()
    {
        world = lilv_world_new();
        for (const auto& path : { coreBundlePath, bundlePath })
        {
            Node bundle (lilv_new_file_uri (world, nullptr, (path + "/").c_str()));
            lilv_world_load_bundle (world, bundle.node);
        }
        lilv_world_load_specifications (world);
        lilv_world_load_plugin_classes (world);

        Node uri (lilv_new_uri (world, pluginUri.c_str()));
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.node);
    }

    static void TearDownTestSuite()
    {
        lilv_world_free (world);
        world = nullptr;
        plugin = nullptr;
    }

    void SetUp() override { ASSERT_NE (plugin, nullptr) << "no plug-in " << pluginUri << " in " << bundlePath; }

    static LilvWorld* world;
    static const LilvPlugin* plugin;
};

LilvWorld* Lv2Description::world = nullptr;
const LilvPlugin* Lv2Description::plugin = nullptr;

TEST_F (Lv2Description, IsListedAsACompressor)
{
    const auto* pluginClass = lilv_plugin_get_class (plugin);
    ASSERT_NE (pluginClass, nullptr);
    EXPECT_EQ (text (lilv_plugin_class_get_uri (pluginClass)), LV2_CORE__CompressorPlugin);
    EXPECT_EQ (text (lilv_plugin_class_get_parent_uri (pluginClass)), LV2_CORE__DynamicsPlugin)
        << "hosts that group by the parent class find it under dynamics";
}

TEST_F (Lv2Description, OnlyTheSideChainPortsAreMarkedSideChain)
{
    Node sideChain (lilv_new_uri (world, isSideChainProperty));
    Node optional (lilv_new_uri (world, LV2_CORE__connectionOptional));

    const struct
    {
        unsigned index;
        const char* symbol;
        bool isSideChain;
    } ports[] = {
        { 0, "audio_in_1", false }, { 1, "audio_in_2", false },  { 2, "audio_in_3", true },
        { 3, "audio_in_4", true },  { 4, "audio_out_1", false }, { 5, "audio_out_2", false },
    };

    for (const auto& expected : ports)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, expected.index);
        ASSERT_NE (port, nullptr) << expected.index;
        EXPECT_EQ (text (lilv_port_get_symbol (plugin, port)), expected.symbol);
        EXPECT_EQ (lilv_port_has_property (plugin, port, sideChain.node), expected.isSideChain) << expected.symbol;

        // The side-chain may stay unconnected, as before.
        if (expected.isSideChain)
        {
            EXPECT_TRUE (lilv_port_has_property (plugin, port, optional.node)) << expected.symbol;
        }
    }
}

TEST_F (Lv2Description, KeepsThePortsThatSessionsSavedBeforeTheControlPortsReferTo)
{
    // Hosts store a port's value under its symbol or its index: neither may move.
    const struct
    {
        unsigned index;
        const char* symbol;
    } ports[] = {
        { 6, "in" }, { 7, "out" }, { 8, "latency" }, { 9, "freeWheeling" }, { 10, "enabled" },
    };

    for (const auto& expected : ports)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, expected.index);
        ASSERT_NE (port, nullptr) << expected.index;
        EXPECT_EQ (text (lilv_port_get_symbol (plugin, port)), expected.symbol) << expected.index;
    }
}

TEST_F (Lv2Description, OffersEachParameterAsAnInputControlPortInItsOwnUnits)
{
    Node input (lilv_new_uri (world, LV2_CORE__InputPort));
    Node control (lilv_new_uri (world, LV2_CORE__ControlPort));
    Node toggled (lilv_new_uri (world, LV2_CORE__toggled));

    // After the eleven ports the plug-in had before, in the parameters' order, named as the host shows
    // them; ranges in the units the editor shows.
    const struct
    {
        const char* symbol;
        const char* name;
        float minimum, maximum;
        bool isSwitch;
    } parameters[] = {
        { "INPUT_ID", "01. Input", -24.0f, 24.0f, false },
        { "OUTPUT_ID", "02. Output", -24.0f, 24.0f, false },
        { "THRESHOLD_ID", "03. Threshold", -60.0f, 0.0f, false },
        { "RATIO_ID", "04. Ratio", 0.0f, 9.9f, false },
        { "KNEE_ID", "05. Knee", 0.0f, 1.92f, false },
        { "ATTACK_ID", "06. Attack", 0.0f, 250.0f, false },
        { "RELEASE_ID", "07. Release", 0.0f, 2500.0f, false },
        { "HOLD_ID", "08. Lock time", 0.0f, 50.0f, false },
        { "DIODE_ID", "09. Diode", -1.0f, -0.4f, false },
        { "FILTER_FREQ_ID", "10. SC filter freq.", 15.0f, 20000.0f, false },
        { "FEEDBACK_ID", "11. Feedback compression", 0.0f, 1.0f, true },
        { "DRYWET_ID", "12. Dry/Wet", 0.0f, 100.0f, false },
        { "MASTER_ID", "13. Master", -24.0f, 24.0f, false },
        { "ON_OFF_ID", "14. On/Off", 0.0f, 1.0f, true },
    };
    constexpr unsigned firstControlPort = 11;
    ASSERT_EQ (lilv_plugin_get_num_ports (plugin), firstControlPort + std::size (parameters));

    std::vector<float> minimum (lilv_plugin_get_num_ports (plugin)), maximum (minimum.size()),
        defaults (minimum.size());
    lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), defaults.data());

    for (unsigned i = 0; i < std::size (parameters); ++i)
    {
        const auto& expected = parameters[i];
        const auto index = firstControlPort + i;
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        ASSERT_NE (port, nullptr) << index;
        EXPECT_TRUE (lilv_port_is_a (plugin, port, input.node) && lilv_port_is_a (plugin, port, control.node))
            << expected.symbol;
        EXPECT_EQ (text (lilv_port_get_symbol (plugin, port)), expected.symbol) << index;
        Node name (lilv_port_get_name (plugin, port));
        EXPECT_EQ (text (name.node), expected.name) << expected.symbol;
        EXPECT_EQ (minimum[index], expected.minimum) << expected.symbol;
        EXPECT_EQ (maximum[index], expected.maximum) << expected.symbol;
        // The default is the value a new instance really starts with; Lv2HostTests compares the two.
        EXPECT_TRUE (std::isfinite (defaults[index]) && defaults[index] >= expected.minimum &&
                     defaults[index] <= expected.maximum)
            << expected.symbol << " default " << defaults[index];
        EXPECT_EQ (lilv_port_has_property (plugin, port, toggled.node), expected.isSwitch) << expected.symbol;
    }
}

TEST_F (Lv2Description, DeclaresNoParameterSecondTimeAsAPatchProperty)
{
    // A host lists writable properties beside the ports: each parameter would show twice, and the two
    // controls of one parameter would not follow each other.
    Node subject (lilv_new_uri (world, pluginUri.c_str()));

    for (const auto* predicate : { LV2_PATCH__writable, LV2_PATCH__readable })
    {
        Node property (lilv_new_uri (world, predicate));
        LilvNodes* found = lilv_world_find_nodes (world, subject.node, property.node, nullptr);
        EXPECT_EQ (lilv_nodes_size (found), 0u) << predicate;
        lilv_nodes_free (found);
    }
}

TEST_F (Lv2Description, MaintainerMailboxIsAMailtoUri)
{
    Node mailbox (lilv_plugin_get_author_email (plugin));
    ASSERT_NE (mailbox.node, nullptr);
    ASSERT_TRUE (lilv_node_is_uri (mailbox.node)) << text (mailbox.node);

    const auto address = text (mailbox.node);
    EXPECT_EQ (address.rfind ("mailto:", 0), 0u) << address << " (a relative reference resolves into the bundle)";
    EXPECT_NE (address.find ('@'), std::string::npos) << address;
}

TEST_F (Lv2Description, OffersOneNamedPreset)
{
    Node presetClass (lilv_new_uri (world, LV2_PRESETS__Preset));
    Node label (lilv_new_uri (world, rdfsLabel));

    LilvNodes* presets = lilv_plugin_get_related (plugin, presetClass.node);
    ASSERT_NE (presets, nullptr);
    std::vector<std::string> labels;
    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (world, preset);
        Node name (lilv_world_get (world, preset, label.node, nullptr));
        labels.push_back (text (name.node));
    }
    lilv_nodes_free (presets);

    EXPECT_EQ (labels, std::vector<std::string>{ "Default" });
}
