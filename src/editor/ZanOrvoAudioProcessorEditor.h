#pragma once

#include "controls/Yub_LOGO.h"
#include "controls/ZANDREL_LOGO.h"
#include "editor/CompGraph.h"
#include "editor/PresetComboBox.h"
#include "editor/ZanCorner.h"
#include "shared/PluginSize.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

class ZanOrvoAudioProcessor;
class SwitchSlider;

/** The plug-in window: the panel with every control, the level display and meters, the logos, the product
    name, the preset browser and the resize corner. It wires the controls to the processor, keeps the
    preset's "*" mark, recolours the panel when processing is switched on or off, and lays everything out
    from the design at 710 x 421 times the scale (window height / 421). Message thread only. */
class ZanOrvoAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Slider::Listener,
                                    public juce::Button::Listener
{
public:
    explicit ZanOrvoAudioProcessorEditor (ZanOrvoAudioProcessor& p);
    ~ZanOrvoAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override {}
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    /** Connects every control to its parameter or setting and installs the change handlers. */
    void setAllParamsAndListeners();
    /** The preset-modified rule for a button against its recalled state. */
    void updateCompoboxWithStar_ButtonClick (juce::Button& button, bool& recalled);

    /** Places every child for the current scale; positions that hang from the right edge use `width`. */
    void setAllBounds (float const& width, float const& height);
    void buildSlider (MySlider& slider, juce::Slider::SliderStyle style, float const& x, float const& y, float const& w,
                      float const& h, juce::String const& title, juce::String const& left, juce::String const& right);
    void buildToggleButton (MyToggle_Button& button, float const& x, float const& y, float const& w, float const& h);
    void buildSwitch (SwitchSlider& sw, float const& x, float const& y, float const& w, float const& h,
                      juce::String const& title);

    /** The window height the editor opens at for a height read from the preferences: the default for one
        that is not a positive number, else the height limited to the window's limits. */
    static float openingHeight (float savedHeight);

    ZanCorner resizeCorner;
    ZanOrvoAudioProcessor& processorRef;
    CompGraph compGraph;
    std::atomic<bool>* presetModifiedRef;
    ZANDREL_LOGO makerLogo;
    Yub_LOGO editionLogo;
    juce::Label nameLabel;
    PresetComboBox presetComboBox;
    float editorScale = 1.0f;
    std::atomic<float> scaledMargin{ 10.0f };
    float baseMargin = 10.0f;
    float scaledWidth = 710.0f;
    float baseWidth = 710.0f;
    PluginSize* pluginSizeRef;
    float* heightRef;
    PluginSize loadedPluginSize = defaultPluginSize;
    float loadedHeight = 421.0f;
    float editorLineWidth = 1.0f;

private:
    /** The preset-modified rule, for a control that moved or for the values an opening editor finds:
        `differs` tells, under the processor's state lock, whether they now depart from the recalled preset;
        the first departure shows the mark. */
    void applyPresetRule (const std::function<bool()>& differs);
    /** The rule for a slider against its recalled value, compared in single precision. */
    void applySliderPresetRule (juce::Slider& slider, const float& recalled);
    /** Colours the look-ahead switch and its title for the current look-ahead and processing states, the
        same whichever control changed last. */
    void recolourLookAhead();
    /** Colours the whole panel for processing on or off. */
    void recolourPanel (bool on);
    /** What processing on or off shows: the meters' timer and the panel's colours. */
    void showProcessingState (bool on);
    /** A button bound to a parameter, showing the parameter's value from the start. */
    void attachButton (MyToggle_Button& button, const juce::String& parameterID);
    /** Places the threshold line for the threshold knob's value. */
    void placeThresholdLine();
    /** Registers this editor's controls as the processor's linked controls, or unregisters them (only
        those that are still this editor's). */
    void registerLinkedControls (bool doRegister);
    /** After a recall or a change of the bus layout: brings in line what the controls' silent updates do
        not reach (zoom display, look-ahead colours, threshold line, preset mark, metered channels). */
    void refreshAfterRecall();
    /** The processor's metered channels from its main input bus: 0 without one, at most 2. */
    void updateMeterChannels();

    /** Cleared until the constructor has wired every control. Wiring sets each control to the setting it
        shows, which is no departure from the recalled preset, so the preset-modified rule waits for it; the
        constructor then applies the rule once to the values themselves. */
    bool controlsWired = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZanOrvoAudioProcessorEditor)
};
