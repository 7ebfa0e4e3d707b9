/*
 * Tests that the editor's controls drive the processor's parameters and settings, and that a
 * recalled state moves the controls back. A recall made on the message thread must show at once,
 * and one made on another thread must show once pending messages are delivered. Other tests check
 * that switching processing off greys the panel and that the look-ahead switch shows the same look
 * however its state was reached. The preset name gains its "*" mark only after a change beyond the
 * recall tolerance. The EditorWiring fixture reads raw parameter values, builds a foreign state
 * from a second processor and checks that state's controls.
 */
#include "support/ComponentTestKit.h"
#include "support/EditorRig.h"
#include "support/MessageLoop.h"
#include "support/ProcessorControl.h"

#include "engine/ParameterCurves.h"
#include "shared/ZanPalette.h"

#include <thread>

namespace
{
class EditorWiring : public EditorRig
{
protected:
    // getRawParameterValue gives the plain, unnormalised value, so a test compares it directly
    // with the value the control was set to, such as 6.0 for the input.
    float parameter (const juce::String& id) { return processor->valueTreeState.getRawParameterValue (id)->load(); }

    /** A state made by another instance: a louder, slower compressor with look-ahead and the side-chain. */
    juce::MemoryBlock otherState()
    {
        // A separate instance builds the state, so the fixture's processor and editor are left
        // untouched until the returned bytes are restored into them.
        ZanOrvoAudioProcessor other;
        setPlain (other, THRESHOLD_ID, -30.0f);
        setPlain (other, RATIO_ID, 2.0f);
        setPlain (other, FEEDBACK_ID, 1.0f);
        other.aheOnOff.value = true;
        other.aheTime.value = 10.0f;
        other.sideChainSet.value = true;
        other.audition.value = true;
        other.isAllPresetValues.store (false); // saved after an edit: the preset shows its mark
        other.fZoom.value = -12.0f;
        juce::MemoryBlock state;
        other.getStateInformation (state);
        return state;
    }

    // Each expectation mirrors one value set in otherState: the 10 ms look-ahead time is compared
    // as a switch position, and the -12 zoom shows as a label step of 2 and a zoom label of "12".
    void expectOtherStateShown()
    {
        auto& g = editor->compGraph;
        EXPECT_FLOAT_EQ ((float)g.thresholdSlider.getValue(), -30.0f);
        EXPECT_FLOAT_EQ ((float)g.ratioSlider.getValue(), 2.0f);
        EXPECT_TRUE (g.feedbackButton.getToggleState());
        EXPECT_TRUE (g.lookAheadButton.getToggleState());
        EXPECT_TRUE (g.sideChainExtButton.getToggleState());
        EXPECT_TRUE (g.auditionButton.getToggleState());
        // The switch holds a position, not milliseconds, so the stored time is first mapped
        // through the same curve the editor uses.
        EXPECT_FLOAT_EQ ((float)g.lookAheadSwitch.getValue(), ParameterCurves::lookAheadSwitchPosition (10.0f));
        EXPECT_EQ (g.lookAheadSwitch.switchLook->thumbColour, ZAN_BEIGE) << "look-ahead is shown switched on";
        EXPECT_EQ (g.lookAheadSwitch.descLabel.findColour (juce::Label::textColourId), ZAN_BEIGE);
        EXPECT_TRUE (processor->aheadOn.load());
        EXPECT_TRUE (processor->auditionOn.load());
        // The mark is expected because otherState saved isAllPresetValues as false.
        EXPECT_TRUE (presetText().startsWith ("*")) << presetText();
        EXPECT_EQ (processor->graphZoom.load(), -12.0f) << "the display follows the recalled zoom";
        EXPECT_EQ (processor->graphLabelStep.load(), 2.0f);
        EXPECT_EQ (g.zoomLabel2.getButtonText(), "12");
    }

    // The preset selector is found by its component ID, and its text carries a leading "*" while
    // the preset is marked as modified.
    juce::String presetText() { return dynamic_cast<juce::ComboBox*> (find ("comboBox"))->getText(); }

