#pragma once

#include "controls/Zoom2Label_LAF.h"

#include <memory>

/** The zoom control the user works: the zoom shown as a number, dragged up or down, clicked in its upper or
    lower half, or wheeled. Every change goes through the zoom switch it drives, whose listener updates the
    display. It is never pressed or clicked in the framework's sense. */
class ZoomLabel2 : public juce::TextButton
{
public:
    /** Drives `zoomSwitch`, whose range is the zoom's (-60 to -6 dB). */
    explicit ZoomLabel2 (juce::Slider& zoomSwitch);
    ~ZoomLabel2() override;

    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** Places the button (editor coordinates, each value truncated toward zero) and builds its look's shapes
        for the editor scale. Values that are not finite leave it as it was. */
    void setButtonBounds (float x, float y, float w, float h, float scale);

    /** Shows a zoom value (dB) as the button's text; repaints only when the text changes. */
    void showZoom (double zoom);

    /** A zoom value (dB) as the zoom controls show it: the nearest whole number (halves away from zero),
        without sign. */
    static juce::String zoomText (double zoom);

    /** A drag has changed the zoom during the current press. */
    bool dragging = false;
    std::unique_ptr<Zoom2Label_LAF> zoom2Look;
    /** Event time of the last wheel event handled. */
    juce::Time lastWheelTime;
    /** Pointer y at the press or at the last drag step. */
    float lastY = 0.0f;
    juce::Slider* zoomSwitch;
};
