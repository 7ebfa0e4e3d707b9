/*
 * Builds the compressor panel. The constructor hands the processor's shared zoom, label-step and
 * offset atomics to the display parts, gives each control an ID, sets the knee's wheel step and
 * seeds the zoom values. Zoom changes reach `applyZoom`, which writes the atomics first and then
 * redraws the parts that read them. `setRulersAndLabelsColour` recolours rulers, captions and peak
 * readouts for processing on or off.
 */
#include "editor/CompGraph.h"

#include "controls/AuditionButton_LAF.h"
#include "controls/FeedbackButton_LAF.h"
#include "controls/SideChainButton_LAF.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "shared/ZanPalette.h"

// Members are built in header order, not this list's order. `zoomSelector` precedes `zoomLabel2`,
// `graphWindow` precedes `graphHandles`, and `lookAheadSwitch` precedes `lookAheadButton`, so each
// argument exists when passed.
CompGraph::CompGraph (ZanOrvoAudioProcessor& p)
    : processorRef (p), graphZoom (&p.graphZoom), graphLabelStep (&p.graphLabelStep), zoomOffset (&p.zoomOffset),
      zoomLabel2 (zoomSelector.zoomSwitch), graphWindow (p.graphZoom, p.graphLabelStep, p.zoomOffset),
      graphHandles (graphWindow), thresholdThumb (p.graphZoom, p.zoomOffset), lookAheadButton (&lookAheadSwitch),
      sideChainExtButton (std::make_unique<SideChainButton_LAF>()),
      auditionButton (std::make_unique<AuditionButton_LAF>()),
      inputToSideChainButton (std::make_unique<SideChainButton_LAF>()),
      feedbackButton (std::make_unique<FeedbackButton_LAF>()), allMonitors (p),
      sideGrRuler (p.graphZoom, p.zoomOffset, p.graphLabelStep)
{
    // Each component gets its member's name as its ID.
    const std::pair<juce::Component*, const char*> ids[] = {
        { &zoomSelector, "zoomSelector" },
        { &zoomSelector.zoomSwitch, "zoomSwitch" },
        { &zoomSelector.zoomLabel, "zoomLabel" },
        { &zoomLabel2, "zoomLabel2" },
        { &graphWindow, "graphWindow" },
        { &graphHandles, "graphHandles" },
        { &volumeRuler, "volumeRuler" },
        { &thresholdThumb, "thresholdThumb" },
        { &allMonitors.gainMonitors.gainMonitorRuler, "gainMonitorRuler" },
        { &allMonitors.gainMonitors.grMonitorRuler, "grMonitorRuler" },
        { &sideGrRuler, "sideGrRuler" },
        { &inputSlider, "inputSlider" },
        { &thresholdSlider, "thresholdSlider" },
        { &ratioSlider, "ratioSlider" },
        { &kneeSlider, "kneeSlider" },
        { &attackSlider, "attackSlider" },
        { &releaseSlider, "releaseSlider" },
        { &scFilterSlider, "scFilterSlider" },
        { &diodeSlider, "diodeSlider" },
        { &dryWetSlider, "dryWetSlider" },
        { &lookAheadSwitch, "lookAheadSwitch" },
        { &holdSwitch, "holdSwitch" },
        { &lookAheadButton, "lookAheadButton" },
        { &sideChainExtButton, "sideChainExtButton" },
        { &auditionButton, "auditionButton" },
        { &inputToSideChainButton, "inputToSideChainButton" },
        { &feedbackButton, "feedbackButton" },
        { &bypassButton, "bypassButton" },
        { &outputSlider, "outputSlider" },
        { &masterSlider, "masterSlider" },
    };
    for (const auto& [component, id] : ids)
        component->setComponentID (id);

    // The knee's shift-wheel step stays coarser than its shift-drag.
    kneeSlider.wheelFineFactor = KNEE_WHEEL_FINE_FACTOR;
    kneeSlider.wheelFactorLinked = false;

    // Stored directly, without `labelStepForZoom`; the editor's first `applyZoom` replaces both
    // values.
    graphZoom->store (ZOOM_DB_INITIAL);
    graphLabelStep->store (ZOOM_LABEL_STEP_INITIAL);

    // Marks the look-ahead switch's title clickable, ties it to the button and starts
    // `lastButtonState` from the button's current state.
    auto& title = lookAheadSwitch.descLabel;
    title.attachedButton = &lookAheadButton;
    title.clickable = true;
    title.lastButtonState = lookAheadButton.getToggleState();
}

CompGraph::~CompGraph() = default;

// Bounds are checked in order with `<`, so the first bound above the zoom wins and a zoom equal to
// a bound falls to the next band; at or above `ZOOM_FINE_FROM` the fine step applies.
float CompGraph::labelStepForZoom (float zoom)
{
    if (zoom < ZOOM_COARSE_BELOW)
        return ZOOM_LABEL_STEP_COARSE;
    if (zoom < ZOOM_MEDIUM_BELOW)
        return ZOOM_LABEL_STEP_MEDIUM;
    if (zoom < ZOOM_FINE_FROM)
        return ZOOM_LABEL_STEP_SMALL;
    return ZOOM_LABEL_STEP_FINE;
}

void CompGraph::sliderValueChanged (juce::Slider* s)
{
    if (s == &zoomSelector.zoomSwitch)
        applyZoom();
}

void CompGraph::applyZoom()
{
    // The atomics are written before any repaint, because the handles, ruler, thumb and meters
    // read them while redrawing.
    const auto zoom = (float)zoomSelector.zoomSwitch.getValue();
    graphZoom->store (zoom);
    processorRef.fZoom.value = zoom;
    graphLabelStep->store (labelStepForZoom (zoom));

    graphHandles.repaint();
    sideGrRuler.repaint();
    // Setting the current threshold again re-places the thumb on the new scale.
    thresholdThumb.setThreshold ((float)thresholdSlider.getValue());
    allMonitors.gainMonitors.updateZoom();

    zoomSelector.showZoom (zoom);
    zoomLabel2.showZoom (zoom);
}

void CompGraph::setRulersAndLabelsColour (juce::Colour const& colour, bool const& on)
{
    auto& m = allMonitors.gainMonitors;
    sideGrRuler.textColour = colour;
    graphWindow.textColour = colour;
    sideGrRuler.repaint();
    graphWindow.repaint();

    // The casts give the initializer list one element type across the different label classes.
    for (juce::Label* label : { (juce::Label*)&m.inCaption, (juce::Label*)&m.outCaption, (juce::Label*)&m.grCaption,
                                (juce::Label*)&m.grPeakLabel })
        label->setColour (juce::Label::textColourId, colour);

    for (auto* readout : { &m.inputPeakLabel, &m.outputPeakLabel })
    {
        readout->active = on;
        // Over-level red is full while processing is on and `DIMMED_ALPHA` while off. A readout
        // with `overFlag` set shows it; the others take `colour`.
        const auto over = ZAN_RED.withAlpha (on ? (juce::uint8)0xFF : DIMMED_ALPHA);
        readout->setColour (juce::Label::textColourId, readout->overFlag.load() ? over : colour);
    }
}
