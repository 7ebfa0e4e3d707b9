// The editor's layout: every placement from the design at 710 x 421, multiplied by the scale (height / 421)
// in single precision and truncated into component bounds. The design values are in pixels at scale 1.

#include "editor/ZanOrvoAudioProcessorEditor.h"

#include "controls/ControlGeometry.h"
#include "controls/GlobalHeight.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "shared/ZanConstants.h"
#include "shared/ZanFont.h"

#include <cmath>

namespace
{
// Labels of the controls.
constexpr float labelFontSize = 12.0f;
constexpr float nameFontSize = 25.0f;
constexpr float nameKerning = 0.02f;
constexpr float titleHeight = 14.0f;
constexpr float valueLabelWidth = 50.0f;
constexpr float valueLabelHeight = 20.0f;
constexpr float endLabelWidth = 40.0f;
constexpr float endLabelHeight = 11.0f;
constexpr float captionRaise = 20.0f;   // a caption's top above its control
constexpr float captionOverhang = 6.0f; // on each side of its control
constexpr float cornerRadius = 2.0f;

// A knob's end labels: where its width is at most `narrowKnob` they spread less and sit lower.
constexpr float narrowKnob = 50.0f;
constexpr float narrowSpread = 0.3f, wideSpread = 0.28f;        // share of the knob's width off its centre
constexpr float narrowLabelRise = -5.0f, wideLabelRise = -7.0f; // relative to the knob's bottom

// Faders and the two buttons below them.
constexpr float faderLeft = 25.0f;
constexpr float faderWidth = 30.0f;
constexpr float faderMargin = 20.0f; // taken off the fader span at each end
constexpr float faderDrop = 58.0f;   // below the top margin
constexpr float faderSpan = 332.0f;
constexpr float outputFaderRight = 120.0f;
constexpr float bottomRowTop = 380.0f; // the buttons under the faders, the look-ahead switch
constexpr float bottomRowHeight = 16.0f;

// Knobs: three columns and three rows.
constexpr float knobSize = 70.0f;
constexpr float leftColumn = 170.0f, middleColumn = 280.0f, rightColumn = 390.0f;
constexpr float topRow = 80.0f, middleRow = 190.0f, bottomRow = 300.0f;
constexpr float diodeLeft = 400.0f, diodeSize = 50.0f;

// Switches and the side-chain tile.
constexpr float switchLeft = 395.0f, switchWidth = 60.0f, switchHeight = 16.0f;
constexpr float holdTop = 247.0f;
constexpr float aheadTitleLeft = 380.0f, aheadTitleWidth = 90.0f, aheadTitleDrop = 302.0f; // below the top row
constexpr float tileLeft = 283.0f, tileTop = 306.0f, tileWidth = 60.0f;
constexpr float sideChainHeight = 20.0f, auditionHeight = 34.0f;

// The fader scale between the faders.
constexpr float volumeRulerWidth = 35.0f;

// The level display: the decibel numbers, the threshold line over the input meters, the gain-reduction
// numbers and the zoom button, the last three from the meter column.
constexpr float graphLeft = 465.0f, graphTop = 50.0f, graphWidth = 110.0f, graphHeight = 365.0f;
constexpr float meterTop = 95.0f, meterHeight = 277.0f, thumbWidth = 30.0f;
constexpr float grNumbersWidth = 28.0f, grNumbersHeight = 295.0f;
// The gain-reduction numbers start at the display's top margin, a label box and the graph's drop, less half a
// label box.
constexpr float displayMargin = 25.0f, labelBox = 20.0f, graphDrop = 50.0f, halfLabelBox = 10.0f;
constexpr float zoomButtonOffset = 30.0f, zoomButtonTop = 376.0f, zoomButtonWidth = 30.0f, zoomButtonHeight = 24.0f;

// Master knob, from the right edge.
constexpr float meterColumnFromRight = 188.0f;
constexpr float grColumnOffset = 118.0f, masterInset = 5.0f, masterTop = 378.0f, masterSize = 20.0f;
constexpr float masterLabelFromRight = 65.0f, masterLabelInset = 15.0f, masterLabelTop = 403.0f;

// Top strip: name, logos, on/off button, resize corner.
constexpr float makerLogoFromRight = 81.0f, makerLogoInset = 17.5f, makerLogoTop = 15.0f, makerLogoWidth = 87.0f,
                makerLogoHeight = 25.0f;
constexpr float stripLeft = 25.0f;                     // the on/off button; name and logo follow it
constexpr float stripBase = 50.0f, stripRaise = 39.0f; // the name and the button hang from the base
constexpr float nameOffset = 41.0f, nameWidth = 80.0f, nameHeight = 36.0f;
constexpr float editionOffset = 112.0f, editionTop = 18.5f, editionWidth = 38.3f, editionHeight = 20.1f;
constexpr float bypassSize = 36.0f;
constexpr float cornerSide = 15.0f;
constexpr float presetStripWidth = 200.0f, presetStripTop = 16.0f, presetStripHeight = 20.0f;

juce::Font designFont (float height)
{
    return zanFontPlain().withHeight (height);
}

void place (juce::Component& component, float x, float y, float w, float h)
{
    component.setBounds (truncatedBounds (x, y, w, h));
}
} // namespace

