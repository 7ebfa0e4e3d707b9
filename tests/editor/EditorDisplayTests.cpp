/*
 * Each test opens an editor through the rig and drives its controls with synchronous
 * notifications, so every effect is in place before the next check. Most tests also call the meter
 * timer directly rather than waiting for it. They check the processor's atomics and the
 * components' own state side by side, because the editor writes some settings back to the
 * processor and reads others from it. A test that opens editors in a loop closes each one first,
 * so every pass builds a fresh editor from whatever the processor holds at that moment.
 */
#include "support/ComponentTestKit.h"
#include "support/EditorRig.h"
#include "support/MessageLoop.h"
#include "support/ProcessorControl.h"

#include "editor/ZoomLabel2.h"

#include <cmath>

namespace
{
// Adds two things to the rig: feeding audio through the processor, and a shortcut to the gain
// monitors.
class EditorDisplay : public EditorRig
{
protected:
    /** Blocks of a steady sine of `amplitude` through the processor, as the host's audio thread would. */
    void render (float amplitude, int blocks = 20)
    {
        // Four channels of 512 samples. The buffer is refilled for every block because
        // processBlock works on it in place.
        juce::AudioBuffer<float> buffer (4, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            // The phase advances 0.13 radians per sample and is counted from the first sample of
            // the first block, so the sine runs on without a jump at block boundaries.
            for (int ch = 0; ch < 4; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, amplitude * std::sin (0.13f * (float)(b * 512 + i)));
            // The MIDI buffer stays empty; only the audio matters to the meters.
            processor->processBlock (buffer, midi);
        }
    }

