/*
 * Lays out and paints the meter component: per channel an input and an output level bar and a
 * gain-reduction bar, plus the readouts, captions, rulers and button the editor shows beside them.
 * setMonitorLayout derives every size from the editor scale and channel count and keeps the
 * results (left edge, channels laid out, scale, bar thickness, meter length, gradient anchor) for
 * rebuildGradient, paint and setChannelCount to reuse. rebuildGradient builds the level-bar
 * gradient from the zoom and offset and draws the level bars at full length into an image. paint
 * copies each bar's shown part from that image when it matches the component's size, and otherwise
 * fills the gradient directly.
 */
#include "editor/GainMonitors.h"

#include "controls/ControlGeometry.h"
#include "controls/SideChainButton_LAF.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "shared/ZanFont.h"
#include "shared/ZanPalette.h"

#include <algorithm>

namespace
{
constexpr float levelResetDb = -100.0f;
constexpr float gainResetDb = 0.0f;
constexpr float initialFallBack = 0.025f;
constexpr float fallBackPerZoomDb = 0.00085f; // fall-back speed for a zoom: this times the zoom plus the base
constexpr float fallBackBase = 0.0715f;
constexpr float greenEndFactor = -684.00006f; // green end of the gradient: the anchor times this over the zoom
constexpr float yellowPosition = 0.5f;
constexpr juce::uint8 trackAlpha = 0x66;
// The meter arrays hold two channels, so every channel count is limited to this.
constexpr int mostChannels = 2;

// Design values at scale 1, x relative to the meter column.
constexpr float designColumnsWidth = 90.0f; // one group of bars (input, output or gain reduction)
constexpr float designGroupCount = 3.0f;
constexpr float designMeterTop = 95.0f;
constexpr float designMeterHeight = 277.0f;
constexpr float designMeterWidth = 148.0f;
constexpr float designGradientAnchor = 6.0f;
constexpr float designGainReductionGap = 58.0f; // from the output bars to the gain-reduction bars
constexpr float designButtonTop = 380.0f;
constexpr float designButtonHeight = 16.0f;
constexpr float designButtonRadius = 2.0f;
constexpr float designCaptionTop = 61.0f;
constexpr float designCaptionHeight = 14.0f;
constexpr float designCaptionFont = 11.0f;
constexpr float designReadoutTop = 75.0f;
constexpr float designReadoutWidth = 30.0f;
constexpr float designReadoutHeight = 20.0f;
constexpr float designReadoutFont = 10.0f;
constexpr float designGainReadoutX = 118.0f;
} // namespace

// Each meter reads its own processor value but raises its group's readout, so both channels of a
// group share one peak readout.
GainMonitors::GainMonitors (ZanOrvoAudioProcessor& p)
    : inputPeakLabel (levelResetDb), outputPeakLabel (levelResetDb),
      grPeakLabel (gainResetDb), inputMeters{ { { p.inputPeak[0], p.graphZoom, p.zoomOffset, inputPeakLabel.value },
                                                { p.inputPeak[1], p.graphZoom, p.zoomOffset, inputPeakLabel.value } } },
      outputMeters{ { { p.outputPeak[0], p.graphZoom, p.zoomOffset, outputPeakLabel.value },
                      { p.outputPeak[1], p.graphZoom, p.zoomOffset, outputPeakLabel.value } } },
      grMeters{ { { p.gainReduction[0], p.graphZoom, p.zoomOffset, grPeakLabel.value },
                  { p.gainReduction[1], p.graphZoom, p.zoomOffset, grPeakLabel.value } } },
      scMonitorButton (std::make_unique<SideChainButton_LAF>()),
      gainMonitorRuler (p.graphZoom, p.zoomOffset, p.graphLabelStep),
      grMonitorRuler (p.graphZoom, p.zoomOffset, p.graphLabelStep), captionColour (ZAN_BEIGE),
      meterChannelsPtr (&p.meterChannels), graphZoom (&p.graphZoom), zoomOffset (&p.zoomOffset)
{
    // Only the level meters fall back; the gain-reduction meters are given no fall-back speed.
    // This start value holds until the first updateZoom.
    for (auto* meters : { &inputMeters, &outputMeters })
        for (auto& meter : *meters)
            meter.fallBack.store (initialFallBack);

    setComponentID ("gainMonitors");
    scMonitorButton.setComponentID ("scMonitorButton");
    inCaption.setComponentID ("inCaption");
    outCaption.setComponentID ("outCaption");
    grCaption.setComponentID ("grCaption");
    inputPeakLabel.setComponentID ("inputPeakLabel");
    outputPeakLabel.setComponentID ("outputPeakLabel");
    grPeakLabel.setComponentID ("grPeakLabel");

    // paint fills the whole area with the background, so nothing behind it needs repainting.
    setOpaque (true);
    // Built now, so that bars moved before the first zoom change have colours to fill with.
    rebuildGradient();
}