void ZanOrvoAudioProcessorEditor::resized()
{
    // A host may hand the window an empty size; nothing is laid out for it and the stored height stays.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    *heightRef = (float)getHeight();

    // The scale is process-wide: set it right before this editor's pass, which alone reads it.
    auto& global = GlobalHeight::getInstance();
    global.set (*heightRef);
    editorScale = global.scale;
    editorLineWidth = global.lineWidth;
    scaledMargin.store (baseMargin * editorScale);
    scaledWidth = baseWidth * editorScale;

    setAllBounds ((float)getWidth(), (float)getHeight());
}

void ZanOrvoAudioProcessorEditor::buildSlider (MySlider& slider, juce::Slider::SliderStyle style, float const& x,
                                               float const& y, float const& w, float const& h,
                                               juce::String const& title, juce::String const& left,
                                               juce::String const& right)
{
    const auto s = editorScale;
    slider.setSliderBounds (x, y, w, h, *pluginSizeRef);

    if (style == juce::Slider::LinearVertical)
    {
        place (slider.descLabel, x, y - titleHeight * s, w, titleHeight * s);
        slider.valueEditLabel.setFont (designFont (labelFontSize * s));
        place (slider.valueEditLabel, x + (w - valueLabelWidth * s) / 2.0f, y + h, valueLabelWidth * s,
               valueLabelHeight * s);
    }
    else if (style == juce::Slider::RotaryVerticalDrag)
    {
        if (title.isNotEmpty())
            place (slider.descLabel, x, y - titleHeight * s, w, titleHeight * s);

        const bool narrow = narrowKnob * s >= w;
        const auto spread = narrow ? narrowSpread : wideSpread;
        const auto rise = narrow ? narrowLabelRise : wideLabelRise;
        const auto labelX = x + w / 2.0f - endLabelWidth / 2.0f * s;
        const auto labelY = y + h + rise * s;
        if (left.isNotEmpty())
            place (slider.leftLabel, labelX - spread * w, labelY, endLabelWidth * s, endLabelHeight * s);
        if (right.isNotEmpty())
            place (slider.rightLabel, labelX + spread * w, labelY, endLabelWidth * s, endLabelHeight * s);

        slider.valueEditLabel.setFont (designFont (labelFontSize * s));
        place (slider.valueEditLabel, x, y + h, w, valueLabelHeight * s);
    }
}

void ZanOrvoAudioProcessorEditor::buildToggleButton (MyToggle_Button& button, float const& x, float const& y,
                                                     float const& w, float const& h)
{
    const auto s = editorScale;
    button.setButtonSize (x, y, w, h, editorScale);
    if (button.caption.getText().isNotEmpty())
    {
        button.caption.setFont (designFont (labelFontSize * s));
        place (button.caption, x - captionOverhang * s, y - captionRaise * s, w + 2.0f * captionOverhang * s,
               titleHeight * s);
    }
}

