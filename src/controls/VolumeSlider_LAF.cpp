/*
 * Draws the vertical fader: a rounded dark track down the middle, a value bar between the track's
 * middle and the slider position, and a rounded thumb with a line across it. rescaleComponent
 * resizes the thumb and the margins, and getSliderLayout insets the travel by the margin at top
 * and bottom. buildShapes prepares the track and thumb outlines. drawLinearSlider returns without
 * painting when prepareFor fails, and otherwise places the bar and thumb from the slider position
 * at each paint.
 */
#include "controls/VolumeSlider_LAF.h"

#include "shared/ZanPalette.h"

namespace
{
// Design sizes at scale 1, in pixels unless said otherwise.
constexpr float designThumbOuterWidth = 30.0f;
constexpr float designThumbOuterHeight = 20.0f;
constexpr float thumbShrink = 4.0f; // the thumb is this much narrower and lower than its box
constexpr float designTrackInset = 10.0f;
constexpr float trackWidthShare = 0.07f; // track and value bar, of the fader's width
constexpr float thumbCorner = 2.0f;
constexpr float thumbLineThickness = 2.0f;
} // namespace

VolumeSlider_LAF::VolumeSlider_LAF()
    : thumbArea (0.0f, 0.0f, designThumbOuterWidth - thumbShrink, designThumbOuterHeight - thumbShrink),
      thumbOuterWidth (designThumbOuterWidth), thumbOuterHeight (designThumbOuterHeight), trackInset (designTrackInset),
      primaryColour (ZAN_RED), secondaryColour (ZAN_BEIGE)
{
}

void VolumeSlider_LAF::rescaleComponent (const float& scale)
{
    thumbOuterWidth = designThumbOuterWidth * scale;
    thumbOuterHeight = designThumbOuterHeight * scale;
    trackInset = designTrackInset * scale;
    // The thumb stays 4 scaled units smaller than its outer box. For example, scale 1.5 gives an
    // outer box of 45 by 30 and a thumb of 39 by 24.
    thumbArea.setSize (thumbOuterWidth - thumbShrink * scale, thumbOuterHeight - thumbShrink * scale);
    Rotary_LAF_interface::rescaleComponent (scale);
}

juce::Slider::SliderLayout VolumeSlider_LAF::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // The travel starts trackInset below the top and is two insets shorter than the slider,
    // clamped to 0. For example, height 200 at scale 1 gives travel from 10 to 190.
    layout.sliderBounds = { 0, (int)trackInset, slider.getWidth(),
                            std::max (0, (int)((float)slider.getHeight() - 2.0f * trackInset)) };
    return layout;
}

bool VolumeSlider_LAF::buildShapes (juce::Rectangle<int> area, float, float)
{
    const auto s = drawScale;
    // Returns false before touching any shape when the scale or the area cannot be drawn, or when
    // the thumb has no size.
    if (!scaleIsDrawable() || area.isEmpty() || thumbArea.isEmpty())
        return false;

    const auto width = (float)area.getWidth();
    trackCentreX = (float)area.getX() + 0.5f * width;
    // The bar is 7 percent of the area's width, so a 100-pixel-wide area gives a bar 7 wide.
    barWidth = trackWidthShare * width;
    lineThickness = thumbLineThickness * s;

    juce::Path track;
    track.startNewSubPath (trackCentreX, (float)area.getY());
    track.lineTo (trackCentreX, (float)area.getBottom());
    // Stroking a vertical line with rounded caps rounds the track's ends, extending them half a
    // bar width past the area.
    juce::PathStrokeType (barWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (trackOutline, track);

    thumbOutline.clear();
    // The thumb's outline is built at the origin and is translated to thumbArea's position at each
    // paint.
    thumbOutline.addRoundedRectangle (0.0f, 0.0f, thumbArea.getWidth(), thumbArea.getHeight(), thumbCorner * s);
    return true;
}

void VolumeSlider_LAF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                                         float, juce::Slider::SliderStyle, juce::Slider&)
{
    // The fader's angles never change; its shapes depend on the area alone.
    if (!prepareFor ({ x, y, width, height }, 0.0f, 0.0f))
        return;

    g.setColour (SLIDER_PATH);
    g.fillPath (trackOutline);

    // The value bar grows up or down from the middle of the track.
    const auto middle = (float)y + 0.5f * (float)height;
    g.setColour (primaryColour);
    g.fillRect (juce::Rectangle<float> (trackCentreX - 0.5f * barWidth, std::min (middle, sliderPos), barWidth,
                                        std::abs (sliderPos - middle)));

    // The thumb is centred across on half the width, rounded down for odd widths, and centred
    // vertically on the slider position.
    thumbArea.setPosition ((float)(width / 2) - 0.5f * thumbArea.getWidth(), sliderPos - 0.5f * thumbArea.getHeight());
    g.setColour (secondaryColour);
    g.fillPath (thumbOutline, juce::AffineTransform::translation (thumbArea.getPosition()));

    g.setColour (primaryColour);
    // The line spans the thumb's full width and is lineThickness tall, centred in the thumb.
    g.fillRect (thumbArea.withSizeKeepingCentre (thumbArea.getWidth(), lineThickness));
}
