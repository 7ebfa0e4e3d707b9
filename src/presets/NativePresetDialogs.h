#pragma once

#include "presets/PresetDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The preset dialogs as the framework's message boxes and native file choosers, shown without modal loops
    over a parent component. This object owns every dialog it opens: destroying it closes them all, so
    nothing outlives the editor (or the plug-in's code) that opened it, and an answer that arrives after
    the parent has gone is dropped. */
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
    void showBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                  bool withCancel, std::function<void (bool ok)> done);

    juce::Component::SafePointer<juce::Component> parent;
    std::unique_ptr<juce::FileChooser> chooser;
    std::vector<std::unique_ptr<juce::AlertWindow>> boxes;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NativePresetDialogs)
    JUCE_DECLARE_NON_COPYABLE (NativePresetDialogs)
};
