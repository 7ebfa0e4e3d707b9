#include "NativePresetDialogs.h"

namespace
{
int chooserFlags (PresetDialogs::Chooser kind)
{
    using Flags = juce::FileBrowserComponent;

    switch (kind)
    {
    case PresetDialogs::Chooser::openFile:
        return Flags::openMode | Flags::canSelectFiles;
    case PresetDialogs::Chooser::saveFile:
        // Without the chooser's own overwrite warning: the name may still gain its extension, and
        // the question is asked once the final name is known.
        return Flags::saveMode | Flags::canSelectFiles;
    case PresetDialogs::Chooser::chooseFolder:
        return Flags::openMode | Flags::canSelectDirectories;
    }

    return Flags::openMode | Flags::canSelectFiles;
}
} // namespace

NativePresetDialogs::NativePresetDialogs (juce::Component& parentComponent) : parent (&parentComponent) {}

NativePresetDialogs::~NativePresetDialogs() = default;

void NativePresetDialogs::askOkCancel (const juce::String& title, const juce::String& message,
                                       std::function<void (bool)> done)
{
    juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::NoIcon, title, message, parent.getComponent(),
                                             juce::ModalCallbackFunction::create (
                                                 [safeParent = parent, done = std::move (done)] (int result)
                                                 {
                                                     if (safeParent != nullptr)
                                                         done (result != 0);
                                                 }));
}

void NativePresetDialogs::choose (Chooser kind, const juce::String& title, const juce::File& start,
                                  const juce::String& patterns, std::function<void (const juce::File&)> done)
{
    // A chooser whose callback is running cannot be destroyed from inside it: one that has finished is
    // released once the message thread is back in its loop.
    if (chooser != nullptr)
        juce::MessageManager::callAsync ([finished = std::shared_ptr<juce::FileChooser> (std::move (chooser))] {});

    chooser = std::make_unique<juce::FileChooser> (title, start, patterns, true, false, parent.getComponent());
    chooser->launchAsync (chooserFlags (kind),
                          [safeParent = parent, done = std::move (done)] (const juce::FileChooser& finished)
                          {
                              if (safeParent != nullptr)
                                  done (finished.getResult());
                          });
}

void NativePresetDialogs::reportError (const juce::String& title, const juce::String& message)
{
    juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message,
                                                 parent.getComponent(), nullptr);
}
