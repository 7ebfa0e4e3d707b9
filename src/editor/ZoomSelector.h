#pragma once

#include "controls/SwitchZoom.h"
#include "controls/ZoomLabel.h"

/** Holds the display's zoom value: the zoom switch and a tab showing the zoom as a number. The editor keeps
    it hidden and lets the user change the zoom through `ZoomLabel2`. */
class ZoomSelector : public juce::Component
{
public:
    ZoomSelector();
    ~ZoomSelector() override;

    /** Places the selector (editor coordinates) with its tab and switch for the editor scale and line width.
        Reads the scale holder through the switch, so call it where the editor lays out. Values that are not
        finite leave it as it was. */
    void setSelectorBounds (float scale, float lineWidth, PluginSize const& size);

    /** Shows a zoom value (dB) on the tab as a whole number without sign. */
    void showZoom (double zoom);

    SwitchZoom zoomSwitch;
    ZoomLabel zoomLabel;
};
