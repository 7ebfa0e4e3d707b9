#pragma once

#include "controls/SwitchSlider.h"

/** The mouse behaviour of the switches: a horizontal drag across the full width moves the value by
    `dragSensitivity` of the range (shift for fine control), the wheel steps it by at least 0.01, and a
    command-click restores the default. */
class LikeSwitchSlider : public SwitchSlider
{
public:
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Share of the value range a drag across the switch's full width covers. */
    float dragSensitivity;

protected:
    explicit LikeSwitchSlider (std::unique_ptr<SwitchSlider_LAF> look);

    double minimumWheelStep() const override;

    /** Lays the look out `lookWidth` wide and makes the switch `width` wide. */
    void placeSwitch (float x, float y, float lookWidth, float width, float h, PluginSize const& size);

    /** The hold and zoom switches: laid out 2 pixels wider for the size codes up to 4, and one line width
        narrower than their look, which draws its track that much narrower. */
    void placeFramedSwitch (float x, float y, float w, float h, PluginSize const& size);
};
