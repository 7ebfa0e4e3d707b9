/*
 * Builds the level display and meters as the editor composes them, so tests can paint the whole
 * window and compare pixels at any window height. The constructor wires components to the
 * processor's zoom values, sets texts and colours, adds every part to window in stacking order,
 * and lifts some parts always on top. layOut must run before painting, since it sets the height in
 * GlobalHeight and all bounds. applyZoom repeats the control panel's reaction to a zoom change,
 * and paintWindow renders the result in software.
 */
#pragma once

#include "controls/GlobalHeight.h"
#include "editor/AllMonitors.h"
#include "editor/CompGraph.h"
#include "editor/GraphHandles.h"
#include "editor/SideGR_Ruler.h"
#include "editor/ThresholdMonitorThumb.h"
#include "editor/Volume_Ruler.h"
#include "editor/ZoomLabel2.h"
#include "editor/ZoomSelector.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "shared/ZanConstants.h"
#include "shared/ZanPalette.h"

#include <cmath>

/** The level display and the meters as the editor composes them: every part a child of one window-sized
    component, in the editor's stacking order, laid out at the editor's positions for a window height, with
    the control panel's zoom handling. */
class DisplayRig
{
public:
    /** The window's background, as the editor paints it. */
    struct Window : juce::Component
    {
        Window() { setOpaque (true); }
        /* Opaque and filled with _ZAN_BACKGROUND, so the painted image has no transparent areas
           behind the parts. */
        void paint (juce::Graphics& g) override { g.fillAll (_ZAN_BACKGROUND); }
    };

    explicit DisplayRig (ZanOrvoAudioProcessor& p)
        : processor (p), zoomLabel2 (zoomSelector.zoomSwitch),
          graphWindow (p.graphZoom, p.graphLabelStep, p.zoomOffset), graphHandles (graphWindow),
          thresholdThumb (p.graphZoom, p.zoomOffset), allMonitors (p),
          sideGrRuler (p.graphZoom, p.zoomOffset, p.graphLabelStep)
    {
        auto& m = allMonitors.gainMonitors;
        /* Range from ZOOM_DB_MIN to ZOOM_DB_MAX in steps of 0.01, starting at -48 without
           notifying listeners. */
        zoomSelector.zoomSwitch.setRange (ZOOM_DB_MIN, ZOOM_DB_MAX, 0.01);
        zoomSelector.zoomSwitch.setValue (-48.0, juce::dontSendNotification);
        zoomLabel2.zoom2Look->iconColour = ZAN_BEIGE;
        zoomSelector.zoomLabel.zoomLook->tabColour = ZAN_BEIGE;
        m.scMonitorButton.setButtonText ("SC");
        m.inCaption.setText ("IN", juce::dontSendNotification);
        m.outCaption.setText ("OUT", juce::dontSendNotification);
        m.grCaption.setText ("GAIN REDUCTION", juce::dontSendNotification);
        for (auto* caption : { &m.inCaption, &m.outCaption, &m.grCaption })
        {
            caption->setColour (juce::Label::textColourId, m.captionColour);
            caption->setJustificationType (juce::Justification::centred);
        }
        for (auto* readout : { &m.inputPeakLabel, &m.outputPeakLabel, &m.grPeakLabel })
        {
            readout->setJustificationType (juce::Justification::centred);
            readout->setColour (juce::Label::textColourId, ZAN_BEIGE);
            /* The gain reduction readout starts at "0.0", and the two level readouts start at
               "-INF". */
            readout->setText (readout == &m.grPeakLabel ? "0.0" : "-INF", juce::dontSendNotification);
        }

        /* Added in this order, so each later child is stacked above the earlier ones; m, the
           monitors themselves, sits above the rulers and labels added before it. */
        for (juce::Component* child : std::initializer_list<juce::Component*>{
                 &volumeRuler, &graphHandles, &zoomSelector, &sideGrRuler, &m.gainMonitorRuler, &m.grMonitorRuler,
                 &m.inputPeakLabel, &m.outputPeakLabel, &m.grPeakLabel, &m, &m.scMonitorButton, &m.inCaption,
                 &m.outCaption, &m.grCaption, &zoomLabel2, &thresholdThumb })
            window.addAndMakeVisible (child);
        /* These are lifted above every child that is not always on top, keeping among themselves
           the order in which they were added. */
        for (juce::Component* onTop : std::initializer_list<juce::Component*>{
                 &zoomSelector, &m.scMonitorButton, &m.gainMonitorRuler, &m.grMonitorRuler, &sideGrRuler,
                 &thresholdThumb, &m.inputPeakLabel, &m.outputPeakLabel, &m.grPeakLabel, &zoomLabel2 })
            onTop->setAlwaysOnTop (true);
        zoomSelector.setAlpha (0.0f);
        zoomSelector.setVisible (false);
        window.setVisible (true);
    }

