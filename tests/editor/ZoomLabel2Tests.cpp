/*
 * Tests a drag button bound to a zoom switch, which sets the zoom by pixel drags, by half-button
 * clicks and by the mouse wheel, and shows the value as a whole number. ZoomControl builds a
 * ZoomSelector and a ZoomLabel2 tied to its zoomSwitch, sets the range and a start value, and lays
 * the button out. Each case builds a fresh control, so no drag or wheel state carries from one
 * case to the next. The cases send the button's mouse handlers by hand, without any component
 * tree.
 */
#include "editor/ZoomLabel2.h"
#include "editor/ZoomSelector.h"
#include "shared/ZanConstants.h"
#include "support/ComponentTestKit.h"

#include <gtest/gtest.h>

namespace
{
// Shift changes the step size in every gesture: a tenth per pixel when dragging, ten unrounded dB
// per click, and a tenth of the wheel step.
const juce::ModifierKeys shift{ juce::ModifierKeys::shiftModifier };

/** The zoom drag button on its switch, laid out at scale 1 (30 x 24). */
struct ZoomControl
{
    explicit ZoomControl (double zoom)
    {
        // The cases below expect the zoom to be held between -60 and -6. The 0.01 interval is the
        // smallest step the wheel cases expect.
        selector.zoomSwitch.setRange (ZOOM_DB_MIN, ZOOM_DB_MAX, 0.01);
        // dontSendNotification sets the start value without telling the switch's listeners.
        selector.zoomSwitch.setValue (zoom, juce::dontSendNotification);
        // At 24 pixels high the middle is y = 12, and the click cases count that row as the lower
        // half.
        button.setButtonBounds (0.0f, 0.0f, 30.0f, 24.0f, 1.0f);
    }

    // The x of 15 is the horizontal middle. The time can be fixed so that the wheel test can
    // deliver the same event twice.
    juce::MouseEvent at (float y, juce::ModifierKeys mods = {}, juce::Time time = juce::Time::getCurrentTime())
    {
        return mouseEventAt (button, { 15.0f, y }, mods, 1, false, time);
    }

    // No mouseUp follows, so the button is left dragging for the caller to check or release.
    void drag (float fromY, float toY, juce::ModifierKeys mods = {})
    {
        button.mouseDown (at (fromY, mods));
        button.mouseDrag (at (toY, mods));
    }

    double zoom() const { return selector.zoomSwitch.getValue(); }

