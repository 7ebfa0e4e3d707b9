#pragma once

#include "controls/SliderDescLabel.h"
#include "controls/SliderValueLabel.h"
#include "shared/PluginSize.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

/** Base of every slider of the editor: knobs, faders and switches.

    It binds itself to one parameter and brackets the user's changes in that parameter's change gesture, shows
    its value in `valueEditLabel` while the pointer is over it (double-click to type a value), owns its title
    and end labels, and implements the wheel step and the shift/alt re-capture shared by all kinds. The kinds
    handle presses and drags themselves and never pass them on to juce::Slider.

    Every value change that a gesture brackets is sent synchronously, so the host sees it between the
    gesture's begin and end. The owner places the labels (they are children of the editor, not of the
    slider) and writes the public settings. */
class MySlider : public juce::Slider, public juce::Label::Listener
{
public:
    MySlider();
    ~MySlider() override;

    /** Binds to the parameter `paramID` of `tree`, or unbinds with a null tree. Any gesture still open is
        closed on the old parameter first. An unknown ID leaves the slider unbound. */
    void setParamAttachment (juce::AudioProcessorValueTreeState* tree, const juce::String& paramID);

    /** Sets `fineFactor`, and `wheelFineFactor` too while `wheelFactorLinked` is set. */
    void setFineFactor (float factor);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void modifierKeysChanged (const juce::ModifierKeys& mods) override;
    void valueChanged() override;

    void labelTextChanged (juce::Label* label) override;
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;

    /** Hook for kinds that show extra text; does nothing here. */
    virtual void setLabel (const juce::String& text);

    /** Places the control in editor pixels (already scaled) and rescales its look and labels from the
        editor's current scale. */
    virtual void setSliderBounds (const float& x, const float& y, const float& width, const float& height,
                                  const PluginSize& size) = 0;

    /** Puts the text of the current value into `valueEditLabel`. */
    void refreshValueLabel();

    /** Sends a value that no press brackets (a typed value, a click on an end label) as one complete change
        gesture of its own. A value that is not finite, or that leaves the control where it is, sends nothing
        and opens nothing. */
    void setValueAsOneGesture (double newValue);

    juce::Label valueEditLabel;
    /** Lets hover and double-click show `valueEditLabel`. */
    bool showValueLabel = true;
    SliderDescLabel descLabel;
    SliderValueLabel leftLabel;
    SliderValueLabel rightLabel;
    juce::Colour endLabelColour;
    juce::Time lastWheelTime;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> paramAttachment;
    juce::RangedAudioParameter* attachedParam = nullptr;
    std::atomic<bool> gestureOpen{ false };
    /** Opens a change gesture of `attachedParam` unless one is open. */
    std::function<void()> beginGesture;
    /** Closes the open change gesture, if any. */
    std::function<void()> endGesture;
    /** The attached parameter's range (set by the owner): the wheel's minimum step and the knobs' limits.
        Without it the slider's own range serves. */
    const juce::NormalisableRange<float>* paramRange = nullptr;
    std::atomic<float> dragStartValue{ 0.0f };
    std::atomic<float> dragStartY{ 0.0f };
    std::atomic<float> lastY{ 0.0f };
    std::atomic<float> dragStartX{ 0.0f };
    std::atomic<float> lastX{ 0.0f };
    /** Value restored by a command-click (Ctrl-click on Linux and Windows). */
    float defaultValue = 0.0f;
    float fineFactor = 1.0f;
    float wheelFineFactor = 1.0f;
    bool wheelFactorLinked = true;
    bool shiftDown = false;
    bool altDown = false;
    bool commandClicked = false;
    /** The editor scale taken at the last layout; label fonts follow it. */
    float sliderScale = 1.0f;

protected:
    /** Shared start of a kind's press: opens the gesture, restores the default on a command-click, else
        records the drag origin; shows the value label and records shift and alt. Returns true for a plain
        press, which starts a drag. */
    bool beginPress (const juce::MouseEvent& e);

    /** Shared end of a press: closes the gesture. */
    void endPress();

    /** Sets a value that a gesture brackets: synchronously, so the host receives it inside the gesture, and
        never a value that is not finite. */
    void setGesturedValue (double newValue);

    /** Moves the value from the drag origin by `unitsPerLength` for every `length` pixels `travelled`
        (scaled by `fineFactor` when `fine`). Nothing happens while the control has no length. */
    void dragFromOrigin (float travelled, float unitsPerLength, float length, bool fine);

    /** Lower and upper end of the values the control may take: the parameter's range when known, else the
        slider's own. */
    juce::Range<double> valueLimits() const;

    /** The value the control takes when set to `value`: limited to its range and snapped to its interval. */
    double legalValue (double value) const;

    /** Smallest wheel step: the parameter's interval, else the slider's own. */
    virtual double minimumWheelStep() const;

    /** Takes the editor scale into `sliderScale` and the title font. */
    void takeScale (float scale);

    /** Scales the end labels' font with `sliderScale`. */
    void scaleEndLabelFonts();

    /** Sets the bounds and lets the framework lay the slider out again even when the size did not change,
        because the look may have changed its slider area with the scale. */
    void placeComponent (juce::Rectangle<int> area);

    /** Hides the value label unless its text is being edited: hiding it then would take the keyboard focus
        from the editor and commit half-typed text. */
    void hideValueLabel();

private:
    void stepByWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);
};
