#pragma once

#include "controls/ZanToggle_Button.h"
#include "editor/GR_Monitor_Ruler.h"
#include "editor/GainMonitor_Ruler.h"
#include "editor/LevelLabel.h"
#include "editor/MonitorGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

class ZanOrvoAudioProcessor;

/** The meter component: per channel an input and an output level bar and a gain-reduction bar. It owns the
    bars, the peak readouts, the captions, the grid rulers over the bars and the button that switches the input
    bars to the detector signal. The editor adds those members to its own window; this component draws only
    the bars and their tracks. Message thread only. */
class GainMonitors : public juce::Component
{
public:
    /** Meters on the processor's input, output and gain-reduction values of channels 0 and 1, on its display
        zoom, offset and label step, showing as many channels as its `meterChannels` (at most 2). */
    explicit GainMonitors (ZanOrvoAudioProcessor& processor);

    void paint (juce::Graphics& g) override;

    /** Shows an input or output readout's value: its text, and `ZAN_RED` once it has gone above 0 dB. */
    void updateGainLabel (LevelLabel& label);

    /** Places the meters and every member the editor shows for them, in editor coordinates: `left` is the x of
        the meter column (the editor's width less 188 times the scale), `scale` the editor scale and `channels`
        the channels to show (limited to 0 to 2). Puts the bars at rest, rebuilds the bar colours for the new
        size and repaints. Values that are not finite leave everything as it was. */
    void setMonitorLayout (float left, float scale, int channels);

    /** For a change of the main input's channel count while the editor is open: stores it (at most 2) as the
        processor's `meterChannels` and lays the meters out again where and at the scale the last layout did. */
    void setChannelCount (int channels);

    /** For a change of the display's zoom or offset: rebuilds the bar colours and the level bars' fall-back
        speed, moves the bars to the new scale and repaints them with their grid rulers, whether or not the
        meter timer runs. */
    void updateZoom();

    /** The channels shown: the processor's `meterChannels`, limited to 0 to 2 and to the channels laid out. */
    int channelsShown() const;

    // The readouts come first: the meters are built pointing at their values.
    LevelLabel inputPeakLabel;
    LevelLabel outputPeakLabel;
    LevelLabel grPeakLabel;
    std::array<MonitorGraph, 2> inputMeters;
    std::array<MonitorGraph, 2> outputMeters;
    std::array<GR_MonitorGraph, 2> grMeters;
    ZanToggle_Button scMonitorButton;
    GainMonitor_Ruler gainMonitorRuler;
    GR_Monitor_Ruler grMonitorRuler;
    /** Text colour the editor gives the captions. */
    juce::Colour captionColour;
    juce::Label inCaption, outCaption, grCaption;
    /** Stroke thickness of tracks and bars. */
    float barThickness = 0.0f;
    /** Pixel length of the decibel range of a bar. */
    float meterLength = 0.0f;
    /** The level bars' end at rest, in the bars' whole pixels; the timer stops on it while idle. */
    float restY = 0.0f;
    /** Fill of the level bars: red at 0 dB through yellow to green. Built with the meters and rebuilt by each
        layout and by `updateZoom`, which also prepare the picture of the bars that painting copies from. */
    juce::ColourGradient barGradient;
    std::atomic<int>* meterChannelsPtr;
    /** The editor scale; also the margin of every bar. */
    float meterScale = 1.0f;
    /** y of the red end of `barGradient` before the zoom's shift. */
    float gradientAnchor = 6.0f;

private:
    void rebuildGradient();
    juce::Rectangle<float> barColumn (const GR_MonitorGraph& bar, float y0, float y1) const;
    void prepareLevelBarsPicture();

    /** Background and the level bars of every laid-out channel at full length, from which painting copies. */
    juce::Image levelBarsPicture;
    std::atomic<float>* graphZoom;
    std::atomic<float>* zoomOffset;
    float layoutLeft = 0.0f;
    int laidOutChannels = 0;
};