// Never more than the last layout placed: with meterChannels at 2 but one channel laid out, paint
// draws one bar per group.
int GainMonitors::channelsShown() const
{
    return std::min (juce::jlimit (0, mostChannels, meterChannelsPtr->load()), laidOutChannels);
}

void GainMonitors::setMonitorLayout (float left, float s, int channels)
{
    // Returns before any stored layout value changes, so a bad call keeps the previous layout
    // whole.
    if (!isFiniteLayout ({ left, s }))
        return;

    const int n = juce::jlimit (0, mostChannels, channels);
    // Channels split a fixed group width: at scale 1, two channels give 90 / 6 = 15 px bars and
    // one channel 30 px, so groupWidth is 30 × scale either way. With zero channels, every width
    // is 0.
    const float column = n > 0 ? designColumnsWidth * s / (designGroupCount * static_cast<float> (n)) : 0.0f;
    const float groupWidth = static_cast<float> (n) * column;
    const float meterTop = designMeterTop * s;
    const float meterHeight = designMeterHeight * s;
    // Relative to left: past the input and output groups plus the gap, which is 58 + 60 = 118 at
    // scale 1.
    const float gainReductionX = designGainReductionGap * s + 2.0f * groupWidth;
    layoutLeft = left;
    laidOutChannels = n;

    const float radius = designButtonRadius * s;
    scMonitorButton.buttonLook->setCornerRadii ({ radius, radius, radius, radius });
    scMonitorButton.setButtonSize (left, designButtonTop * s, groupWidth, designButtonHeight * s, s);

    meterScale = s;
    gradientAnchor = designGradientAnchor * s;
    // One scale of margin on each side of a bar's column.
    barThickness = n > 0 ? column - 2.0f * s : 0.0f;
    meterLength = meterHeight - 2.0f * s;
    for (int i = 0; i < n; ++i)
    {
        const auto fi = static_cast<float> (i);
        const auto fn = static_cast<float> (n);
        // Bar x values are relative to this component, whose left edge is the meter column.
        inputMeters[(size_t)i].setMonitorBounds (fi * column, meterTop, column, meterHeight, meterScale);
        outputMeters[(size_t)i].setMonitorBounds ((fn + fi) * column, meterTop, column, meterHeight, meterScale);
        // The same x as gainReductionX, plus the channel's column within its group.
        grMeters[(size_t)i].setMonitorBounds ((2.0f * fn + fi) * column + designGainReductionGap * s, meterTop, column,
                                              meterHeight, meterScale);
    }
    // The component starts one scale above the meters' top.
    setBounds (truncatedBounds (left, meterTop - s, designMeterWidth * s, meterHeight));

    // One ruler spans the input and output groups together; the other spans only the
    // gain-reduction group.
    gainMonitorRuler.setRulerBounds (left, meterTop, 2.0f * groupWidth, meterLength, s);
    grMonitorRuler.setRulerBounds (left + gainReductionX, meterTop, groupWidth, meterLength, s);
    // The same rounding as the bars' ends, so that a bar at rest is never found short of it.
    restY = static_cast<float> (inputMeters[0].snappedY (meterLength + s));

    const auto readoutFont = zanFontPlain().withHeight (designReadoutFont * s);
    for (auto* readout : { &grPeakLabel, &inputPeakLabel, &outputPeakLabel })
        readout->setFont (readoutFont);

    const auto captionFont = zanFontPlain().withHeight (designCaptionFont * s);
    const float captionTop = designCaptionTop * s;
    const float captionHeight = designCaptionHeight * s;
    const float groupsWidth = designColumnsWidth * s;
    inCaption.setFont (captionFont);
    inCaption.setBounds (truncatedBounds (left, captionTop, groupWidth, captionHeight));
    outCaption.setFont (captionFont);
    outCaption.setBounds (truncatedBounds (left + groupWidth, captionTop, groupWidth, captionHeight));
    grCaption.setFont (captionFont);
    // The caption is wider than its group by the full groups' width and is centred over it: at
    // scale 1 it is 90 px wide, starting 30 px left of the group, at left + 88.
    grCaption.setBounds (truncatedBounds (left + gainReductionX - (groupsWidth - groupWidth) / 2.0f, captionTop,
                                          groupsWidth, captionHeight));

    const float readoutTop = designReadoutTop * s;
    const float readoutWidth = designReadoutWidth * s;
    const float readoutHeight = designReadoutHeight * s;
    inputPeakLabel.setBounds (truncatedBounds (left, readoutTop, readoutWidth, readoutHeight));
    outputPeakLabel.setBounds (truncatedBounds (left + readoutWidth, readoutTop, readoutWidth, readoutHeight));
    // At scale 1 this is 118, the same x as the gain-reduction group.
    grPeakLabel.setBounds (truncatedBounds (left + designGainReadoutX * s, readoutTop, readoutWidth, readoutHeight));

    // Must follow setBounds and the bar placement, because the bar picture takes the component's
    // new size and the bars' new ends.
    rebuildGradient();
    repaint();
}