    /** Lays everything out for a window `height` pixels high showing `channels` channels, as the editor does. */
    void layOut (float height, int channels = 2)
    {
        /* The height goes into GlobalHeight first, and scale and lineWidth are read back
           afterwards, so every later position uses the new scale. */
        GlobalHeight::getInstance().set (height);
        const float s = GlobalHeight::getInstance().scale;
        const float lw = GlobalHeight::getInstance().lineWidth;
        /* The window width is the design width times the scale, truncated; column, the meters'
           left edge, is 188 scaled pixels in from the right. */
        const float width = static_cast<float> (static_cast<int> (ZAN_DESIGN_WIDTH * s));
        const float column = width - 188.0f * s;
        /* At scale 1, faderTop = 20 + 58 = 78 and faderHeight = 332 - 2 * 20 = 292. At scale 1.5
           the truncated 30 gives 30 + 87 = 117 and 498 - 60 = 438. */
        const float faderTop = static_cast<float> (static_cast<int> (20.0f * s)) + 58.0f * s;
        const float faderHeight = static_cast<float> (
            static_cast<int> (332.0f * s - 2.0f * static_cast<float> (static_cast<int> (20.0f * s))));

        scale = s;
        /* The channel count reaches the processor before setMonitorLayout receives it. */
        processor.meterChannels.store (channels);
        window.setBounds (0, 0, static_cast<int> (width), static_cast<int> (height));
        volumeRuler.setRulerBounds (25.0f * s + static_cast<float> (static_cast<int> (30.0f * s)), faderTop, 35.0f * s,
                                    faderHeight, s);
        graphHandles.setHandlesBounds (465.0f * s, 50.0f * s, 110.0f * s + 10.0f * s, 365.0f * s, s, 10.0f * s);
        zoomSelector.setSelectorBounds (s, lw, processor.pluginSize);
        allMonitors.gainMonitors.setMonitorLayout (column, s, channels);
        /* At scale 1 the side ruler starts at column + 90, with y at 85. */
        sideGrRuler.setRulerBounds (column + 118.0f * s - 28.0f * s, 25.0f * s + 20.0f * s + 50.0f * s - 10.0f * s,
                                    28.0f * s, 295.0f * s, s);
        zoomLabel2.setButtonBounds (column + 30.0f * s, 376.0f * s, 30.0f * s, 24.0f * s, s);
        thresholdThumb.setThumbBounds (column, 95.0f * s, 30.0f * s, 277.0f * s);
    }

    /** What the control panel does for a new zoom value (dB). */
    void applyZoom (float z)
    {
        /* The processor's zoom and label step are stored before any component is told to refresh,
           since several components were built with references to these values. */
        processor.graphZoom.store (z);
        processor.graphLabelStep.store (CompGraph::labelStepForZoom (z));
        graphHandles.repaint();
        sideGrRuler.repaint();
        thresholdThumb.updateLine();
        allMonitors.gainMonitors.updateZoom();
        zoomSelector.showZoom (z);
        zoomLabel2.showZoom (z);
    }

    /** The whole window painted into an image by the software renderer. */
    juce::Image paintWindow()
    {
        /* A cleared ARGB software image the size of the window; passing false to
           paintEntireComponent keeps each component's alpha level. */
        juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        window.paintEntireComponent (g, false);
        return image;
    }

    ZanOrvoAudioProcessor& processor;
    Window window;
    ZoomSelector zoomSelector;
    ZoomLabel2 zoomLabel2;
    GraphWindow graphWindow;
    GraphHandles graphHandles;
    Volume_Ruler volumeRuler;
    ThresholdMonitorThumb thresholdThumb;
    AllMonitors allMonitors;
    SideGR_Ruler sideGrRuler;
    /* The scale from the last layOut, or 1 until it first runs. */
    float scale = 1.0f;
};
