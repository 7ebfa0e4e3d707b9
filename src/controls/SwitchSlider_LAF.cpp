/*
 * Draws slider-based switches from shapes prepared at layout time. layoutShapes reads the editor's
 * scale and line width, sizes the thumb and track and builds their rounded outlines, and
 * subclasses then add an icon through prepareIcon. getSliderLayout keeps the thumb's centre half a
 * thumb from each end. drawLinearSlider paints the track, the optional clipped fill, the thumb and
 * the icon, moving the thumb and icon to the slider position. Nothing is painted until a layout
 * has completed.
 */
#include "controls/SwitchSlider_LAF.h"

#include "controls/GlobalHeight.h"
#include "shared/ZanPalette.h"

#include <cmath>

namespace
{
constexpr float cornerRadius = 2.0f;      // design pixels
constexpr float iconLineThickness = 1.2f; // design pixels
} // namespace

SwitchSlider_LAF::SwitchSlider_LAF (bool wholePixelsToUse, bool withFillToUse)
    : thumbColour (ZAN_BEIGE), iconColour (_ZAN_BACKGROUND), fillColour (ZAN_RED), wholePixels (wholePixelsToUse),
      withFill (withFillToUse)
{
}

juce::Slider::SliderLayout SwitchSlider_LAF::getSliderLayout (juce::Slider& slider)
{
    const auto width = slider.getWidth();
    // The travel is the width less one thumb. For example, width 60 with a 29.5 thumb gives 31
    // with whole pixels (60 - 29) and 30 in float (30.5 truncated).
    const auto travel = wholePixels ? width - (int)thumbWidth : (int)((float)width - thumbWidth);

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { (int)thumbHalfWidth, 0, std::max (0, travel), slider.getHeight() };
    return layout;
}

void SwitchSlider_LAF::layoutShapes (float thumbShare, float w, float h, bool framed, bool roundedLeft)
{
    // Cleared first, so a failed layout leaves no stale shapes and drawLinearSlider paints
    // nothing.
    laidOut = false;
    for (auto* shape : { &trackShape, &fillShape, &thumbShape })
        shape->path.clear();

    const auto& global = GlobalHeight::getInstance();
    lookScale = global.scale;
    lookLineWidth = global.lineWidth;
    const auto frame = framed ? lookLineWidth : 0.0f;
    // A frame takes one line width off both the thumb and the track. For example, w 40, share 0.5
    // and line width 1 give a thumb of 19 and a track of 39.
    const auto thumbW = thumbShare * w - frame;
    const auto trackW = w - frame;

    // A size that is not finite would reach integer conversions of the slider layout.
    if (!std::isfinite (thumbW) || !std::isfinite (trackW) || !std::isfinite (h))
        return;

    const auto s = lookScale;
    thumbWidth = thumbW;
    thumbHalfWidth = thumbW * 0.5f;
    trackHeight = h;
    trackHalfHeight = h * 0.5f;

    // The sizes are stored before this check. A zero or negative size therefore keeps them but
    // leaves laidOut false.
    if (thumbW <= 0.0f || trackW <= 0.0f || h <= 0.0f)
        return;

    const auto r = cornerRadius * s;
    const auto left = roundedLeft ? r : 0.0f;
    const auto prepare = [&] (NewRoundedCornersRect& shape, juce::Rectangle<float> bounds)
    {
        shape.drawOrFill = FILL;
        // Radii run top-left, top-right, bottom-right, bottom-left, so without roundedLeft only
        // the right corners are rounded.
        shape.cornerRadii = { left, r, r, left };
        shape.bounds = bounds;
        shape.pixelBounds = { (int)bounds.getX(), (int)bounds.getY(), (int)bounds.getWidth(), (int)bounds.getHeight() };
        shape.halfWidth = bounds.getWidth() * 0.5f;
        shape.halfHeight = bounds.getHeight() * 0.5f;
        shape.prepareRoundRectPath();
    };
    prepare (trackShape, { 0.0f, 0.0f, trackW, h });
    // The fill reuses the track's outline, and drawLinearSlider clips it at the slider position.
    prepare (fillShape, { 0.0f, 0.0f, trackW, h });
    // The thumb is centred on the origin, so translating it to (sliderPos, centre) at paint time
    // puts it in place.
    prepare (thumbShape, { -thumbHalfWidth, -trackHalfHeight, thumbW, h });
    laidOut = true;
}

void SwitchSlider_LAF::prepareIcon (const juce::Path& solid)
{
    iconSolid = solid;
    // Strokes iconPath into an outline, so both parts of the icon are painted with fillPath. The
    // stroke width uses the scale from the last layout, so call this after layoutShapes.
    juce::PathStrokeType (iconLineThickness * lookScale, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (iconLines, iconPath);
}

void SwitchSlider_LAF::drawLinearSlider (juce::Graphics& g, int, int, int, int height, float sliderPos, float, float,
                                         juce::Slider::SliderStyle, juce::Slider&)
{
    if (!laidOut || height <= 0)
        return;

    // With whole pixels an odd height centres lower in whole numbers: a height of 21 gives 10
    // instead of 10.5.
    const auto centreY = wholePixels ? (float)(height / 2) : (float)height * 0.5f;
    const auto atThumb = juce::AffineTransform::translation (sliderPos, centreY);

    g.setColour (SLIDER_PATH);
    trackShape.paint (g);

    if (withFill)
    {
        // The fill's right end lies under the thumb, so cutting the outline off at the slider position
        // draws what a fill ending there would.
        const juce::Graphics::ScopedSaveState state (g);
        // The clip keeps only the part left of sliderPos, widened to whole pixels.
        g.reduceClipRegion (
            juce::Rectangle<float> (0.0f, 0.0f, sliderPos, (float)height).getSmallestIntegerContainer());
        g.setColour (fillColour);
        fillShape.paint (g);
    }

    g.setColour (thumbColour);
    // Only the thumb's path is used here, filled and translated, so the thumb's own paint mode is
    // not involved.
    g.fillPath (thumbShape.path, atThumb);

    g.setColour (iconColour);
    g.fillPath (iconSolid, atThumb);
    g.fillPath (iconLines, atThumb);
}
