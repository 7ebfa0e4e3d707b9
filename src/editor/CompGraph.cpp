#include "editor/CompGraph.h"

#include "controls/AuditionButton_LAF.h"
#include "controls/FeedbackButton_LAF.h"
#include "controls/SideChainButton_LAF.h"
#include "engine/ZanOrvoAudioProcessor.h"

CompGraph::CompGraph (ZanOrvoAudioProcessor& p)
    : processorRef (p), graphZoom (&p.graphZoom), graphLabelStep (&p.graphLabelStep), zoomOffset (&p.zoomOffset),
      lookAheadButton (&lookAheadSwitch), sideChainExtButton (std::make_unique<SideChainButton_LAF>()),
      auditionButton (std::make_unique<AuditionButton_LAF>()),
      inputToSideChainButton (std::make_unique<SideChainButton_LAF>()),
      feedbackButton (std::make_unique<FeedbackButton_LAF>())
{
    const std::pair<juce::Component*, const char*> ids[] = {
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

    graphZoom->store (ZOOM_DB_INITIAL);
    graphLabelStep->store (ZOOM_LABEL_STEP_INITIAL);

    auto& title = lookAheadSwitch.descLabel;
    title.attachedButton = &lookAheadButton;
    title.clickable = true;
    title.lastButtonState = lookAheadButton.getToggleState();
}

CompGraph::~CompGraph() = default;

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

void CompGraph::sliderValueChanged (juce::Slider*) {}

void CompGraph::setRulersAndLabelsColour (juce::Colour const&, bool const&) {}
