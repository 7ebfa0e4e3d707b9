/*
 * Turns mouse gestures on a text button into changes of the zoom slider it holds, and shows that
 * zoom as a bare number. A press records the pointer's y, each drag step moves the zoom by the
 * pixels travelled since the previous step and marks the press as a drag, and a release without a
 * drag steps the zoom by a click. `dragging`, `lastY` and `lastWheelTime` carry this state between
 * the handlers. Every value goes through the slider, clamped to the zoom range.
 */
#include "editor/ZoomLabel2.h"

#include "controls/ControlGeometry.h"
#include "shared/ZanConstants.h"

#include <cmath>

namespace
{
constexpr double dragDbPerPixel = 0.2;
constexpr double fineDragDbPerPixel = 0.02;
constexpr double clickStepDb = 1.0;
constexpr double shiftClickStepDb = 10.0; // shift makes a click's step larger, and leaves it unrounded
constexpr double wheelShare = 0.15;       // share of the switch's travel per wheel unit
constexpr double fineWheelFactor = 0.1;
constexpr double smallestWheelStepDb = 0.01;

// Clamps to ZOOM_DB_MIN to ZOOM_DB_MAX, so a step past either end stops at it.
double limitedZoom (double v)
{
    return juce::jlimit (static_cast<double> (ZOOM_DB_MIN), static_cast<double> (ZOOM_DB_MAX), v);
}
} // namespace

ZoomLabel2::ZoomLabel2 (juce::Slider& zoom) : zoom2Look (std::make_unique<Zoom2Label_LAF>()), zoomSwitch (&zoom)
{
    setComponentID ("zoomLabel2");
    setWantsKeyboardFocus (false); // a click must not take the keyboard from the host
    setLookAndFeel (zoom2Look.get());
}

ZoomLabel2::~ZoomLabel2()
{
    setLookAndFeel (nullptr);
}

void ZoomLabel2::setButtonBounds (float x, float y, float w, float h, float scale)
{
    if (!isFiniteLayout ({ x, y, w, h, scale }))
        return;

    setBounds (truncatedBounds (x, y, w, h));
    zoom2Look->setLookBounds (w, h, scale);
    repaint();
}

juce::String ZoomLabel2::zoomText (double zoom)
{
    // std::round takes halves away from zero, so -12.5 becomes -13 and shows as "13".
    return juce::String (std::abs (static_cast<int> (std::round (zoom))));
}

void ZoomLabel2::showZoom (double zoom)
{
    // The framework repaints a button only when its text changes.
    setButtonText (zoomText (zoom));
}

void ZoomLabel2::mouseDown (const juce::MouseEvent& e)
{
    lastY = e.position.y;
}

void ZoomLabel2::mouseDrag (const juce::MouseEvent& e)
{
    // Upward motion is positive: 10 pixels up gives +2 dB, or +0.2 dB with shift held.
    const double d =
        static_cast<double> (lastY - e.position.y) * (e.mods.isShiftDown() ? fineDragDbPerPixel : dragDbPerPixel);
    // A drag event with no vertical motion leaves the press counted as a click.
    if (d == 0.0)
        return;

    dragging = true;
    // Sync notification makes the slider's listeners act before the text is refreshed below.
    zoomSwitch->setValue (limitedZoom (zoomSwitch->getValue() + d), juce::sendNotificationSync);
    lastY = e.position.y;
    showZoom (zoomSwitch->getValue());
}

void ZoomLabel2::mouseUp (const juce::MouseEvent& e)
{
    if (!dragging)
    {
        const bool shift = e.mods.isShiftDown();
        const double step = shift ? shiftClickStepDb : clickStepDb;
        // A click in the upper half raises the zoom and one in the lower half lowers it. From
        // -20.4 dB, an upper-half click gives -19.4, rounded to -19. With shift it gives -10.4,
        // kept unrounded.
        const bool upperHalf = e.position.y < static_cast<float> (getHeight()) / 2.0f;
        double v = zoomSwitch->getValue() + (upperHalf ? step : -step);
        if (!shift)
            v = std::round (static_cast<float> (v));
        zoomSwitch->setValue (limitedZoom (v), juce::sendNotificationSync);
    }
    dragging = false;
}

void ZoomLabel2::mouseExit (const juce::MouseEvent&)
{
    // An exit ends any drag, so the next release counts as a click.
    dragging = false;
    setState (juce::Button::buttonNormal);
}

void ZoomLabel2::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A wheel event carrying the same time as the last one handled is skipped.
    if (e.eventTime == lastWheelTime)
        return;
    lastWheelTime = e.eventTime;
    if (e.mods.isAnyMouseButtonDown())
        return;

    const double current = zoomSwitch->getValue();
    // The larger axis wins, and horizontal motion counts with its sign flipped.
    double delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        delta = -delta;

    // The step is 0.15 of the slider's travel per wheel unit, taken on the slider's own proportion
    // and clamped to its ends.
    const double proportion =
        juce::jlimit (0.0, 1.0, zoomSwitch->valueToProportionOfLength (current) + wheelShare * delta);
    double d = zoomSwitch->proportionOfLengthToValue (proportion) - current;
    if (e.mods.isShiftDown())
        d *= fineWheelFactor;
    if (d == 0.0)
        return;
    // Any step smaller than 0.01 dB is raised to 0.01 dB with its sign, so a slight wheel still
    // moves the zoom.
    if (std::abs (d) < smallestWheelStepDb)
        d = std::copysign (smallestWheelStepDb, d);

    zoomSwitch->setValue (zoomSwitch->snapValue (current + d, juce::Slider::notDragging), juce::sendNotificationAsync);
}
