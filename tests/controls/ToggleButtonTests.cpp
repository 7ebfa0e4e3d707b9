/*
 * Checks the toggle buttons' behaviour rather than their paint: hit areas, click routing,
 * parameter binding, layout rounding, rejection of non-finite layout values, the look-ahead
 * button's event forwarding, and how controls release the looks they own. Fixtures build small
 * component trees and drive them with clickAt and mouseEventAt: a bypass button over a catching
 * component, and a look-ahead button over a recording switch. The parameter test derives from
 * FreshHome and uses a real ZanOrvoAudioProcessor, so the ButtonAttachment works on its value tree
 * state.
 */
#include "controls/AuditionButton_LAF.h"
#include "controls/BYPASS_Button.h"
#include "controls/LOOKAHEAD_Button.h"
#include "controls/SideChainButton_LAF.h"
#include "controls/ZanToggle_Button.h"
#include "controls/ZoomLabel.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "shared/ZanConstants.h"
#include "support/ComponentTestKit.h"
#include "support/FreshHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

TEST (BypassButton, HitAreaIsATruncatedSquareThatFollowsTheScale)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> hitArea;
    };
    const Case cases[] = {
        { 1.0f, { 4, 4, 28, 28 } }, { 1.1f, { 4, 4, 30, 30 } }, // 4.4 and 30.8 truncated
        { 1.5f, { 6, 6, 42, 42 } }, { 2.0f, { 8, 8, 56, 56 } }, { 0.75f, { 3, 3, 21, 21 } },
    };
    for (const auto& c : cases)
    {
        BYPASS_Button button;
        // The button's position scales with it, but hitArea is in the button's own coordinates:
        // origin 4 times the scale and side 28 times the scale, each truncated. For example, 1.5
        // gives 6 and 42, and 0.75 gives 3 and 21.
        button.setButtonSize (25.0f * c.scale, 11.0f * c.scale, 36.0f * c.scale, 36.0f * c.scale, c.scale);
        EXPECT_EQ (button.hitArea, c.hitArea) << c.scale;
        // bypassScale keeps the scale exactly as passed.
        EXPECT_EQ (button.bypassScale, c.scale);

        const auto a = c.hitArea;
        // The hit area is half-open. Its top-left pixel and the pixel at (right - 1, bottom - 1)
        // hit, while one step left of or above the origin, or onto right or bottom, misses.
        EXPECT_TRUE (button.hitTest (a.getX(), a.getY())) << c.scale;
        EXPECT_TRUE (button.hitTest (a.getRight() - 1, a.getBottom() - 1)) << c.scale;
        EXPECT_FALSE (button.hitTest (a.getX() - 1, a.getY())) << c.scale;
        EXPECT_FALSE (button.hitTest (a.getX(), a.getY() - 1)) << c.scale;
        EXPECT_FALSE (button.hitTest (a.getRight(), a.getY())) << c.scale;
        EXPECT_FALSE (button.hitTest (a.getX(), a.getBottom())) << c.scale;
    }
}

/** A bypass button laid out 40 x 36 at scale 1 over a component that catches what falls through. */
struct BypassOverPanel
{
    BypassOverPanel()
    {
        parent.setBounds (0, 0, 100, 60);
        parent.setVisible (true);
        parent.addAndMakeVisible (beneath);
        parent.addAndMakeVisible (button);
        // beneath covers the whole parent and is added before the button. The button therefore
        // lies above it, and any click the button's hitTest rejects falls through to beneath.
        beneath.setBounds (parent.getLocalBounds());
        // At scale 1 the hit area is (4, 4, 28, 28) in button coordinates, so only local points 4
        // through 31 on both axes toggle.
        button.setButtonSize (10.0f, 10.0f, 40.0f, 36.0f, 1.0f);
    }

    juce::Component parent, beneath;
    BYPASS_Button button;
};

