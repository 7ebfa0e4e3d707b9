// Helps the Standalone test reach the app as a user does.
//   side_chain_probe settings <file>  writes the app's settings as the app keeps them: input not muted, and a
//                                     state with the external side-chain switched on.
//   side_chain_probe key <client>     a JACK client that plays a quiet sine into inputs 1-2 of <client> and a
//                                     loud key into its inputs 3-4, first silent then sounding, and listens to
//                                     its outputs. Passes when the key lowers the output by more than 6 dB.
// The JACK server is the one JACK_DEFAULT_SERVER names.

#include <juce_audio_processors/juce_audio_processors.h>

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace
{
constexpr float mainAmplitude = 0.1f, keyAmplitude = 2.0f, mainHz = 1000.0f, keyHz = 100.0f;
constexpr float requiredDrop = 6.0f, silentFloor = -60.0f;
constexpr int connectAttempts = 50;

int writeSettings (const juce::File& file)
{
    juce::XmlElement state ("SavedParams");
    state.setAttribute ("PlugNameAtt", "zanOrvoYub");
    state.setAttribute ("SIDECHAIN_SET_ID", 1);
    juce::MemoryBlock stateData;
    juce::AudioProcessor::copyXmlToBinary (state, stateData);

    // The framework's properties file: one VALUE per setting.
    juce::XmlElement settings ("PROPERTIES");
    const std::pair<const char*, juce::String> values[] = { { "shouldMuteInput", "0" },
                                                            { "filterState", stateData.toBase64Encoding() } };
    for (const auto& [name, value] : values)
    {
        auto* element = settings.createNewChildElement ("VALUE");
        element->setAttribute ("name", name);
        element->setAttribute ("val", value);
    }

    return file.getParentDirectory().createDirectory() && settings.writeTo (file) ? 0 : 1;
}

struct Probe
{
    jack_port_t* main[2]{};
    jack_port_t* key[2]{};
    jack_port_t* returned = nullptr;
    double phase[2]{};
    float sampleRate = 48000.0f;
    std::atomic<float> keyLevel{ 0.0f };
    std::atomic<bool> measuring{ false };
    std::atomic<double> sumOfSquares{ 0.0 };
    std::atomic<long> counted{ 0 };

    static int process (jack_nframes_t frames, void* arg)
    {
        auto& p = *static_cast<Probe*> (arg);
        const float hz[2] = { mainHz, keyHz };
        const float level[2] = { mainAmplitude, p.keyLevel.load() };
        jack_port_t* const* ports[2] = { p.main, p.key };

        for (int signal = 0; signal < 2; ++signal)
        {
            auto* left = static_cast<float*> (jack_port_get_buffer (ports[signal][0], frames));
            auto* right = static_cast<float*> (jack_port_get_buffer (ports[signal][1], frames));
            for (jack_nframes_t i = 0; i < frames; ++i)
            {
                left[i] = right[i] =
                    level[signal] * (float)std::sin (juce::MathConstants<double>::twoPi * p.phase[signal]);
                p.phase[signal] += hz[signal] / p.sampleRate;
            }
        }

        if (p.measuring.load())
        {
            const auto* in = static_cast<const float*> (jack_port_get_buffer (p.returned, frames));
            double sum = 0.0;
            for (jack_nframes_t i = 0; i < frames; ++i)
                sum += (double)in[i] * in[i];
            p.sumOfSquares.store (p.sumOfSquares.load() + sum);
            p.counted.store (p.counted.load() + (long)frames);
        }
        return 0;
    }

    /** The returned signal's RMS in dB over half a second, after a second for the compressor to settle. */
    float levelWithKey (float keyAmplitudeNow)
    {
        keyLevel.store (keyAmplitudeNow);
        std::this_thread::sleep_for (std::chrono::seconds (1));
        sumOfSquares.store (0.0);
        counted.store (0);
        measuring.store (true);
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        measuring.store (false);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        const long n = std::max (1L, counted.load());
        return juce::Decibels::gainToDecibels ((float)std::sqrt (sumOfSquares.load() / (double)n), -200.0f);
    }
};

int playKey (const juce::String& app)
{
    jack_status_t status{};
    auto* client = jack_client_open ("zan-side-chain-probe", JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::printf ("FAILED: no JACK server to connect to\n");
        return 1;
    }

    Probe probe;
    probe.sampleRate = (float)jack_get_sample_rate (client);
    const auto reg = [client] (const char* name, unsigned long flags)
    { return jack_port_register (client, name, JACK_DEFAULT_AUDIO_TYPE, flags, 0); };
    probe.main[0] = reg ("main_1", JackPortIsOutput);
    probe.main[1] = reg ("main_2", JackPortIsOutput);
    probe.key[0] = reg ("key_1", JackPortIsOutput);
    probe.key[1] = reg ("key_2", JackPortIsOutput);
    probe.returned = reg ("return_1", JackPortIsInput);
    jack_set_process_callback (client, Probe::process, &probe);
    jack_activate (client);

    int result = 0;
    const std::pair<juce::String, juce::String> connections[] = {
        { "zan-side-chain-probe:main_1", app + ":in_1" },    { "zan-side-chain-probe:main_2", app + ":in_2" },
        { "zan-side-chain-probe:key_1", app + ":in_3" },     { "zan-side-chain-probe:key_2", app + ":in_4" },
        { app + ":out_1", "zan-side-chain-probe:return_1" },
    };
    // The app may still be opening its device: each connection is tried again for a few seconds.
    for (const auto& [from, to] : connections)
    {
        int attempt = 0;
        while (jack_connect (client, from.toRawUTF8(), to.toRawUTF8()) != 0 && ++attempt < connectAttempts)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        if (attempt == connectAttempts)
        {
            std::printf ("FAILED: cannot connect %s to %s\n", from.toRawUTF8(), to.toRawUTF8());
            result = 1;
        }
    }

    if (result == 0)
    {
        const float unkeyed = probe.levelWithKey (0.0f);
        const float keyed = probe.levelWithKey (keyAmplitude);
        std::printf ("output %.1f dB with the key silent, %.1f dB with the key sounding\n", unkeyed, keyed);
        if (unkeyed < silentFloor)
        {
            std::printf ("FAILED: nothing comes out of the app\n");
            result = 1;
        }
        else if (keyed > unkeyed - requiredDrop)
        {
            std::printf ("FAILED: the key on inputs 3-4 does not compress the signal on inputs 1-2\n");
            result = 1;
        }
    }

    jack_deactivate (client);
    jack_client_close (client);
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "settings")
        return writeSettings (juce::File (juce::String (argv[2])));
    if (argc == 3 && juce::String (argv[1]) == "key")
        return playKey (argv[2]);

    std::printf ("usage: side_chain_probe settings <file> | key <JACK client>\n");
    return 2;
}
