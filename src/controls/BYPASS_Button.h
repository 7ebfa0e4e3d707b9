#pragma once

#include "controls/BYPASS_Button_LAF.h"
#include "controls/ZanToggle_Button.h"

/** The processing on/off button. It draws a square tile in its top-left corner and answers clicks only
    inside that square; clicks elsewhere in its bounds reach what lies beneath. */
class BYPASS_Button : public ZanToggle_Button
{
public:
    BYPASS_Button();
    ~BYPASS_Button() override;

    /** True only inside `hitArea`. */
    bool hitTest (int x, int y) override;

    /** Places the button and derives the square hit area and tile from the scale. */
    void setButtonSize (float x, float y, float w, float h, float const& scale) override;

    juce::Rectangle<int> hitArea;
    float bypassScale = 1.0f;
    BYPASS_Button_LAF bypassLook;
};
