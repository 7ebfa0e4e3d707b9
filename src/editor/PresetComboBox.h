#pragma once

#include "controls/PresetNAV_Button.h"
#include "controls/PresetSelector_LAF.h"
#include "editor/MyComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZanOrvoAudioProcessor;

/** The editor's preset strip: a "previous" tab, the preset drop-down and a "next" tab. The tabs step through
    the menu's entries, wrapping around through "Default", and load the entry they reach; the drop-down shows
    the preset that the processor's bookkeeping names, with a leading "*" once a value moved away from it.
    Nothing is loaded at construction. Message thread only. */
class PresetComboBox : public juce::Component, public juce::Button::Listener
{
public:
    /** A strip whose preset actions use the framework's dialogs and the desktop's trash. */
    explicit PresetComboBox (ZanOrvoAudioProcessor& processor);

    /** A strip whose preset actions use the given dialogs and trash, which must outlive it. */
    PresetComboBox (ZanOrvoAudioProcessor& processor, PresetDialogs& dialogs, PresetTrash& trash);

    ~PresetComboBox() override;

    /** Steps to the previous or next entry and loads it. */
    void buttonClicked (juce::Button* button) override;

    /** Marks the shown preset as modified. The editor calls it after an edit raised the processor's
        `presetModified`. */
    void setComboBoxWithStar();

    /** Shows again what the processor's bookkeeping names. The editor calls it after a recall, which may
        have replaced the bookkeeping. */
    void showRecalledPreset();

    /** Places the strip at editor pixels and lays out its tabs, drop-down and font for the editor scale.
        Values that are not finite are ignored. */
    void setBrowserBounds (float x, float y, float w, float h, float const& scale);

private:
    void setUp();

    PresetNAV_Button previousButton{ PresetNAV_Button::previousPresetName };
    PresetNAV_Button nextButton{ PresetNAV_Button::nextPresetName };
    MyComboBox comboBox;
    PresetSelector_LAF selectorLook;

    JUCE_DECLARE_NON_COPYABLE (PresetComboBox)
};
