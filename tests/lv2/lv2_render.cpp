// Renders raw audio through an LV2 plug-in, offline, as a minimal host does: the host features the
// plug-in requires (URID map, options, bounded block length), an empty event sequence on every atom
// input, control inputs at their defaults unless named on the command line.
//
// Usage: zan_lv2_render URI SAMPLE_RATE IN_CHANNELS IN.raw OUT.raw [SYMBOL=VALUE ...]
// IN.raw holds interleaved 32-bit floats for the first IN_CHANNELS audio inputs (further inputs get
// silence); OUT.raw receives every audio output, interleaved. Prints each control output at the end.

#include "LilvSupport.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
// Every audio buffer holds this many samples, and the same value is announced below as the maximum
// and nominal block length, so no run ever asks for more frames than a buffer holds.
constexpr std::uint32_t blockSize = 512;

// Every error ends the process here with status 1, after one line on standard error.
[[noreturn]] void fail (const std::string& message)
{
    std::fprintf (stderr, "zan_lv2_render: %s\n", message.c_str());
    std::exit (1);
}

std::vector<float> readRaw (const char* path)
{
    // Opening at the end makes tellg report the file's size in bytes without a second seek.
    std::ifstream in (path, std::ios::binary | std::ios::ate);
    if (!in)
        fail (std::string ("cannot read ") + path);

    // Trailing bytes that do not fill a whole float are dropped: a 4098-byte file gives 1024
    // samples.
    std::vector<float> samples ((std::size_t)in.tellg() / sizeof (float));
    in.seekg (0);
    in.read (reinterpret_cast<char*> (samples.data()), (std::streamsize) (samples.size() * sizeof (float)));
    return samples;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 6)
        fail ("usage: zan_lv2_render URI SAMPLE_RATE IN_CHANNELS IN.raw OUT.raw [SYMBOL=VALUE ...]");

    const char* uri = argv[1];
    const double sampleRate = std::atof (argv[2]);
    // Zero channels makes the frame count below zero, so nothing is run and the output file is
    // empty.
    const auto inChannels = (std::size_t)std::atoi (argv[3]);
    const auto input = readRaw (argv[4]);
    std::map<std::string, float> controlValues;
    // Settings start after the five fixed arguments; a symbol given twice keeps its last value,
    // and a value strtof cannot parse becomes 0.
    for (int i = 6; i < argc; ++i)
    {
        const std::string setting (argv[i]);
        const auto equals = setting.find ('=');
        if (equals == std::string::npos)
            fail ("control settings are SYMBOL=VALUE: " + setting);
        controlValues[setting.substr (0, equals)] = std::strtof (setting.c_str() + equals + 1, nullptr);
    }

    LilvWorld* world = lilv_world_new();
    // Unlike the metadata tests, this loads every bundle lilv finds on LV2_PATH, so the plug-in
    // need not come from a given build folder.
    lilv_world_load_all (world);
    LilvNode* uriNode = lilv_new_uri (world, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    if (plugin == nullptr)
        fail (std::string ("no plug-in ") + uri + " on LV2_PATH");

    UridMap urids;
    // Both features pass the same UridMap as their handle, so a URID mapped by the plug-in unmaps
    // back to its URI.
    LV2_URID_Map map{ &urids, UridMap::mapCallback };
    LV2_URID_Unmap unmap{ &urids, UridMap::unmapCallback };
    // The option records point at these locals, which stay alive until main returns and so outlast
    // the instance.
    const auto sampleRateFloat = (float)sampleRate;
    const auto minBlock = (std::int32_t)1, maxBlock = (std::int32_t)blockSize, nominalBlock = (std::int32_t)blockSize;
    const LV2_URID floatType = urids.map (LV2_ATOM__Float), intType = urids.map (LV2_ATOM__Int);
    // The entry with key 0 and a null value ends the list for the plug-in.
    LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType,
          &sampleRateFloat },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t), intType,
          &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), intType,
          &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (std::int32_t), intType,
          &nominalBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    LV2_Feature mapFeature{ LV2_URID__map, &map };
    LV2_Feature unmapFeature{ LV2_URID__unmap, &unmap };
    LV2_Feature optionsFeature{ LV2_OPTIONS__options, options };
    // This feature carries no data; its presence promises that every block length lies between the
    // minimum and maximum given above.
    LV2_Feature boundedFeature{ LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    LilvInstance* instance = lilv_plugin_instantiate (plugin, sampleRate, features);
    if (instance == nullptr)
        fail ("instantiation failed");

    LilvNode* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
    LilvNode* controlClass = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
    LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);

    const std::uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
    // Ports that declare no default come back as NaN here, which the control branch below replaces
    // with 0.
    std::vector<float> minimum (numPorts), maximum (numPorts), defaults (numPorts);
    lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), defaults.data());

    // Both vectors are indexed by port number and never resized after connecting, so the addresses
    // handed to the plug-in stay valid; the reserve keeps the outer audio vectors from
    // reallocating while ports are connected.
    std::vector<float> controls (numPorts, 0.0f);
    std::vector<AtomBuffer> atoms (numPorts);
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<std::uint32_t> atomInputs, atomOutputs, controlOutputs;
    audioIn.reserve (numPorts);
    audioOut.reserve (numPorts);

    for (std::uint32_t index = 0; index < numPorts; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
        const bool isInput = lilv_port_is_a (plugin, port, inputClass);
        const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));

        // A port that is neither audio, control nor atom stops the run instead of being left
        // unconnected.
        if (lilv_port_is_a (plugin, port, audioClass))
        {
            auto& buffers = isInput ? audioIn : audioOut;
            buffers.emplace_back (blockSize, 0.0f);
            lilv_instance_connect_port (instance, index, buffers.back().data());
        }
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            const auto given = controlValues.find (symbol);
            // A value from the command line wins over the port's default; symbols that match no
            // port are ignored without a message.
            controls[index] =
                given != controlValues.end() ? given->second : (std::isnan (defaults[index]) ? 0.0f : defaults[index]);
            lilv_instance_connect_port (instance, index, &controls[index]);
            // Control outputs share the controls vector, so the plug-in writes its output values
            // there for the final printout.
            if (!isInput)
                controlOutputs.push_back (index);
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            lilv_instance_connect_port (instance, index, atoms[index].sequence());
            (isInput ? atomInputs : atomOutputs).push_back (index);
        }
        else
        {
            fail ("port " + symbol + " is of a kind this host does not know");
        }
    }

    // Fewer channels than inputs is allowed: the remaining inputs are fed silence.
    if (inChannels > audioIn.size())
        fail ("more input channels than audio inputs");

    const LV2_URID sequenceType = urids.map (LV2_ATOM__Sequence), chunkType = urids.map (LV2_ATOM__Chunk);
    // A partial last frame is dropped: 1025 floats over 2 channels give 512 frames.
    const std::size_t frames = inChannels > 0 ? input.size() / inChannels : 0;
    std::vector<float> output;
    output.reserve (frames * audioOut.size());

    lilv_instance_activate (instance);

    for (std::size_t start = 0; start < frames; start += blockSize)
    {
        // The last block may be short: 1000 frames run as 512 and then 488.
        const auto n = (std::uint32_t)std::min<std::size_t> (blockSize, frames - start);

        for (std::size_t ch = 0; ch < audioIn.size(); ++ch)
            for (std::uint32_t i = 0; i < n; ++i)
                audioIn[ch][i] = ch < inChannels ? input[(start + i) * inChannels + ch] : 0.0f;

        // Both kinds of atom buffer are prepared again before each run, so every input holds an
        // empty sequence and every output offers its whole space again.
        for (auto index : atomInputs)
            atoms[index].makeEmptyInput (sequenceType);
        for (auto index : atomOutputs)
            atoms[index].makeOutputSpace (chunkType);

        lilv_instance_run (instance, n);

        // Output is interleaved frame by frame, with the channels in port order.
        for (std::uint32_t i = 0; i < n; ++i)
            for (const auto& channel : audioOut)
                output.push_back (channel[i]);
    }

    lilv_instance_deactivate (instance);

    std::ofstream out (argv[5], std::ios::binary);
    out.write (reinterpret_cast<const char*> (output.data()), (std::streamsize) (output.size() * sizeof (float)));
    // The stream's state reports a failure to open as well as a failure to write.
    if (!out)
        fail (std::string ("cannot write ") + argv[5]);

    // The values printed are those left by the last run.
    for (auto index : controlOutputs)
        std::printf ("%s %g\n",
                     lilv_node_as_string (lilv_port_get_symbol (plugin, lilv_plugin_get_port_by_index (plugin, index))),
                     (double)controls[index]);

    // The instance is freed before the world it was made from; the symbol nodes used above come
    // from lilv_port_get_symbol, which returns nodes the plug-in owns, so they are not freed here.
    lilv_instance_free (instance);
    for (auto* node : { uriNode, audioClass, controlClass, atomClass, inputClass })
        lilv_node_free (node);
    lilv_world_free (world);
    return 0;
}
