// The Standalone application: the framework's own window and audio set-up, and a plain message when no audio
// device could be opened, which the framework's application leaves unsaid (its window then shows nothing but
// an empty device list).

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

namespace
{
const juce::String noDeviceTitle{ "No audio device" };
// The steps name the framework's settings dialog as it shows them. Chosen there after a start without a device,
// JACK opens outputs only, and on a first start the framework mutes the input; each step is needed to hear audio.
const juce::String noDeviceMessage{
    "zanOrvo_Yub could not open an audio device, so it can neither take in nor play out any sound.\n\n"
    "To play through JACK: start JACK, open Options > Audio/MIDI Settings, choose JACK as the audio device "
    "type, choose \"system\" (or another source) as Output and as Input, and clear \"Mute audio input\". "
    "Inputs 1 and 2 take the signal to compress, inputs 3 and 4 the key of the external side-chain.\n\n"
    "Without JACK, close the program that is using the sound card, then choose it there."
};

constexpr short mainChannels = 2, sideChainChannels = 2;

bool hasOpenOutput (juce::AudioDeviceManager& deviceManager)
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && !device->getActiveOutputChannels().isZero();
}

class ZanStandaloneApp : public juce::JUCEApplication
{
public:
    ZanStandaloneApp()
    {
        // The framework's own application keeps its settings here; users keep their device choice.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#endif
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override
    {
        return JucePlugin_Name;
    }
    const juce::String getApplicationVersion() override
    {
        return JucePlugin_VersionString;
    }
    bool moreThanOneInstanceAllowed() override
    {
        return true;
    }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // The main pair and the side-chain pair in, the main pair out: the framework's device set-up otherwise
        // asks the audio device for the main inputs only.
        const juce::Array<juce::StandaloneFilterWindow::PluginInOuts> deviceChannels{
            juce::StandaloneFilterWindow::PluginInOuts{ mainChannels + sideChainChannels, mainChannels }
        };
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false, juce::String(), nullptr, deviceChannels);
        mainWindow->setVisible (true);

        if (!hasOpenOutput (mainWindow->getDeviceManager()))
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, noDeviceTitle,
                                                    noDeviceMessage, {}, mainWindow.get());
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        // An open dialog is dismissed first; the quit is asked again once it has gone.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (modalDismissDelayMs,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    static constexpr int modalDismissDelayMs = 100;

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ZanStandaloneApp();
}
