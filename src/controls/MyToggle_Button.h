#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Base of the editor's toggle buttons: a parameter attachment slot, a caption that the editor places and a
    bounds setter that scales the button's look. */
class MyToggle_Button : public juce::ToggleButton
{
public:
    MyToggle_Button();

    /** Places the button at editor pixels (each truncated toward zero) and prepares its look for the editor
        scale. Values that are not finite leave the button as it was. */
    virtual void setButtonSize (float x, float y, float w, float h, float const& scale) = 0;

    /** Set by the editor for the buttons bound to a parameter. */
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
    /** Caption that the editor sets up and places; the button never shows it itself. */
    juce::Label caption;
    /** The scale last given to `setButtonSize`. */
    float buttonScale = 1.0f;
};
