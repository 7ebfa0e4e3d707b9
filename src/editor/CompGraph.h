#pragma once

#include "controls/BYPASS_Button.h"
#include "controls/LOOKAHEAD_Button.h"
#include "controls/LinearSlider.h"
#include "controls/MasterSlider.h"
#include "controls/RatioSlider.h"
#include "controls/RotarySlider.h"
#include "controls/SwitchHold.h"
#include "controls/SwitchLookAH.h"
#include "controls/ZanToggle_Button.h"
#include "editor/AllMonitors.h"
#include "editor/GraphHandles.h"
#include "editor/SideGR_Ruler.h"
#include "editor/ThresholdMonitorThumb.h"
#include "editor/Volume_Ruler.h"
#include "editor/ZoomLabel2.h"
#include "editor/ZoomSelector.h"

#include <atomic>

class ZanOrvoAudioProcessor;

/** The editor's panel: it builds and owns every control of the compressor's face, the level display and the
    meters, and reacts to the zoom. It is no component: the editor adds the controls to its window, wires them
    and places them. Message thread only. */
class CompGraph : public juce::Slider::Listener
{
public:
    explicit CompGraph (ZanOrvoAudioProcessor& p);
    ~CompGraph() override;

    /** The zoom handler; any other slider is ignored. */
    void sliderValueChanged (juce::Slider* s) override;

    /** Brings the display in line with the zoom switch: scales, threshold line, bar colours and speeds, zoom
        texts. The editor runs it once when it opens, whatever the zoom, and after a recall. */
    void applyZoom();

    /** Recolours the display for processing on (`ZAN_BEIGE`, true) or off (`INACTIVE_BUTTON`, false). */
    void setRulersAndLabelsColour (juce::Colour const& colour, bool const& on);

    ZanOrvoAudioProcessor& processorRef;
    std::atomic<float>* graphZoom;
    std::atomic<float>* graphLabelStep;
    std::atomic<float>* zoomOffset;
    ZoomSelector zoomSelector;
    ZoomLabel2 zoomLabel2;
    GraphWindow graphWindow;
    GraphHandles graphHandles;
    Volume_Ruler volumeRuler;
    ThresholdMonitorThumb thresholdThumb;

    LinearSlider inputSlider;
    RotarySlider thresholdSlider;
    RatioSlider ratioSlider;
    RotarySlider kneeSlider;
    RotarySlider attackSlider;
    RotarySlider releaseSlider;
    RotarySlider scFilterSlider;
    RotarySlider diodeSlider;
    RotarySlider dryWetSlider;
    SwitchLookAH lookAheadSwitch;
    SwitchHold holdSwitch;
    LOOKAHEAD_Button lookAheadButton;
    ZanToggle_Button sideChainExtButton;
    ZanToggle_Button auditionButton;
    ZanToggle_Button inputToSideChainButton;
    ZanToggle_Button feedbackButton;
    BYPASS_Button bypassButton;
    LinearSlider outputSlider;
    AllMonitors allMonitors;
    SideGR_Ruler sideGrRuler;
    MasterSlider masterSlider;

    /** The label step of the decibel scales for a zoom (dB). */
    static float labelStepForZoom (float zoom);

private:
    JUCE_DECLARE_NON_COPYABLE (CompGraph)
};
