#pragma once

#include "presets/PresetDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The preset dialogs as the framework's asynchronous message boxes and native file choosers, placed
    over a parent component. An answer that arrives after the parent has gone is dropped; destroying
    this object closes an open file chooser. */
class NativePresetDialogs : public PresetDialogs
{
public:
    explicit NativePresetDialogs (juce::Component& parent);
    ~NativePresetDialogs() override;

    void askOkCancel (const juce::String& title, const juce::String& message,
                      std::function<void (bool ok)> done) override;
    void choose (Chooser kind, const juce::String& title, const juce::File& start, const juce::String& patterns,
                 std::function<void (const juce::File& chosen)> done) override;
    void reportError (const juce::String& title, const juce::String& message) override;

private:
    juce::Component::SafePointer<juce::Component> parent;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (NativePresetDialogs)
};
