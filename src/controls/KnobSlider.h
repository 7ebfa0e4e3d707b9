#pragma once

#include "controls/MySlider.h"
#include "controls/Rotary_LAF_interface.h"

/** The behaviour the knobs share: a vertical drag over 250 pixels sweeps the whole range (shift for fine
    control), a command-click restores the default, an optional detent stops upward drags unless alt is held,
    and only the round face takes presses. */
class KnobSlider : public MySlider
{
public:
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void setSliderBounds (const float& x, const float& y, const float& width, const float& height,
                          const PluginSize& size) override;

    /** While set, upward drags stop at `detentValue` unless alt is held. */
    bool detentEnabled = false;
    /** The detent position, in parameter units. */
    float detentValue = 0.0f;

protected:
    KnobSlider();

    /** The look the knob owns. */
    virtual Rotary_LAF_interface& knobLookAndFeel() = 0;
};