    ZoomSelector selector;
    ZoomLabel2 button{ selector.zoomSwitch };
};

// The first case sets the rate: 10 pixels up moves 2 dB, so 0.2 dB per pixel. In the last case,
// 2.5 pixels up from -47.3 gives -46.8, and the text rounds that to 47.
TEST (ZoomDragButton, ADragMovesTheZoomByPixelsWithinItsRange)
{
    struct Case
    {
        double start;
        float fromY, toY;
        juce::ModifierKeys mods;
        double expected;
        const char* text;
    };
    const Case cases[] = {
        { -48.0, 12.0f, 2.0f, {}, -46.0, "46" },    // 10 pixels up: 2 dB toward -6
        { -48.0, 12.0f, 2.0f, shift, -47.8, "48" }, // shift: a tenth of that
        { -48.0, 2.0f, 12.0f, {}, -50.0, "50" },    // down: toward -60
        { -6.0, 12.0f, -40.0f, {}, -6.0, "6" },     // limited at -6
        { -59.0, 2.0f, 60.0f, {}, -60.0, "60" },    // limited at -60
        { -47.3, 12.0f, 9.5f, {}, -46.8, "47" },    // the text is the nearest whole number
    };
    for (const auto& c : cases)
    {
        ZoomControl control (c.start);
        control.drag (c.fromY, c.toY, c.mods);
        EXPECT_NEAR (control.zoom(), c.expected, 1e-9) << c.start << " " << c.toY;
        EXPECT_EQ (control.button.getButtonText(), c.text);
        EXPECT_TRUE (control.button.dragging);

        control.button.mouseUp (control.at (c.toY, c.mods));
        EXPECT_NEAR (control.zoom(), c.expected, 1e-9) << "the release that ends a drag does not step";
        EXPECT_FALSE (control.button.dragging);
    }

    // The first drag, 5 pixels, gives -47. The second drag adds only the 5 pixels since y = 7.
    // Counting again from the press at 12 would end at -45.
    ZoomControl steps (-48.0);
    steps.drag (12.0f, 7.0f);
    steps.button.mouseDrag (steps.at (2.0f));
    EXPECT_NEAR (steps.zoom(), -46.0, 1e-9) << "each step moves from the last one";
}

// A click moves 1 dB and then rounds: -47.3 + 1 = -46.3 becomes -46. With shift it moves 10 dB
// without rounding. Only the release position picks the direction, so a release above the button
// still steps up.
TEST (ZoomDragButton, AClickStepsTheZoomUpInTheUpperHalfAndDownInTheLower)
{
    struct Case
    {
        double start;
        float y;
        juce::ModifierKeys mods;
        double expected;
    };
    const Case cases[] = {
        { -47.3, 5.0f, {}, -46.0 },                                    // one dB, to a whole number
        { -47.3, 5.0f, shift, -37.3 },                                 // shift: ten dB, not rounded
        { -47.3, 20.0f, {}, -48.0 },   { -58.0, 20.0f, shift, -60.0 }, // limited
        { -6.0, 5.0f, {}, -6.0 },      { -30.0, 12.0f, {}, -31.0 },    // the middle belongs to the lower half
        { -30.0, -50.0f, {}, -29.0 },                                  // released outside, above the button
    };
    for (const auto& c : cases)
    {
        ZoomControl control (c.start);
        control.button.mouseDown (control.at (12.0f, c.mods));
        // A drag that does not move leaves the gesture a click, so the release below steps.
        control.button.mouseDrag (control.at (12.0f, c.mods)); // no movement is no drag
        control.button.mouseUp (control.at (c.y, c.mods));
        EXPECT_NEAR (control.zoom(), c.expected, 1e-9) << c.start << " at " << c.y;
        EXPECT_FALSE (control.button.isDown()) << "never pressed in the framework's sense";
    }

    // Leaving the button ends a drag and puts the state back to buttonNormal, even after it was
    // set to buttonOver.
    ZoomControl leaving (-30.0);
    leaving.drag (12.0f, 2.0f);
    leaving.button.setState (juce::Button::buttonOver);
    leaving.button.mouseExit (leaving.at (30.0f));
    EXPECT_FALSE (leaving.button.dragging);
    EXPECT_EQ (leaving.button.getState(), juce::Button::buttonNormal);
}

// One wheel unit is 0.15 × 54 = 8.1 dB, so 0.1 moves 0.81 dB: -48 gives -47.19. Reversed or
// rightward wheels move down. Shift moves 0.081 dB, and -47.919 lands on -47.92. Ten units run
// into the -6 limit.
TEST (ZoomDragButton, TheWheelMovesTheZoomByAShareOfItsRange)
{
    juce::MouseWheelDetails wheel{};
    const auto withWheel = [] (float dx, float dy, bool reversed)
    {
        juce::MouseWheelDetails w{};
        w.deltaX = dx;
        w.deltaY = dy;
        w.isReversed = reversed;
        return w;
    };
    struct Case
    {
        juce::MouseWheelDetails wheel;
        juce::ModifierKeys mods;
        double expected;
    };
    // 0.15 of the 54 dB range per wheel unit.
    const Case cases[] = {
        { withWheel (0.0f, 0.1f, false), {}, -47.19 },
        { withWheel (0.0f, -0.1f, false), {}, -48.81 },
        { withWheel (0.0f, 0.1f, true), {}, -48.81 },
        { withWheel (0.1f, 0.05f, false), {}, -48.81 }, // sideways wins when larger; right is down
        { withWheel (0.0f, 0.1f, false), shift, -47.92 },
        { withWheel (0.0f, 1.0e-4f, false), {}, -47.99 }, // at least 0.01 dB
        { withWheel (0.0f, -1.0e-4f, false), shift, -48.01 },
        { withWheel (0.0f, 0.0f, false), {}, -48.0 },
        { withWheel (0.0f, 10.0f, false), {}, -6.0 },
    };
    // All wheel events share this timestamp, so the repeat check below sees identical events.
    const auto start = juce::Time::getCurrentTime();
    for (const auto& c : cases)
    {
        ZoomControl control (-48.0);
        control.button.mouseWheelMove (control.at (12.0f, c.mods, start), c.wheel);
        EXPECT_NEAR (control.zoom(), c.expected, 1e-9) << c.wheel.deltaX << " " << c.wheel.deltaY;
    }

    // A second event with the same time is treated as a duplicate. An event 5 ms later moves
    // again: -47.19 + 0.81 = -46.38.
    ZoomControl repeated (-48.0);
    wheel = withWheel (0.0f, 0.1f, false);
    repeated.button.mouseWheelMove (repeated.at (12.0f, {}, start), wheel);
    repeated.button.mouseWheelMove (repeated.at (12.0f, {}, start), wheel);
    EXPECT_NEAR (repeated.zoom(), -47.19, 1e-9) << "one event delivered twice moves once";
    repeated.button.mouseWheelMove (repeated.at (12.0f, {}, start + juce::RelativeTime::milliseconds (5)), wheel);
    EXPECT_NEAR (repeated.zoom(), -46.38, 1e-9);

    ZoomControl pressed (-48.0);
    pressed.button.mouseWheelMove (
        pressed.at (12.0f, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), start), wheel);
    EXPECT_EQ (pressed.zoom(), -48.0) << "no wheel while a mouse button is down";
}

// Halves round away from zero: -47.5 gives 48, and -47.49 gives 47. showZoom puts the same text on
// the selector's label.
TEST (ZoomDragButton, ZoomTextsAreWholeNumbersWithoutSign)
{
    EXPECT_EQ (ZoomLabel2::zoomText (-47.5), "48");
    EXPECT_EQ (ZoomLabel2::zoomText (-47.49), "47");
    EXPECT_EQ (ZoomLabel2::zoomText (-6.0), "6");
    EXPECT_EQ (ZoomLabel2::zoomText (-60.0), "60");

    ZoomSelector selector;
    selector.showZoom (-23.5);
    EXPECT_EQ (selector.zoomLabel.getText(), "24");
}
} // namespace