TEST (BypassButton, OnlyClicksInsideTheSquareToggleIt)
{
    struct Case
    {
        juce::Point<int> local; // in the button's coordinates
        bool toggles;
    };
    const Case cases[] = {
        { { 4, 4 }, true },    { { 31, 31 }, true },  { { 18, 18 }, true },  { { 3, 10 }, false }, { { 10, 3 }, false },
        { { 32, 10 }, false }, { { 10, 32 }, false }, { { 38, 34 }, false }, // inside the bounds, outside the square
    };
    for (const auto& c : cases)
    {
        BypassOverPanel panel;
        const auto before = panel.button.getToggleState();
        // Local points are moved into the parent's coordinates by adding the button's position
        // (10, 10); clickAt returns the component that received the click.
        auto* clicked = clickAt (panel.parent, c.local + panel.button.getPosition());
        EXPECT_EQ (clicked == &panel.button, c.toggles) << c.local.toString();
        EXPECT_EQ (panel.button.getToggleState() != before, c.toggles) << c.local.toString();
        if (!c.toggles)
        {
            EXPECT_EQ (clicked, &panel.beneath) << "a click outside the square reaches what lies beneath";
        }
    }
}

class ToggleButtonWithParameter : public FreshHome
{
};

TEST_F (ToggleButtonWithParameter, ClicksInTheSquareSwitchTheBoundParameter)
{
    ZanOrvoAudioProcessor processor;
    // The processor's on/off parameter, read and set directly through its normalised value.
    auto* onOff = processor.valueTreeState.getParameter (ON_OFF_ID);
    BypassOverPanel panel;
    // The attachment is created after the panel, so the button already exists. It sets the toggle
    // from the parameter's current value, which the assertion below expects to be on.
    panel.button.attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.valueTreeState, ON_OFF_ID, panel.button);
    ASSERT_TRUE (panel.button.getToggleState());

    // (36, 34) is inside the 40 x 36 button but past the square's last column 31, so the parameter
    // keeps the value 1.
    clickAt (panel.parent, panel.button.getPosition() + juce::Point<int> (36, 34)); // outside the square
    EXPECT_EQ (onOff->getValue(), 1.0f);

    // (18, 18) is the middle of the square; the click flips the toggle and the attachment writes
    // 0.
    clickAt (panel.parent, panel.button.getPosition() + juce::Point<int> (18, 18));
    EXPECT_EQ (onOff->getValue(), 0.0f);
    EXPECT_FALSE (panel.button.getToggleState());

    // Setting the parameter back to 1 through the host path must flow back through the attachment
    // to the button.
    onOff->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (panel.button.getToggleState()) << "the button follows its parameter";
}

TEST (ZanToggleButton, ClickInvertsTheStateAndNotifies)
{
    juce::Component parent;
    parent.setBounds (0, 0, 100, 50);
    parent.setVisible (true);
    ZanToggle_Button button (std::make_unique<SideChainButton_LAF>());
    parent.addAndMakeVisible (button);
    // Laid out at (10, 10) with size 30 x 16, so the parent point (20, 15) is inside the button.
    button.setButtonSize (10.0f, 10.0f, 30.0f, 16.0f, 1.0f);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    // Starting off, three clicks give on, off, on, and onClick runs once for each.
    for (bool expected : { true, false, true })
    {
        clickAt (parent, { 20, 15 });
        EXPECT_EQ (button.getToggleState(), expected);
    }
    EXPECT_EQ (clicks, 3);
    // The button must not want keyboard focus.
    EXPECT_FALSE (button.getWantsKeyboardFocus());
}