void ZanOrvoAudioProcessorEditor::buildSwitch (SwitchSlider& sw, float const& x, float const& y, float const& w,
                                               float const& h, juce::String const& title)
{
    const auto s = editorScale;
    sw.valueEditLabel.setFont (designFont (labelFontSize * s));
    place (sw.valueEditLabel, x, y + h, w, valueLabelHeight * s);
    sw.setSwitchBounds (x, y, w, h, *pluginSizeRef);
    if (title.isNotEmpty())
        place (sw.descLabel, x - captionOverhang * s, y - captionRaise * s, w + 2.0f * captionOverhang * s,
               titleHeight * s);
}

void ZanOrvoAudioProcessorEditor::setAllBounds (float const& width, float const& height)
{
    auto& g = compGraph;
    const auto s = editorScale;
    const auto lw = editorLineWidth;
    const auto W = width;
    const auto truncated = [] (float v) { return std::trunc (v); };
    const auto rounded = [] (float v) { return std::round (v); };
    const auto knob = juce::Slider::RotaryVerticalDrag;
    const auto fader = juce::Slider::LinearVertical;
    const auto radius = cornerRadius * s;

    makerLogo.setLogoBounds (W - makerLogoFromRight * s - makerLogoInset * s, makerLogoTop * s, makerLogoWidth * s,
                             makerLogoHeight * s, s);

    const auto faderX = truncated (faderLeft * s);
    const auto faderY = truncated (faderMargin * s) + faderDrop * s;
    const auto faderW = truncated (faderWidth * s);
    const auto faderH = truncated (faderSpan * s - 2.0f * truncated (faderMargin * s));
    const auto outputX = truncated (outputFaderRight * s - truncated (faderWidth * s));
    buildSlider (g.inputSlider, fader, faderX, faderY, faderW, faderH, "IN", {}, {});
    buildSlider (g.outputSlider, fader, outputX, faderY, faderW, faderH, "OUT", {}, {});
    g.volumeRuler.setRulerBounds (faderLeft * s + faderW, faderY, volumeRulerWidth * s, faderH, s);

    buildToggleButton (g.inputToSideChainButton, faderX, bottomRowTop * s, faderW, bottomRowHeight * s);
    g.inputToSideChainButton.buttonLook->setCornerRadii ({ radius, radius, radius, radius });
    buildToggleButton (g.feedbackButton, outputX, bottomRowTop * s, faderW, bottomRowHeight * s);
    g.feedbackButton.buttonLook->setCornerRadii ({ radius, radius, radius, radius });

    const auto knobW = truncated (knobSize * s);
    const auto buildKnob = [&] (MySlider& slider, float x, float y, float size)
    {
        buildSlider (slider, knob, x * s, y * s, size, size, slider.descLabel.getText(), slider.leftLabel.getText(),
                     slider.rightLabel.getText());
    };
    buildKnob (g.thresholdSlider, leftColumn, topRow, knobW);
    buildKnob (g.ratioSlider, middleColumn, topRow, knobW);
    buildKnob (g.kneeSlider, rightColumn, topRow, knobW);
    buildKnob (g.attackSlider, leftColumn, middleRow, knobW);
    buildKnob (g.releaseSlider, middleColumn, middleRow, knobW);
    buildKnob (g.diodeSlider, diodeLeft, middleRow, diodeSize * s);
    buildSwitch (g.holdSwitch, switchLeft * s, rounded (holdTop * s), switchWidth * s, rounded (switchHeight * s), {});
    buildKnob (g.scFilterSlider, leftColumn, bottomRow, knobW);

    const auto tileX = rounded (tileLeft * s);
    const auto tileY = rounded (tileTop * s);
    const auto tileW = rounded (tileWidth * s);
    const auto sideChainH = rounded (sideChainHeight * s);
    buildToggleButton (g.sideChainExtButton, tileX, tileY, tileW, sideChainH);
    g.sideChainExtButton.buttonLook->setCornerRadii ({ radius, radius, 0.0f, 0.0f });
    buildToggleButton (g.auditionButton, tileX, tileY + sideChainH + lw, tileW, rounded (auditionHeight * s));
    g.auditionButton.buttonLook->setCornerRadii ({ 0.0f, 0.0f, radius, radius });

    // The look-ahead title goes below its switch, where a click on it switches look-ahead on and off.
    const auto aheadH = rounded (switchHeight * s);
    buildSwitch (g.lookAheadSwitch, switchLeft * s, bottomRowTop * s, switchWidth * s, aheadH,
                 g.lookAheadSwitch.descLabel.getText());
    place (g.lookAheadSwitch.descLabel, aheadTitleLeft * s, topRow * s + aheadH + aheadTitleDrop * s,
           aheadTitleWidth * s, titleHeight * s);
    buildToggleButton (g.lookAheadButton, switchLeft * s, bottomRowTop * s, switchWidth * s, aheadH);
    g.lookAheadSwitch.switchLook->cornerRadii = { radius, radius, radius, radius };

    buildKnob (g.dryWetSlider, rightColumn, bottomRow, knobW);

    const auto margin = scaledMargin.load();
    const auto meterLeft = W - meterColumnFromRight * s;
    g.graphHandles.setHandlesBounds (graphLeft * s, graphTop * s, graphWidth * s + margin, graphHeight * s, s, margin);
    g.zoomSelector.setSelectorBounds (s, lw, *pluginSizeRef);
    g.allMonitors.gainMonitors.setMonitorLayout (meterLeft, s, processorRef.meterChannels.load());
    g.sideGrRuler.setRulerBounds (meterLeft + grColumnOffset * s - grNumbersWidth * s,
                                  displayMargin * s + labelBox * s + graphDrop * s - halfLabelBox * s,
                                  grNumbersWidth * s, grNumbersHeight * s, s);
    g.zoomLabel2.setButtonBounds (meterLeft + zoomButtonOffset * s, zoomButtonTop * s, zoomButtonWidth * s,
                                  zoomButtonHeight * s, s);

    g.masterSlider.setSliderBounds (meterLeft + grColumnOffset * s + masterInset * s, masterTop * s, masterSize * s,
                                    masterSize * s, *pluginSizeRef);
    const auto masterLabelX = W - masterLabelFromRight * s - masterLabelInset * s;
    place (g.masterSlider.descLabel, masterLabelX, masterLabelTop * s, valueLabelWidth * s, titleHeight * s);
    g.masterSlider.valueEditLabel.setFont (designFont (labelFontSize * s));
    place (g.masterSlider.valueEditLabel, masterLabelX, masterLabelTop * s, valueLabelWidth * s, valueLabelHeight * s);

    const auto stripY = stripBase * s - stripRaise * s;
    // The name's box reaches under the edition logo: its text runs from the box's left edge to where the logo
    // begins, the same share of the design at every size.
    nameLabel.setBorderSize ({ 1, 0, 1, (int)std::ceil ((nameOffset + nameWidth - editionOffset) * s) });
    nameLabel.setFont (designFont (nameFontSize * s).withExtraKerningFactor (nameKerning));
    place (nameLabel, nameOffset * s + stripLeft * s, stripY, nameWidth * s, nameHeight * s);
    editionLogo.setLogoBounds (editionOffset * s + stripLeft * s, editionTop * s, editionWidth * s, editionHeight * s,
                               s);
    buildToggleButton (g.bypassButton, stripLeft * s, stripY, bypassSize * s, bypassSize * s);
    g.thresholdThumb.setThumbBounds (meterLeft, meterTop * s, thumbWidth * s, meterHeight * s);

    presetComboBox.setBrowserBounds ((W - presetStripWidth * s) / 2.0f, presetStripTop * s, presetStripWidth * s,
                                     presetStripHeight * s, s);

    resizeCorner.setCornerBounds (width - cornerSide * s, height - cornerSide * s, cornerSide * s);
}