// Reuses the last layout's left edge and scale; before any layout these are 0 and 1.
void GainMonitors::setChannelCount (int channels)
{
    const int n = juce::jlimit (0, mostChannels, channels);
    meterChannelsPtr->store (n);
    setMonitorLayout (layoutLeft, meterScale, n);
}

void GainMonitors::updateZoom()
{
    // For example, a zoom of -60 gives -60 × 0.00085 + 0.0715 = 0.0205, and a zoom of 0 gives the
    // base 0.0715.
    const float fallBack = graphZoom->load() * fallBackPerZoomDb + fallBackBase;
    for (auto* meters : { &inputMeters, &outputMeters })
        for (auto& meter : *meters)
            meter.fallBack.store (fallBack);

    rebuildGradient();
    // Only the laid-out channels have bounds to replot.
    for (int ch = 0; ch < laidOutChannels; ++ch)
    {
        inputMeters[(size_t)ch].replot();
        outputMeters[(size_t)ch].replot();
        grMeters[(size_t)ch].replot();
    }

    repaint();
    // The rulers are separate components, so the repaint of this one does not reach them.
    gainMonitorRuler.repaint();
    grMonitorRuler.repaint();
}

void GainMonitors::rebuildGradient()
{
    const float z = graphZoom->load();
    // Moves the gradient with the offset in pixels of the meter: with zoom -60, offset 6 and
    // length 273, the shift is 27.3 px down.
    const float shift = -zoomOffset->load() * meterLength / z;
    // A vertical gradient, as both ends lie at x 0. The green end's y is the anchor times the
    // factor over the zoom: at scale 1 and zoom -60, about 68.4 before the shift.
    barGradient = juce::ColourGradient (ZAN_RED, 0.0f, gradientAnchor + shift, ZAN_GREEN, 0.0f,
                                        gradientAnchor * greenEndFactor / z + shift, false);
    barGradient.addColour (yellowPosition, ZAN_YELLOW);

    // Filling a gradient costs several times more than copying pixels: the level bars are drawn once at full
    // length here, and painting copies the part each bar shows.
    prepareLevelBarsPicture();
}

void GainMonitors::updateGainLabel (LevelLabel& label)
{
    // The text always follows the value, but the colour turns red only on the first crossing above
    // 0 dB. Only the label's own reset clears the flag and restores the colour.
    const float v = label.value.load();
    label.setText (LevelLabel::levelText (v), juce::dontSendNotification);
    if (v > 0.0f && !label.overFlag.load())
    {
        label.overFlag.store (true);
        label.setColour (juce::Label::textColourId, ZAN_RED);
    }
}