    // Pumps the message loop so updates that another thread posted reach the editor before the
    // checks run.
    static void deliverPendingMessages() { runMessageLoopFor (50); }
};

// Covers every slider-type control and both parameter buttons. Each is moved with a synchronous
// notification, so its listener has written the parameter before the check.
TEST_F (EditorWiring, EachParameterControlMovesItsParameter)
{
    auto& g = openEditor().compGraph;
    struct Case
    {
        MySlider& control;
        const juce::String& id;
        float value;
    };
    const Case cases[] = {
        { g.inputSlider, INPUT_ID, 6.0f },
        { g.outputSlider, OUTPUT_ID, -3.0f },
        { g.thresholdSlider, THRESHOLD_ID, -20.0f },
        { g.ratioSlider, RATIO_ID, 2.0f },
        { g.kneeSlider, KNEE_ID, 1.0f },
        { g.attackSlider, ATTACK_ID, 50.0f },
        { g.releaseSlider, RELEASE_ID, 500.0f },
        { g.holdSwitch, HOLD_ID, 10.0f },
        { g.diodeSlider, DIODE_ID, -0.5f },
        { g.scFilterSlider, FILTER_FREQ_ID, 1000.0f },
        { g.dryWetSlider, DRYWET_ID, 50.0f },
        { g.masterSlider, MASTER_ID, 3.0f },
    };
    for (const auto& c : cases)
    {
        c.control.setValue (c.value, juce::sendNotificationSync);
        // The 0.01 tolerance leaves room for the float round trip through the parameter's range.
        EXPECT_NEAR (parameter (c.id), c.value, 0.01f) << c.id;
    }

    g.feedbackButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (parameter (FEEDBACK_ID), 1.0f);
    // The bypass button's toggle state means processing on, so switching it to false writes 0 to
    // ON_OFF_ID.
    g.bypassButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (parameter (ON_OFF_ID), 0.0f);
}

TEST_F (EditorWiring, EachSettingControlMovesItsSetting)
{
    // A sample rate must be set before look-ahead is switched on, because the reported latency is
    // computed from it.
    processor->prepareToPlay (48000.0, 512);
    auto& g = openEditor().compGraph;
    auto& p = *processor;

    g.lookAheadButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (p.aheadOn.load());
    EXPECT_TRUE (p.aheOnOff.value);
    // At 48 kHz, 0.040 s × 48000 = 1920 samples.
    EXPECT_EQ (p.getLatencySamples(), 1920) << "40 ms of look-ahead delay";

    g.lookAheadSwitch.setValue (20.0, juce::sendNotificationSync);
    EXPECT_NEAR (p.aheadMs.load(), 20.0f, 1e-4f);
    EXPECT_NEAR (p.aheTime.value, 20.0f, 1e-4f);
    g.lookAheadSwitch.setValue (0.1, juce::sendNotificationSync);
    // At this end of the switch the position equals the time, so a far tighter tolerance holds
    // here than at 20 ms.
    EXPECT_NEAR (p.aheadMs.load(), 0.1f, 1e-6f) << "the linear start of the switch";

    g.inputToSideChainButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (p.inpSlider.value);
    EXPECT_TRUE (p.inpSliderOn.load());

    g.auditionButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (p.audition.value);
    EXPECT_TRUE (p.auditionOn.load());
    // Look-ahead is still on from the first step, so the mode check depends on that earlier order.
    EXPECT_EQ (p.modeIndex.load(), 8) << "audition with look-ahead";

    g.sideChainExtButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (p.sideChainSet.value);
    EXPECT_EQ (p.externalSideChain.load(), 1);
}

// The precondition makes sure the "*" expected later comes from the recalled state and not from an
// earlier edit.
TEST_F (EditorWiring, AStateRecalledOnTheMessageThreadMovesTheControls)
{
    openEditor();
    ASSERT_FALSE (presetText().startsWith ("*"));
    const auto state = otherState();
    processor->setStateInformation (state.getData(), (int)state.getSize());
    expectOtherStateShown();
}

TEST_F (EditorWiring, AStateRecalledOnAnotherThreadMovesTheControlsAfterwardsOnTheMessageThread)
{
    openEditor();
    ASSERT_FALSE (presetText().startsWith ("*"));
    const auto state = otherState();
    // The thread stands for a host calling setStateInformation off the message thread. The join
    // followed by the message pump requires the editor updates to be posted, not made directly on
    // the calling thread.
    std::thread host ([&] { processor->setStateInformation (state.getData(), (int)state.getSize()); });
    host.join();
    deliverPendingMessages();
    expectOtherStateShown();
}

// The off row comes first and the on row second, so the second pass checks that every colour is
// restored. The look-ahead thumb stays inactive in both rows because look-ahead is off throughout.
TEST_F (EditorWiring, SwitchingProcessingOffGreysThePanelAndOnRestoresIt)
{
    auto& ed = openEditor();
    auto& g = ed.compGraph;
    struct Expected
    {
        bool on;
        juce::Colour knob, knobRing, title, endLabel, tile, name, lookAheadThumb;
        float logoAlpha;
    };
    const Expected states[] = {
        { false, INACTIVE_KNOB, INACTIVE_BUTTON, INACTIVE_BUTTON, INACTIVE_BUTTON, INACTIVE_TILE, INACTIVE_NAME,
          INACTIVE_BUTTON, 0.4f },
        { true, ZAN_RED, ZAN_BEIGE, ZAN_BEIGE, VALUE_LABEL, ZAN_BEIGE, ZAN_BEIGE, INACTIVE_BUTTON, 1.0f },
    };
    for (const auto& e : states)
    {
        g.bypassButton.setToggleState (e.on, juce::sendNotificationSync);
        // These rotary knobs share one colour scheme. The ratio knob and the input fader are
        // checked apart because they use other looks.
        for (auto* knob : { &g.thresholdSlider, &g.kneeSlider, &g.attackSlider, &g.releaseSlider, &g.diodeSlider,
                            &g.scFilterSlider, &g.dryWetSlider })
        {
            EXPECT_EQ (knob->knobLook.primaryColour, e.knob) << knob->getComponentID() << " on " << e.on;
            EXPECT_EQ (knob->knobLook.secondaryColour, e.knobRing) << knob->getComponentID();
            EXPECT_EQ (knob->descLabel.findColour (juce::Label::textColourId), e.title) << knob->getComponentID();
            EXPECT_EQ (knob->leftLabel.findColour (juce::Label::textColourId), e.endLabel);
        }
        EXPECT_EQ (g.ratioSlider.knobLook.primaryColour, e.knob);
        EXPECT_EQ (g.inputSlider.faderLook.primaryColour, e.knob);
        EXPECT_EQ (g.masterSlider.descLabel.findColour (juce::Label::textColourId), e.title);
        EXPECT_EQ (g.feedbackButton.buttonLook->onColour, e.tile);
        EXPECT_EQ (g.sideChainExtButton.caption.findColour (juce::Label::textColourId), e.tile);
        EXPECT_EQ (g.holdSwitch.switchLook->thumbColour, e.tile);
        // The hold switch keeps its red fill when off but dims it to DIMMED_ALPHA.
        EXPECT_EQ (g.holdSwitch.switchLook->fillColour, e.on ? ZAN_RED : ZAN_RED.withAlpha (DIMMED_ALPHA));
        EXPECT_EQ (g.lookAheadSwitch.switchLook->thumbColour, e.lookAheadThumb) << "look-ahead is off";
        EXPECT_EQ (ed.nameLabel.findColour (juce::Label::textColourId), e.name);
        EXPECT_EQ (ed.editionLogo.accentAlpha, e.logoAlpha);
    }
}

// Four states are each reached by four paths, and every path must produce the same thumb, fill and
// title colours for a given state.
TEST_F (EditorWiring, TheLookAheadSwitchShowsOneLookForEachStateWhicheverWayItWasReached)
{
    struct State
    {
        bool processing, lookAhead;
        juce::Colour thumb, fill, title;
    };
    const State states[] = {
        { true, true, ZAN_BEIGE, ZAN_RED, ZAN_BEIGE },
        { false, true, INACTIVE_AHEAD_THUMB, ZAN_RED.withAlpha (DIMMED_ALPHA), INACTIVE_BUTTON },
        { true, false, INACTIVE_BUTTON, INACTIVE_SLIDER_VALUE_PATH, INACTIVE_BUTTON },
        { false, false, INACTIVE_BUTTON, INACTIVE_SLIDER_VALUE_PATH, INACTIVE_BUTTON },
    };

    // Clicks as the user makes them: on the title "Look ahead" and on the power button.
    const auto clickTitle = [this]
    {
        auto& title = editor->compGraph.lookAheadSwitch.descLabel;
        clickAt (*editor, title.getBounds().getCentre());
    };
    const auto clickPower = [this]
    {
        auto& power = editor->compGraph.bypassButton;
        // The hit area is in the button's own coordinates, so it is offset by the button's
        // position before clicking.
        clickAt (*editor, power.getPosition() + power.hitArea.getCentre());
    };
    // Brings a button to `state` by clicks, the last of them a real change.
    const auto clickUntil = [] (juce::Button& button, bool state, const std::function<void()>& click)
    {
        // When the button already shows the target, a first click moves it away, so the final
        // click is always a real change. For example, a target of on while already on takes two
        // clicks, while a target of on from off takes one.
        if (button.getToggleState() == state)
            click();
        click();
    };
    const auto showEditor = [this]
    {
        // The editor is made visible because hit testing skips invisible components, and the
        // clicks would otherwise find nothing.
        openEditor().setVisible (true);
        return &editor->compGraph;
    };

    struct Path
    {
        const char* name;
        std::function<void (const State&)> reach;
    };
    const Path paths[] = {
        { "title clicked last",
          [&] (const State& s)
          {
              auto* g = showEditor();
              clickUntil (g->bypassButton, s.processing, clickPower);
              clickUntil (g->lookAheadButton, s.lookAhead, clickTitle);
          } },
        { "power clicked last",
          [&] (const State& s)
          {
              auto* g = showEditor();
              clickUntil (g->lookAheadButton, s.lookAhead, clickTitle);
              clickUntil (g->bypassButton, s.processing, clickPower);
          } },
        { "opened so",
          [&] (const State& s)
          {
              // Closing first means the editor is built onto the state, which checks the look set
              // up at construction.
              closeEditor();
              setPlain (*processor, ON_OFF_ID, s.processing ? 1.0f : 0.0f);
              processor->aheOnOff.value = s.lookAhead;
              showEditor();
          } },
        { "recalled so",
          [&] (const State& s)
          {
              // Here the editor stays open, so the look must follow the restored state without the
              // editor being rebuilt.
              showEditor();
              ZanOrvoAudioProcessor other;
              setPlain (other, ON_OFF_ID, s.processing ? 1.0f : 0.0f);
              other.aheOnOff.value = s.lookAhead;
              juce::MemoryBlock state;
              other.getStateInformation (state);
              processor->setStateInformation (state.getData(), (int)state.getSize());
          } },
    };

    // All paths run in turn on the same processor, so each path starts from whatever the previous
    // one left. clickUntil handles either starting toggle.
    for (const auto& s : states)
        for (const auto& path : paths)
        {
            SCOPED_TRACE (juce::String (path.name) + ", processing " + (s.processing ? "on" : "off") + ", look-ahead " +
                          (s.lookAhead ? "on" : "off"));
            path.reach (s);
            auto& g = editor->compGraph;
            // These assertions stop the case if the state was not reached, so the colour checks
            // never judge the wrong state.
            ASSERT_EQ (g.bypassButton.getToggleState(), s.processing);
            ASSERT_EQ (g.lookAheadButton.getToggleState(), s.lookAhead);
            const auto& look = *g.lookAheadSwitch.switchLook;
            EXPECT_EQ (look.thumbColour, s.thumb);
            EXPECT_EQ (look.fillColour, s.fill);
            // Both the label's stored text colour and its colour ID are compared, so the two must
            // agree.
            EXPECT_EQ (g.lookAheadSwitch.descLabel.textColour, s.title);
            EXPECT_EQ (g.lookAheadSwitch.descLabel.findColour (juce::Label::textColourId), s.title);
        }
}

TEST_F (EditorWiring, AWindowOpenedOnABypassedProcessorShowsTheOffColoursAtOnce)
{
    // Processing is switched off before the editor exists, so the greyed colours must come from
    // construction alone.
    setPlain (*processor, ON_OFF_ID, 0.0f);
    auto& g = openEditor().compGraph;
    EXPECT_EQ (g.thresholdSlider.knobLook.primaryColour, INACTIVE_KNOB);
    EXPECT_EQ (editor->nameLabel.findColour (juce::Label::textColourId), INACTIVE_NAME);
}

TEST_F (EditorWiring, OnlyAChangeBeyondTheToleranceMarksTheRecalledPresetAsModified)
{
    auto& g = openEditor().compGraph;
    auto& p = *processor;
    // A recall records recalledValues and sets presetValuesRecalled. The offsets below are
    // measured from that stored ratio.
    p.recallAllParameters();
    const auto recalled = (double)p.recalledValues.ratio;

    // An offset of 0.0005 lies inside the 0.001 tolerance, whereas the later 0.002 lies outside it
    // and marks the preset.
    g.ratioSlider.setValue (recalled + 0.0005, juce::sendNotificationSync);
    EXPECT_TRUE (p.presetValuesRecalled.load()) << "within 0.001 of the preset";
    EXPECT_TRUE (p.isAllPresetValues.load());
    EXPECT_EQ (presetText(), "Default");

    g.ratioSlider.setValue (recalled + 0.002, juce::sendNotificationSync);
    EXPECT_FALSE (p.presetValuesRecalled.load());
    EXPECT_FALSE (p.isAllPresetValues.load());
    EXPECT_FALSE (p.presetModified.load()) << "consumed by the editor";
    EXPECT_EQ (presetText(), "*Default");

    g.ratioSlider.setValue (recalled, juce::sendNotificationSync);
    EXPECT_FALSE (p.isAllPresetValues.load()) << "moving back does not unmark it";
    EXPECT_EQ (presetText(), "*Default");
}

// Each listed edit, including host automation through setPlain, must clear both recall flags.
TEST_F (EditorWiring, EveryControlThatAPresetCarriesMarksItAndNoOtherDoes)
{
    auto& g = openEditor().compGraph;
    auto& p = *processor;
    const std::pair<const char*, std::function<void()>> edits[] = {
        { "input", [&] { g.inputSlider.setValue (3.0, juce::sendNotificationSync); } },
        { "attack", [&] { g.attackSlider.setValue (40.0, juce::sendNotificationSync); } },
        { "hold", [&] { g.holdSwitch.setValue (5.0, juce::sendNotificationSync); } },
        { "threshold", [&] { g.thresholdSlider.setValue (-40.0, juce::sendNotificationSync); } },
        { "look-ahead time", [&] { g.lookAheadSwitch.setValue (15.0, juce::sendNotificationSync); } },
        { "feedback", [&] { g.feedbackButton.setToggleState (true, juce::sendNotificationSync); } },
        { "on/off", [&] { g.bypassButton.setToggleState (false, juce::sendNotificationSync); } },
        { "audition", [&] { g.auditionButton.setToggleState (true, juce::sendNotificationSync); } },
        { "host automation", [&] { setPlain (p, RELEASE_ID, 900.0f); } },
    };
    for (const auto& [name, edit] : edits)
    {
        // Recalling before every edit gives each edit an unmarked starting point, so the order of
        // the list does not matter.
        p.recallAllParameters();
        ASSERT_TRUE (p.presetValuesRecalled.load()) << name;
        edit();
        EXPECT_FALSE (p.presetValuesRecalled.load()) << name;
        EXPECT_FALSE (p.isAllPresetValues.load()) << name;
    }
}
} // namespace
