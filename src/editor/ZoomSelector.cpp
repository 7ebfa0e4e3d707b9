/*
 * Lays out the zoom tab label and the six-step zoom switch in one row, centred on the display's
 * span, and shows the zoom as text in the label.
 */
#include "editor/ZoomSelector.h"

#include "controls/ControlGeometry.h"
#include "editor/ZoomLabel2.h"

#include <cmath>

namespace
{
// Design values at scale 1: the selector is centred on a span of the display's width.
constexpr float designSpanX = 510.0f;
constexpr float designSpanWidth = 275.0f;
constexpr float designTop = 380.0f;
constexpr float designHeight = 16.0f;
constexpr float designTabWidth = 50.0f;
constexpr float designSwitchStep = 30.0f; // one of the switch's six steps
constexpr float switchSteps = 6.0f;
// Room after the switch, each part rounded on its own.
constexpr float designTrailingGap = 20.0f;
constexpr float designTrailingEnd = 16.0f;
} // namespace

ZoomSelector::ZoomSelector()
{
    setComponentID ("zoomSelector");
    zoomSwitch.setComponentID ("zoomSwitch");
    zoomLabel.setComponentID ("zoomLabel");
    zoomLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (zoomLabel);
    addAndMakeVisible (zoomSwitch);
}

ZoomSelector::~ZoomSelector() = default;

void ZoomSelector::setSelectorBounds (float s, float lineWidth, PluginSize const& size)
{
    if (!isFiniteLayout ({ s, lineWidth }))
        return;

    const float tabWidth = std::round (designTabWidth * s);
    const float height = std::round (designHeight * s);
    const float switchStep = std::round (designSwitchStep * s);
    // The row's width is the six steps, each with a line width, plus the tab. At scale 1 with a
    // line width of 1: 6 × 31 + 50 = 236, so the left edge is 510 + (275 - 236) / 2 = 529.5 before
    // truncation.
    const float rowWidth = switchSteps * (switchStep + lineWidth) + tabWidth;

    // Extra room after the row is rounded gap by gap: 20 + 16, giving a width of 272 at scale 1.
    setBounds (truncatedBounds (designSpanX * s + (designSpanWidth * s - rowWidth) / 2.0f, designTop * s,
                                rowWidth + std::round (designTrailingGap * s) + std::round (designTrailingEnd * s),
                                height));
    zoomLabel.setLabelBounds (0.0f, 0.0f, tabWidth, height, s);
    // The switch starts one line width past the tab. At scale 1 it sits at x 51 and is 181 wide.
    zoomSwitch.setSwitchBounds (tabWidth + lineWidth, 0.0f, switchSteps * switchStep + lineWidth, height, size);
}

void ZoomSelector::showZoom (double zoom)
{
    zoomLabel.setText (ZoomLabel2::zoomText (zoom), juce::dontSendNotification);
}
