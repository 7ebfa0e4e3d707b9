#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The dialogs of the preset menu's actions. Every call returns at once; the answer arrives later
    through the callback, on the message thread, or never when the dialog's owner has gone. */
class PresetDialogs
{
public:
    /** What a file chooser picks. */
    enum class Chooser
    {
        openFile,
        saveFile,
        chooseFolder
    };

    virtual ~PresetDialogs() = default;

    /** An OK/Cancel message box; `done` receives true for OK. */
    virtual void askOkCancel (const juce::String& title, const juce::String& message,
                              std::function<void (bool ok)> done) = 0;

    /** A file chooser starting at `start`, showing files that match `patterns` (empty for folders);
        `done` receives the chosen file or folder, or no file when the user cancelled. */
    virtual void choose (Chooser kind, const juce::String& title, const juce::File& start, const juce::String& patterns,
                         std::function<void (const juce::File& chosen)> done) = 0;

    /** Tells the user that an action failed and why; asks nothing. */
    virtual void reportError (const juce::String& title, const juce::String& message) = 0;
};