juce::Rectangle<float> GainMonitors::barColumn (const GR_MonitorGraph& bar, float y0, float y1) const
{
    // Centred on the bar's x with the stored thickness; y0 and y1 may come in either order.
    const float half = barThickness / 2.0f;
    return juce::Rectangle<float>::leftTopRightBottom (bar.barX - half, std::min (y0, y1), bar.barX + half,
                                                       std::max (y0, y1));
}

void GainMonitors::prepareLevelBarsPicture()
{
    // With no size, the picture is left empty instead of being drawn.
    if (getWidth() <= 0 || getHeight() <= 0)
    {
        levelBarsPicture = {};
        return;
    }

    // Opaque RGB is enough, because the image is filled with the background before anything else
    // is drawn on it.
    levelBarsPicture = juce::Image (juce::Image::RGB, getWidth(), getHeight(), false, juce::SoftwareImageType());
    juce::Graphics g (levelBarsPicture);
    g.fillAll (_ZAN_BACKGROUND);
    g.setGradientFill (barGradient);
    for (auto* meters : { &inputMeters, &outputMeters })
        for (size_t ch = 0; ch < static_cast<size_t> (laidOutChannels); ++ch)
        {
            // As high as a bar's end can be rounded, which may lie above its track.
            const auto& bar = (*meters)[ch];
            const auto top = std::min (bar.trackEnd.y, static_cast<float> (bar.snappedY (bar.trackEnd.y)));
            // The full bar, from its start up to the highest end it can show.
            g.fillRect (barColumn (bar, bar.getStartY(), top));
        }
}

void GainMonitors::paint (juce::Graphics& g)
{
    // Each bar covers part of its track: the track is filled only where the bar leaves it, in its colour over
    // the background, so that no pixel is filled twice or blended.
    static const auto levelTrack = _ZAN_BACKGROUND.overlaidWith (ZAN_GREEN.withAlpha (trackAlpha));
    static const auto gainTrack = _ZAN_BACKGROUND.overlaidWith (ZAN_RED.withAlpha (trackAlpha));
    const auto n = static_cast<size_t> (channelsShown());
    // The picture is copied only when its size matches; after a resize that has not yet rebuilt
    // it, painting falls back to filling the gradient.
    const bool pictureFits = levelBarsPicture.getBounds() == getLocalBounds();

    g.fillAll (_ZAN_BACKGROUND);
    for (auto* meters : { &inputMeters, &outputMeters })
        for (size_t ch = 0; ch < n; ++ch)
        {
            const auto& bar = (*meters)[ch];
            g.setColour (levelTrack);
            // The track part above the bar's end; when the end reaches or passes the track's end,
            // the max makes this empty.
            g.fillRect (barColumn (bar, bar.trackEnd.y, std::max (bar.trackEnd.y, bar.getEndY())));

            const auto area = barColumn (bar, bar.getStartY(), bar.getEndY());
            if (pictureFits)
            {
                // The bar at full length, cut at its end: whole pixels, edges included.
                const auto pixels = area.getSmallestIntegerContainer();
                // Source and destination are the same rectangle, because the picture uses this
                // component's coordinates.
                g.drawImage (levelBarsPicture, pixels.getX(), pixels.getY(), pixels.getWidth(), pixels.getHeight(),
                             pixels.getX(), pixels.getY(), pixels.getWidth(), pixels.getHeight());
            }
            else
            {
                g.setGradientFill (barGradient);
                g.fillRect (area);
            }
        }

    for (size_t ch = 0; ch < n; ++ch)
    {
        // Gain-reduction bars are solid red, with their track filled from the bar's end to the
        // track's end.
        const auto& bar = grMeters[ch];
        g.setColour (gainTrack);
        g.fillRect (barColumn (bar, bar.getEndY(), bar.trackEnd.y));
        g.setColour (ZAN_RED);
        g.fillRect (barColumn (bar, bar.getStartY(), bar.getEndY()));
    }
}