    // Dereferences the rig's current editor, so it is only usable after openEditor.
    GainMonitors& meters() { return editor->compGraph.allMonitors.gainMonitors; }
};

TEST_F (EditorDisplay, EverySavedZoomShowsItsScaleAndTheMetersMoveWithAudio)
{
    struct Case
    {
        // saved is written to fZoom before opening; shown is the zoom the editor settles on;
        // labelStep and text are the scale and label that follow from it.
        float saved, shown, labelStep;
        const char* text;
    };
    // The two out-of-range saved values, -70 and -5, both fall back to -24. The off-grid -47.5 is
    // kept as the zoom, but the label reads "48".
    const Case cases[] = {
        { -6.0f, -6.0f, 1.0f, "6" },    { -24.0f, -24.0f, 3.0f, "24" }, { -60.0f, -60.0f, 6.0f, "60" },
        { -48.0f, -48.0f, 6.0f, "48" }, { -70.0f, -24.0f, 3.0f, "24" }, { -5.0f, -24.0f, 3.0f, "24" },
        { -47.5f, -47.5f, 6.0f, "48" },
    };
    // Prepared once, so render works in every pass of the loop.
    processor->prepareToPlay (48000.0, 512);
    for (const auto& c : cases)
    {
        // Written before opening, because the editor reads the saved zoom while it is being built.
        processor->fZoom.value = c.saved;
        auto& ed = openEditor();
        EXPECT_EQ (processor->graphZoom.load(), c.shown) << c.saved;
        // The editor stores the corrected zoom back, so the fallback persists.
        EXPECT_EQ (processor->fZoom.value.load(), c.shown) << "stored back: " << c.saved;
        EXPECT_EQ (processor->graphLabelStep.load(), c.labelStep) << c.saved;
        EXPECT_EQ (ed.compGraph.zoomLabel2.getButtonText(), c.text) << c.saved;
        EXPECT_EQ (ed.compGraph.zoomSelector.zoomLabel.getText(), c.text) << c.saved;
        // The bar colours are expected right after opening, before any audio has been rendered.
        EXPECT_EQ (meters().barGradient.getNumColours(), 3) << "the bars have colours from the start: " << c.saved;

        render (0.9f);
        // A direct tick, so the bars update without waiting for the real timer.
        ed.compGraph.allMonitors.timerCallback();
        // Screen y grows downward, so an endY above restY means the bar has risen.
        EXPECT_LT ((float)meters().inputMeters[0].endY, meters().restY) << "the input bar rises: " << c.saved;
        EXPECT_NE (meters().inputPeakLabel.getText(), "-INF") << c.saved;
        const auto image = paintedImage (ed);
        // No height is saved here, so every pass opens at the design width.
        EXPECT_EQ (image.getWidth(), 710);
        closeEditor();
    }
}

TEST_F (EditorDisplay, ThresholdAndZoomMoveTheThresholdLine)
{
    auto& g = openEditor().compGraph;
    auto& thumb = g.thresholdThumb;
    // The line lies a fraction threshold/zoom of scaleHeight below thumbTop. For example, -12 at a
    // zoom of -60 puts it 0.2 of the scale height down.
    const auto lineAt = [&thumb] (float threshold, float zoom)
    { return threshold / zoom * thumb.scaleHeight + thumb.thumbTop; };

    g.thresholdSlider.setValue (-12.0, juce::sendNotificationSync);
    const auto zoom = processor->graphZoom.load();
    EXPECT_FLOAT_EQ (thumb.thumbLine.getStartY(), lineAt (-12.0f, zoom));
    EXPECT_EQ (thumb.thumbLine.getEndX(), (float)thumb.getWidth());

    // The zoom switch updates both the stored zoom and the line, and the threshold is left
    // unchanged.
    g.zoomSelector.zoomSwitch.setValue (-60.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (thumb.thumbLine.getStartY(), lineAt (-12.0f, -60.0f)) << "the zoom moves the line";
    EXPECT_FLOAT_EQ (processor->fZoom.value.load(), -60.0f);

    g.thresholdSlider.setValue (-60.0, juce::sendNotificationSync);
    // A threshold equal to the zoom gives the fraction 1, which is the bottom of the scale.
    EXPECT_FLOAT_EQ (thumb.thumbLine.getStartY(), thumb.scaleHeight + thumb.thumbTop) << "at the zoom: the bottom";
}

TEST_F (EditorDisplay, TheMeterViewNeverMarksAPresetAndTheSideChainSourceTurnsItOn)
{
    auto& g = openEditor().compGraph;
    auto& view = meters().scMonitorButton;
    // Puts the processor in a recalled state; the check below expects the meter view to leave that
    // flag set.
    processor->recallAllParameters();

    view.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (processor->inpMonitorForSC.load());
    EXPECT_TRUE (processor->inpMonitorForSCSaved.load());
    EXPECT_TRUE (processor->presetValuesRecalled.load()) << "the meter view is no preset setting";

    view.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (processor->inpMonitorForSC.load());
    // Choosing the external side chain switches the meter view on and clears the recalled flag.
    g.sideChainExtButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (view.getToggleState()) << "switching the source shows the detector signal";
    EXPECT_TRUE (processor->inpMonitorForSC.load());
    EXPECT_FALSE (processor->presetValuesRecalled.load()) << "the side-chain source is a preset setting";
}

TEST_F (EditorDisplay, ABypassedWindowStopsItsMeterTimerOnceTheBarsRestAndSwitchingOnStartsIt)
{
    // Bypassed before opening, so the editor is built with processing off.
    setPlain (*processor, ON_OFF_ID, 0.0f);
    auto& g = openEditor().compGraph;
    // The timer starts even though the monitors are idle; it is the first tick that stops it.
    ASSERT_TRUE (g.allMonitors.isTimerRunning());
    EXPECT_TRUE (g.allMonitors.monitorsIdle.load());
    EXPECT_FALSE (g.thresholdThumb.thumbEnabled);

    g.allMonitors.timerCallback();
    EXPECT_FALSE (g.allMonitors.isTimerRunning()) << "the bars rest at the bottom";

    // The bypass button being on means processing is on. This restarts the timer and enables the
    // threshold thumb.
    g.bypassButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (g.allMonitors.isTimerRunning());
    EXPECT_FALSE (g.allMonitors.monitorsIdle.load());
    EXPECT_TRUE (g.thresholdThumb.thumbEnabled);
}

TEST_F (EditorDisplay, ProcessingOffDimsTheReadoutsAndKeepsAnOverInHalfRed)
{
    auto& g = openEditor().compGraph;
    auto& over = meters().inputPeakLabel;
    // Gives the input peak a value that updateGainLabel marks as over.
    over.value.store (0.5f);
    meters().updateGainLabel (over);
    ASSERT_TRUE (over.overFlag.load());

    // Turning processing off dims most readouts to INACTIVE_BUTTON. The over label keeps its red
    // at DIMMED_ALPHA instead.
    g.bypassButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (over.findColour (juce::Label::textColourId), ZAN_RED.withAlpha (DIMMED_ALPHA));
    EXPECT_EQ (meters().outputPeakLabel.findColour (juce::Label::textColourId), INACTIVE_BUTTON);
    EXPECT_EQ (meters().grCaption.findColour (juce::Label::textColourId), INACTIVE_BUTTON);
    EXPECT_FALSE (over.active);
    EXPECT_EQ (g.volumeRuler.textColour, INACTIVE_TILE);
    EXPECT_EQ (g.zoomLabel2.zoom2Look->iconColour, INACTIVE_TILE);

    // Turning processing back on restores full red and the beige caption.
    g.bypassButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (over.findColour (juce::Label::textColourId), ZAN_RED);
    EXPECT_EQ (meters().grCaption.findColour (juce::Label::textColourId), ZAN_BEIGE);
}

TEST_F (EditorDisplay, ABusLayoutChangeWhileOpenResizesTheMeters)
{
    openEditor();
    ASSERT_EQ (processor->meterChannels.load(), 2);
    // 13 pixels per bar while there are two channels.
    EXPECT_FLOAT_EQ (meters().barThickness, 13.0f);

    // A mono input, a disabled second input bus and a mono output, which gives one meter channel.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.inputBuses.add (juce::AudioChannelSet::disabled());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor->setBusesLayout (mono));
    // The editor's response is waited for by running the message loop.
    runMessageLoopFor (50);
    EXPECT_EQ (processor->meterChannels.load(), 1);
    EXPECT_EQ (meters().channelsShown(), 1);
    EXPECT_FLOAT_EQ (meters().barThickness, 28.0f) << "one column of 30 pixels per group";
    EXPECT_EQ (meters().scMonitorButton.getWidth(), 30);
}

TEST_F (EditorDisplay, TwoWindowsOfDifferentSizesKeepTheirOwnScale)
{
    auto& large = openEditor();
    // The largest size, where the look scale is 842 / 421 = 2.
    large.setSize (1420, 842);
    const auto before = paintedImage (large);

    // A second processor with its own editor at the smallest size. If the two windows shared a
    // scale, the large one would repaint differently.
    ZanOrvoAudioProcessor other;
    std::unique_ptr<juce::AudioProcessorEditor> small (other.createEditorIfNeeded());
    small->setSize (532, 315);
    // Lays the large window out again after the small one exists, then compares it pixel by pixel
    // with the first image.
    large.resized();

    const auto after = paintedImage (large);
    int differing = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0) << "the large window paints as before the small one opened";
    EXPECT_EQ (large.compGraph.holdSwitch.switchLook->lookScale, 2.0f);

    // small was declared after other, so it is destroyed first, while other is still alive.
    other.editorBeingDeleted (small.get());
}
} // namespace
