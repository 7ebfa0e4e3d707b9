#pragma once

#include "controls/MySlider.h"
#include "controls/VolumeSlider_LAF.h"

/** A vertical gain fader: a drag over the fader's full height moves the value by 48 dB (shift for fine
    control); a command-click restores the default. */
class LinearSlider : public MySlider
{
public:
    LinearSlider();
    ~LinearSlider() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void setSliderBounds (const float& x, const float& y, const float& width, const float& height,
                          const PluginSize& size) override;

    /** A plain (non-command) press is in progress; drags act only while it is set. */
    bool linearDragging = false;
    VolumeSlider_LAF faderLook;
};