TEST (ZanToggleButton, LayoutTruncatesBoundsAndSizesTheLook)
{
    ZanToggle_Button button (std::make_unique<AuditionButton_LAF>());
    // Integer bounds truncate each float (283.9 to 283, 327.5 to 327, 60.7 to 60, 34.2 to 34). The
    // look's bodyRect keeps the unrounded size at origin 0, and the look gets the same scale.
    button.setButtonSize (283.9f, 327.5f, 60.7f, 34.2f, 1.25f);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (283, 327, 60, 34));
    EXPECT_EQ (button.buttonScale, 1.25f);
    EXPECT_EQ (button.buttonLook->bodyRect, juce::Rectangle<float> (0.0f, 0.0f, 60.7f, 34.2f));
    EXPECT_EQ (button.buttonLook->lookScale, 1.25f);
}

TEST (ToggleButtons, LayoutValuesThatAreNotFiniteLeaveTheButtonAsItWas)
{
    ZanToggle_Button icon (std::make_unique<SideChainButton_LAF>());
    BYPASS_Button bypass;
    juce::Component target;
    LOOKAHEAD_Button lookAhead (&target);
    // All three types share MyToggle_Button, which carries setButtonSize, getBounds and
    // buttonScale, so one loop covers them.
    MyToggle_Button* buttons[] = { &icon, &bypass, &lookAhead };

    for (auto* button : buttons)
    {
        // A good layout comes first, so the checks below can see whether a bad call changed
        // anything.
        button->setButtonSize (10.0f, 20.0f, 36.0f, 36.0f, 1.0f);
        for (float bad : { nan, inf, -inf })
        {
            // Each bad value goes into the x position, the width and the scale in turn. Every such
            // call must be ignored completely, bounds and scale included.
            button->setButtonSize (bad, 20.0f, 36.0f, 36.0f, 1.0f);
            button->setButtonSize (10.0f, 20.0f, bad, 36.0f, 1.0f);
            button->setButtonSize (10.0f, 20.0f, 36.0f, 36.0f, bad);
            EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (10, 20, 36, 36));
            EXPECT_EQ (button->buttonScale, 1.0f);
        }
    }
    // The bypass hit area still matches the good layout at scale 1, so its derived state is left
    // alone as well.
    EXPECT_EQ (bypass.hitArea, juce::Rectangle<int> (4, 4, 28, 28));
}

/** Records every mouse call it receives, as the look-ahead switch would see it. */
struct RecordingTarget : juce::Component
{
    struct Call
    {
        juce::String kind;
        juce::Point<float> position;
        const juce::Component* eventComponent = nullptr;
    };

    // Keeps the kind, position and event component of each call in arrival order, so tests can
    // check both what arrived and in which coordinates.
    void record (const juce::String& kind, const juce::MouseEvent& e)
    {
        calls.push_back ({ kind, e.position, e.eventComponent });
    }

