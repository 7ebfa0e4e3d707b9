#include "NativePresetDialogs.h"

#include <algorithm>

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

/** Whether one of the program's windows floats above the others, as a plug-in window in some hosts does; a
    message box must then float too, or it opens hidden behind it. */
bool isAnyWindowAlwaysOnTop()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isAlwaysOnTop())
            return true;

    return false;
}
} // namespace

NativePresetDialogs::NativePresetDialogs (juce::Component& parentComponent) : parent (&parentComponent) {}

NativePresetDialogs::~NativePresetDialogs() = default;

void NativePresetDialogs::askOkCancel (const juce::String& title, const juce::String& message,
                                       std::function<void (bool)> done)
{
    showBox (juce::MessageBoxIconType::NoIcon, title, message, true, std::move (done));
}

void NativePresetDialogs::choose (Chooser kind, const juce::String& title, const juce::File& start,
                                  const juce::String& patterns, std::function<void (const juce::File&)> done)
{
    // A chooser whose callback is running cannot be destroyed from inside it: one that has finished is
    // released once the message thread is back in its loop.
    if (chooser != nullptr)
        juce::MessageManager::callAsync ([finished = std::shared_ptr<juce::FileChooser> (std::move (chooser))] {});

    // The framework's own chooser, used where the desktop offers none, becomes a child of the parent it is
    // given: inside the small preset box it could be neither seen nor answered. Without a parent it is a
    // window of its own.
    auto* chooserParent = juce::FileChooser::isPlatformDialogAvailable() ? parent.getComponent() : nullptr;
    chooser = std::make_unique<juce::FileChooser> (title, start, patterns, true, false, chooserParent);
    chooser->launchAsync (chooserFlags (kind),
                          [safeParent = parent, done = std::move (done)] (const juce::FileChooser& finished)
                          {
                              if (safeParent != nullptr)
                                  done (finished.getResult());
                          });
}

void NativePresetDialogs::reportError (const juce::String& title, const juce::String& message)
{
    showBox (juce::MessageBoxIconType::WarningIcon, title, message, false, nullptr);
}

void NativePresetDialogs::showBox (juce::MessageBoxIconType icon, const juce::String& title,
                                   const juce::String& message, bool withCancel, std::function<void (bool)> done)
{
    // Built as the framework builds its own message boxes (which on Linux are these windows too), but kept
    // here instead of deleting itself, so that closing the editor closes the box.
    auto* associated = parent.getComponent();
    auto& look = associated != nullptr ? associated->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    std::unique_ptr<juce::AlertWindow> box (look.createAlertWindow (title, message, TRANS ("OK"),
                                                                    withCancel ? TRANS ("Cancel") : juce::String(), {},
                                                                    icon, withCancel ? 2 : 1, associated));
    box->setAlwaysOnTop (isAnyWindowAlwaysOnTop());

    auto* shown = box.get();
    boxes.push_back (std::move (box));
    shown->enterModalState (
        true,
        juce::ModalCallbackFunction::create (
            [self = juce::WeakReference<NativePresetDialogs> (this), shown, safeParent = parent,
             done = std::move (done)] (int result)
            {
                if (auto* dialogs = self.get())
                    dialogs->boxes.erase (std::remove_if (dialogs->boxes.begin(), dialogs->boxes.end(),
                                                          [shown] (const auto& owned) { return owned.get() == shown; }),
                                          dialogs->boxes.end());

                if (safeParent != nullptr && done != nullptr)
                    done (result != 0);
            }),
        false);
}