    void mouseMove (const juce::MouseEvent& e) override { record ("move", e); }
    void mouseEnter (const juce::MouseEvent& e) override { record ("enter", e); }
    void mouseExit (const juce::MouseEvent& e) override { record ("exit", e); }
    void mouseDown (const juce::MouseEvent& e) override { record ("down", e); }
    void mouseDrag (const juce::MouseEvent& e) override { record ("drag", e); }
    void mouseUp (const juce::MouseEvent& e) override { record ("up", e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { record ("double", e); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
    {
        record ("wheel", e);
        // Only the vertical wheel delta is kept, for the check that the wheel amount arrives
        // unchanged.
        wheelDeltaY = w.deltaY;
    }
    void modifierKeysChanged (const juce::ModifierKeys& m) override
    {
        // Modifier changes carry no mouse event, so the entry has no position and a null
        // component; the keys themselves go to modifiers.
        calls.push_back ({ "modifiers", {}, nullptr });
        modifiers = m;
    }

    std::vector<Call> calls;
    float wheelDeltaY = 0.0f;
    juce::ModifierKeys modifiers;
};

/** The look-ahead button lying exactly over its switch, as the editor places them. */
struct LookAheadOverSwitch
{
    LookAheadOverSwitch()
    {
        parent.setBounds (0, 0, 200, 100);
        parent.setVisible (true);
        parent.addAndMakeVisible (target);
        parent.addAndMakeVisible (button);
        // Target and button share the same bounds, 60 x 16 at (95, 80), so a point in the button's
        // coordinates is the same point in the target's.
        target.setBounds (95, 80, 60, 16);
        // The button is added after the target, so it lies on top and receives clicks first.
        button.setButtonSize (95.0f, 80.0f, 60.0f, 16.0f, 1.0f);
        // buttonClicks counts the button's own onClick, separately from anything the target
        // records.
        button.onClick = [this] { ++buttonClicks; };
    }

    juce::Component parent;
    RecordingTarget target;
    LOOKAHEAD_Button button{ &target };
    int buttonClicks = 0;
};

TEST (LookAheadButton, PassesEveryPointerEventButMovesToItsTarget)
{
    using Send = std::function<void (LOOKAHEAD_Button&, const juce::MouseEvent&)>;
    struct Case
    {
        const char* kind;
        Send send;
    };
    const Case cases[] = {
        { "enter", [] (auto& b, auto& e) { b.mouseEnter (e); } },
        { "exit", [] (auto& b, auto& e) { b.mouseExit (e); } },
        { "down", [] (auto& b, auto& e) { b.mouseDown (e); } },
        { "drag", [] (auto& b, auto& e) { b.mouseDrag (e); } },
        { "up", [] (auto& b, auto& e) { b.mouseUp (e); } },
        { "double", [] (auto& b, auto& e) { b.mouseDoubleClick (e); } },
        { "wheel",
          [] (auto& b, auto& e) {
              b.mouseWheelMove (e, juce::MouseWheelDetails{ 0.0f, 0.25f, false, false, false });
          } },
    };
    for (const auto& c : cases)
    {
        LookAheadOverSwitch setUp;
        // Because the two components overlap exactly, the forwarded position must still be (12.5,
        // 7), and the event component must be the target rather than the button.
        const juce::Point<float> at{ 12.5f, 7.0f };
        c.send (setUp.button, mouseEventAt (setUp.button, at));
        // One recorded call per sent event: forwarding must not duplicate an event or add enter
        // and exit calls.
        ASSERT_EQ (setUp.target.calls.size(), 1u) << c.kind;
        EXPECT_EQ (setUp.target.calls[0].kind, c.kind);
        EXPECT_EQ (setUp.target.calls[0].position, at) << c.kind;
        EXPECT_EQ (setUp.target.calls[0].eventComponent, &setUp.target) << c.kind;
    }

    LookAheadOverSwitch setUp;
    // A plain move is the one pointer event that is not forwarded, so the target's list stays
    // empty.
    setUp.button.mouseMove (mouseEventAt (setUp.button, { 3.0f, 3.0f }));
    EXPECT_TRUE (setUp.target.calls.empty()) << "plain moves stay with the button";

    // Modifier changes are forwarded too, recorded as one call with the shift state intact.
    setUp.button.modifierKeysChanged (juce::ModifierKeys::shiftModifier);
    ASSERT_EQ (setUp.target.calls.size(), 1u);
    EXPECT_TRUE (setUp.target.modifiers.isShiftDown());

    // The target overwrites wheelDeltaY on each wheel call, so this reads the -0.5 of this event.
    setUp.button.mouseWheelMove (mouseEventAt (setUp.button, { 3.0f, 3.0f }), { 0.0f, -0.5f, false, false, false });
    EXPECT_EQ (setUp.target.wheelDeltaY, -0.5f) << "the wheel's movement arrives unchanged";
}

TEST (LookAheadButton, ClickOperatesTheSwitchWithoutTogglingItself)
{
    for (bool initial : { false, true })
    {
        LookAheadOverSwitch setUp;
        setUp.button.setToggleState (initial, juce::dontSendNotification);

        // Parent point (120, 88) is local (25, 8) in both the button and the target, since both
        // start at (95, 80).
        auto* clicked = clickAt (setUp.parent, { 120, 88 });
        EXPECT_EQ (clicked, &setUp.button) << "the invisible button lies over the switch";
        ASSERT_EQ (setUp.target.calls.size(), 2u);
        EXPECT_EQ (setUp.target.calls[0].kind, "down");
        EXPECT_EQ (setUp.target.calls[1].kind, "up");
        // The target sees a down and then an up, and nothing else; the up lands at local (25, 8).
        EXPECT_EQ (setUp.target.calls[1].position, juce::Point<float> (25.0f, 8.0f));

        // For either initial value the button's own toggle state and onClick stay untouched, so
        // the click only drives the target.
        EXPECT_EQ (setUp.button.getToggleState(), initial);
        EXPECT_EQ (setUp.buttonClicks, 0);
    }
}

TEST (LookAheadButton, StateChangesOnlyFromCode)
{
    LookAheadOverSwitch setUp;
    // A synchronous notification from code still sets the state and runs onClick once.
    setUp.button.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (setUp.button.getToggleState());
    EXPECT_EQ (setUp.buttonClicks, 1) << "the title label toggles it with a synchronous notification";
}

TEST (LookAheadButton, WithoutATargetEventsAreDropped)
{
    // With a null target every forwarded event is dropped; the calls below must leave the toggle
    // off.
    LOOKAHEAD_Button button (nullptr);
    button.setButtonSize (0.0f, 0.0f, 60.0f, 16.0f, 1.0f);
    button.mouseDown (mouseEventAt (button, { 5.0f, 5.0f }));
    button.mouseUp (mouseEventAt (button, { 5.0f, 5.0f }));
    button.mouseWheelMove (mouseEventAt (button, { 5.0f, 5.0f }), {});
    button.modifierKeysChanged ({});
    EXPECT_FALSE (button.getToggleState());
}

/** A child that hears when its parent's look is taken away, and notes whether that look still existed. */
struct LookProbe : juce::Component
{
    // Counts look changes that arrive while the watched look still exists and is no longer the one
    // in effect. Because watched is a weak reference that turns null once the look is destroyed, a
    // change after that is counted separately.
    void lookAndFeelChanged() override
    {
        if (watched != nullptr && &getLookAndFeel() != watched.get())
            ++detachedWhileAlive;
        else if (watched == nullptr)
            ++changedAfterLookWasGone;
    }

    juce::WeakReference<juce::LookAndFeel> watched;
    int detachedWhileAlive = 0;
    int changedAfterLookWasGone = 0;
};

TEST (ControlsOwningTheirLooks, DetachTheLookBeforeItIsDestroyed)
{
    juce::Component target;
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<juce::Component>()> make;
    };
    const Case cases[] = {
        { "icon button", [] { return std::make_unique<ZanToggle_Button> (std::make_unique<SideChainButton_LAF>()); } },
        { "bypass button", [] { return std::make_unique<BYPASS_Button>(); } },
        { "look-ahead button", [&] { return std::make_unique<LOOKAHEAD_Button> (&target); } },
        { "zoom label", [] { return std::make_unique<ZoomLabel>(); } },
    };
    for (const auto& c : cases)
    {
        LookProbe probe;
        auto control = c.make();
        // Each control must have its own look set rather than the default, or there would be
        // nothing to watch.
        ASSERT_NE (&control->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel()) << c.name;
        probe.watched = &control->getLookAndFeel();
        // probe is declared before control, so it is still alive when control is reset; as
        // control's child it sees the look change.
        control->addChildComponent (probe);

        control.reset();
        // Destroying the control must change the child's look exactly once while the old look
        // still exists, and never after it is gone. The weak reference then shows that the look
        // was destroyed with the control.
        EXPECT_EQ (probe.detachedWhileAlive, 1) << c.name;
        EXPECT_EQ (probe.changedAfterLookWasGone, 0) << c.name;
        EXPECT_EQ (probe.watched.get(), nullptr) << c.name << ": the look goes with its control";
    }
}
} // namespace
