/*
 * Paints each control into a transparent ARGB image and samples pixels at positions worked out
 * from the layout, at scales 1 and 2, to check each part's colour. looksLike compares colours
 * within 6 per channel. knobPixel reads a point by design radius and by turns clockwise from up.
 * ringPixels counts drawn pixels of the ring band between two shares of the sweep. layOutAt sets
 * the shared GlobalHeight before controls are built. Further tests cover switch layout by size,
 * degenerate sizes and knob hit testing.
 */
#include "SliderKinds.h"
#include "SliderTestRig.h"

#include "controls/LikeSwitchSlider_LAF.h"
#include "controls/SwitchHold_LAF.h"
#include "controls/SwitchZoom_LAF.h"
#include "shared/ZanPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

::testing::AssertionResult looksLike (juce::Colour actual, juce::Colour expected)
{
    // A difference of up to 6 in each channel, alpha included, counts as the same colour, which
    // absorbs antialiasing and blending.
    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int)a - (int)b) <= 6; };
    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed()) &&
        near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    // On failure both colours are printed with their alpha, so the trace shows what was drawn.
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not "
                                         << expected.toDisplayString (true);
}

juce::Image paintOf (juce::Component& c)
{
    // The image starts fully transparent, so untouched pixels read alpha 0; the blank and corner
    // checks rely on this.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

bool blank (const juce::Image& image)
{
    // Scans every pixel; the first with non-zero alpha ends the scan.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

class SliderLooks : public SliderTest
{
protected:
    // The scale is a multiple of ZAN_DESIGN_HEIGHT, so scale 1 is the design size.
    void layOutAt (float scale) { GlobalHeight::getInstance().set (ZAN_DESIGN_HEIGHT * scale); }
};

/** A pixel of a knob: `radius` design pixels from the centre at `turns` of a full turn clockwise from up. */
juce::Colour knobPixel (const juce::Image& image, float scale, float radius, float turns)
{
    // Integer halving: a 60-pixel image has its centre at 30, a 120-pixel image at 60.
    const auto centre = (float)(image.getWidth() / 2);
    const auto a = turns * twoPi;
    // sin gives x and minus cos gives y because screen y grows downward, so 0 turns points up and
    // 0.25 points right. At scale 1, radius 16 and 0 turns read pixel (30, 14).
    return image.getPixelAt ((int)std::floor (centre + scale * radius * std::sin (a)),
                             (int)std::floor (centre - scale * radius * std::cos (a)));
}

/** How many pixels of the ring band, between two fractions of the knob's sweep, are drawn: in `colour` when
    one is given (thin dashes cover pixels only partly, so only their colour is compared), else in any. */
int ringPixels (const juce::Image& image, float scale, float fromShare, float toShare,
                std::optional<juce::Colour> colour = {})
{
    const auto centre = (float)(image.getWidth() / 2);
    // The ring lies 4 scaled pixels outside a body inset by 8 on each side: a 60-pixel image at
    // scale 1 gives (60 - 16) / 2 + 4 = 26.
    const auto ringRadius = ((float)image.getWidth() - 16.0f * scale) * 0.5f + 4.0f * scale;
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto dx = (float)x + 0.5f - centre;
            const auto dy = (float)y + 0.5f - centre;
            // Pixel centres within one scaled pixel of that radius count as the ring band.
            if (std::abs (std::hypot (dx, dy) - ringRadius) > 1.0f * scale)
                continue;
            // atan2 (dx, -dy) measures clockwise from up, matching knobPixel.
            auto angle = std::atan2 (dx, -dy); // clockwise from up
            if (angle < 0.0f)
                angle += twoPi;
            // The default sweep runs from 0.6 to 1.4 turns.
            auto share = (angle / twoPi - 0.6f) / 0.8f;
            // Angles from 0 to 0.6 turns belong to the far end of the sweep. Adding 1/0.8 = 1.25
            // maps 0.2 turns to 0.75 and 0.4 turns to 1.0, so the gap below the sweep lands above
            // share 1, outside any window ending at or before 1.
            if (share < 0.0f)
                share += 1.0f / 0.8f;
            // Both bounds are exclusive.
            if (share <= fromShare || share >= toShare)
                continue;
            const auto pixel = image.getPixelAt (x, y);
            // With a colour given, only pixels whose alpha is above 64 count, each compared at
            // full alpha; without one, any drawn pixel counts.
            if (colour.has_value() ? pixel.getAlpha() > 64 && looksLike (pixel.withAlpha (1.0f), *colour)
                                   : pixel.getAlpha() > 0)
                ++n;
        }
    return n;
}

TEST_F (SliderLooks, KnobsDrawBodyDiscAndPointerInTheirColours)
{
    struct Colours
    {
        juce::Colour primary, secondary;
    };
    for (const float scale : { 1.0f, 2.0f })
        for (const Colours colours : { Colours{ ZAN_RED, ZAN_BEIGE }, Colours{ INACTIVE_KNOB, INACTIVE_BUTTON } })
        {
            SCOPED_TRACE (juce::String (scale) + " " + colours.primary.toDisplayString (true));
            layOutAt (scale);
            RotarySlider knob;
            knob.setRange (0.0, 1.0);
            // With the default sweep of 0.6 to 1.4 turns, half the range sits at 1.0 turn,
            // straight up, so the pointer runs along turn 0.
            knob.setValue (0.5); // pointer straight up
            knob.setSliderBounds (0, 0, 60 * scale, 60 * scale, defaultPluginSize);
            knob.knobLook.primaryColour = colours.primary;
            knob.knobLook.secondaryColour = colours.secondary;
            const auto image = paintOf (knob);

            // 60 pixels at scale 1: body 44 wide, inner disc 23.8 wide, ring radius 26.
            EXPECT_TRUE (looksLike (knobPixel (image, scale, 16.0f, 0.0f), colours.secondary)) << "pointer";
            // With the pointer up, radius 16 at half a turn and at a quarter turn lands on the
            // body, away from the pointer.
            EXPECT_TRUE (looksLike (knobPixel (image, scale, 16.0f, 0.5f), colours.primary)) << "body";
            EXPECT_TRUE (looksLike (knobPixel (image, scale, 16.0f, 0.25f), colours.primary)) << "body";
            EXPECT_TRUE (looksLike (knobPixel (image, scale, 8.0f, 0.3f), colours.secondary)) << "inner disc";
            // Radius 26 is the ring; the dots mark its ends at 0.6 and 1.4 turns.
            EXPECT_TRUE (looksLike (knobPixel (image, scale, 26.0f, 0.6f), colours.primary)) << "start dot";
            EXPECT_TRUE (looksLike (knobPixel (image, scale, 26.0f, 1.4f), colours.primary)) << "end dot";
            // Shares 0.05 to 0.95 stay clear of the end dots.
            EXPECT_GT (ringPixels (image, scale, 0.05f, 0.95f, colours.primary), 20) << "dashed ring";
            // The corner lies outside the round knob and must stay transparent.
            EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0) << "corner";
        }
}

TEST_F (SliderLooks, TheRatioRingIsSplitAroundItsDetent)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        layOutAt (scale);
        RatioSlider ratio;
        ratio.setRange (0.0, 9.9);
        ratio.setSliderBounds (0, 0, 60 * scale, 60 * scale, defaultPluginSize);
        const auto image = paintOf (ratio);

        // The ring must be red up to 0.75 of the sweep, empty from 0.78 to 0.84 and beige from
        // 0.86 to 0.97, with no pixel of the other colour in either stretch. The windows keep
        // clear of the boundaries between stretches.
        EXPECT_GT (ringPixels (image, scale, 0.05f, 0.75f, ZAN_RED), 20);
        EXPECT_EQ (ringPixels (image, scale, 0.05f, 0.75f, ZAN_BEIGE), 0);
        // No colour is passed, so any drawn pixel in the gap fails.
        EXPECT_EQ (ringPixels (image, scale, 0.78f, 0.84f), 0) << "the gap";
        EXPECT_GT (ringPixels (image, scale, 0.86f, 0.97f, ZAN_BEIGE), 3);
        EXPECT_EQ (ringPixels (image, scale, 0.86f, 0.97f, ZAN_RED), 0);
        EXPECT_TRUE (looksLike (knobPixel (image, scale, 26.0f, 1.4f), ZAN_BEIGE)) << "end dot";
    }
}

TEST_F (SliderLooks, TheMasterKnobIsGreyWithADarkDotAndBar)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        layOutAt (scale);
        MasterSlider master;
        master.setRange (-24.0, 24.0);
        // At 0, the middle of -24 to 24, the dot points up and the bar lies across.
        master.setValue (0.0); // dot up, bar across
        master.setSliderBounds (0, 0, 60 * scale, 60 * scale, defaultPluginSize);
        const auto image = paintOf (master);

        // 60 pixels at scale 1: body 58 wide; the dot's centre 20.3 above the centre.
        EXPECT_TRUE (looksLike (knobPixel (image, scale, 0.0f, 0.0f), _ZAN_BACKGROUND)) << "bar";
        // Radius 22 at 0.75 turns is to the left, on the bar across the middle.
        EXPECT_TRUE (looksLike (knobPixel (image, scale, 22.0f, 0.75f), _ZAN_BACKGROUND)) << "bar";
        EXPECT_TRUE (looksLike (knobPixel (image, scale, 20.3f, 0.0f), _ZAN_BACKGROUND)) << "dot";
        // Radius 10 straight up and 20 straight down fall between the bar and the dot, on the grey
        // body.
        EXPECT_TRUE (looksLike (knobPixel (image, scale, 10.0f, 0.0f), INACTIVE_BUTTON)) << "body";
        EXPECT_TRUE (looksLike (knobPixel (image, scale, 20.0f, 0.5f), INACTIVE_BUTTON)) << "body";
    }
}

TEST_F (SliderLooks, FadersDrawTrackValueBarAndThumb)
{
    for (const float scale : { 1.0f, 2.0f })
        for (const bool on : { true, false })
        {
            SCOPED_TRACE (juce::String (scale) + (on ? " on" : " off"));
            layOutAt (scale);
            LinearSlider fader;
            fader.setRange (-24.0, 24.0);
            // The 180-pixel track spans 48 dB, so +12 dB sits 180 × 12 / 48 = 45 pixels below the
            // top at 10.
            fader.setValue (12.0);
            fader.setSliderBounds (0, 0, 30 * scale, 200 * scale, defaultPluginSize);
            fader.faderLook.primaryColour = on ? ZAN_RED : INACTIVE_KNOB;
            fader.faderLook.secondaryColour = on ? ZAN_BEIGE : INACTIVE_BUTTON;
            const auto image = paintOf (fader);
            // Positions are given in scale-1 pixels, multiplied by the scale and truncated to
            // integers.
            const auto at = [&] (float x, float y) { return image.getPixelAt ((int)(x * scale), (int)(y * scale)); };

            // At scale 1 the track runs from y 10 to 190; +12 dB sits at y 55, the middle at y 100.
            EXPECT_TRUE (looksLike (at (15, 150), SLIDER_PATH)) << "track";
            // y 80 lies between the value at 55 and the middle at 100.
            EXPECT_TRUE (looksLike (at (15, 80), fader.faderLook.primaryColour)) << "value bar";
            EXPECT_TRUE (looksLike (at (5, 50), fader.faderLook.secondaryColour)) << "thumb";
            EXPECT_TRUE (looksLike (at (5, 55), fader.faderLook.primaryColour)) << "line across the thumb";
            // x 1 lies left of the track and the thumb and must stay transparent.
            EXPECT_EQ (at (1, 120).getAlpha(), 0);
        }
}

TEST_F (SliderLooks, SwitchesDrawTrackFillThumbAndIcon)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<SwitchSlider>()> make;
        float width; // handed to setSwitchBounds at scale 1
        bool fills;
        bool roundedLeft;
        bool hasIcon;
    };
    const Case cases[] = {
        { "hold", [] { return std::make_unique<SwitchHold>(); }, 60.0f, true, true, true },
        { "look-ahead", [] { return std::make_unique<SwitchLookAH>(); }, 60.0f, true, true, false },
        { "zoom", [] { return std::make_unique<SwitchZoom>(); }, 181.0f, false, false, true },
    };
    for (const float scale : { 1.0f, 2.0f })
        for (const auto& c : cases)
            for (const bool greyed : { false, true })
            {
                SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (scale) + (greyed ? ", greyed" : ""));
                layOutAt (scale);
                auto sw = c.make();
                sw->setRange (0.0, 1.0);
                sw->setValue (1.0);
                // 5 is passed as the PluginSize, as in the drag tests.
                sw->setSwitchBounds (0, 0, c.width * scale, 16 * scale, 5);
                auto& look = *sw->switchLook;
                if (greyed)
                {
                    // The greyed state is imitated by setting the thumb and fill colours directly
                    // on the look.
                    look.thumbColour = juce::Colour (0xff9a9c85);
                    look.fillColour = ZAN_RED.withAlpha ((juce::uint8)0x80);
                }
                const auto image = paintOf (*sw);
                const auto w = image.getWidth();
                const auto h = image.getHeight();
                // At value 1 the thumb sits at the right end, its centre half a thumb plus one
                // pixel from the right edge.
                const auto thumbCentre = (float)w - look.thumbHalfWidth - 1.0f;

                // At x 4 scaled pixels the left end shows the fill over the track for switches
                // that fill, and the bare track for zoom.
                EXPECT_TRUE (looksLike (image.getPixelAt (4 * (int)scale, h / 2),
                                        c.fills ? SLIDER_PATH.overlaidWith (look.fillColour) : SLIDER_PATH))
                    << "left end";
                EXPECT_TRUE (looksLike (image.getPixelAt ((int)(thumbCentre - 5.0f * scale), h / 4), look.thumbColour))
                    << "thumb";
                int iconPixels = 0;
                // Dark pixels, with brightness below 0.4, inside the thumb less 3 scaled pixels on
                // each side count as icon; look-ahead must have none.
                const auto inset = 3.0f * scale; // clear of the thumb's edges
                for (auto x = (int)(thumbCentre - look.thumbHalfWidth + inset);
                     x < (int)(thumbCentre + look.thumbHalfWidth - inset); ++x)
                    for (auto y = (int)inset; y < h - (int)inset; ++y)
                        iconPixels += image.getPixelAt (x, y).getBrightness() < 0.4f ? 1 : 0;
                EXPECT_EQ (iconPixels > 0, c.hasIcon) << "icon";
                // A rounded left end leaves the corner pixel less than opaque, while zoom's square
                // end fills it fully.
                EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() == 255, !c.roundedLeft) << "left corner";
                EXPECT_LT (image.getPixelAt (w - 1, 0).getAlpha(), 255) << "right corner";

                // At the start of the travel the fill hides under the thumb and the right end shows the track.
                sw->setValue (0.0);
                const auto atStart = paintOf (*sw);
                EXPECT_TRUE (looksLike (atStart.getPixelAt (4 * (int)scale, h / 2), look.thumbColour));
                EXPECT_TRUE (looksLike (atStart.getPixelAt (w - 4 * (int)scale, h / 2), SLIDER_PATH));
            }
}

TEST_F (SliderLooks, SwitchLayoutFollowsTheSizeSetting)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<SwitchSlider>()> make;
        PluginSize size;
        int expectedWidth; // of the component, for w = 40 at line width 1
        float expectedThumb;
        int travelStart, travelWidth;
    };
    // In each case the travel starts at half the thumb width, rounded down, and spans the
    // component width less the thumb. Hold at size 2 is 41 wide with a 20-pixel thumb, so travel
    // runs from 10 for 21 pixels. Zoom's 7.4-pixel thumb gives a start of 3 and 41 - 7.4 = 33.6,
    // kept as 33.
    const Case cases[] = {
        { "hold, size 2", [] { return std::make_unique<SwitchHold>(); }, 2, 41, 20.0f, 10, 21 },
        { "hold, size 5", [] { return std::make_unique<SwitchHold>(); }, 5, 39, 19.0f, 9, 20 },
        { "zoom, size 4", [] { return std::make_unique<SwitchZoom>(); }, 4, 41, 7.4f, 3, 33 },
        { "look-ahead, size 2", [] { return std::make_unique<SwitchLookAH>(); }, 2, 40, 20.0f, 10, 20 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto sw = c.make();
        sw->setSwitchBounds (5, 7, 40, 14, c.size);
        EXPECT_EQ (sw->getBounds(), juce::Rectangle<int> (5, 7, c.expectedWidth, 14));
        EXPECT_FLOAT_EQ (sw->switchLook->thumbWidth, c.expectedThumb);
        const auto area = sw->switchLook->getSliderLayout (*sw).sliderBounds;
        EXPECT_EQ (area, juce::Rectangle<int> (c.travelStart, 0, c.travelWidth, 14));
        // The title font is expected at 12, the scale-1 size, without a call to layOutAt.
        EXPECT_FLOAT_EQ (sw->descLabel.getFont().getHeight(), 12.0f);
    }
}

TEST_F (SliderLooks, PaintingKeepsTheScaleOfItsOwnLayout)
{
    // Another editor at twice the size lays itself out between this knob's layout and its paint.
    layOutAt (1.0f);
    RotarySlider knob;
    knob.setRange (0.0, 1.0);
    knob.setSliderBounds (0, 0, 60, 60, defaultPluginSize);
    SwitchHold hold;
    hold.setRange (0.0, 1.0);
    hold.setSwitchBounds (0, 0, 60, 16, 5);
    // The global height doubles after both controls are laid out and before either one paints.
    layOutAt (2.0f);

    const auto knobImage = paintOf (knob);
    // At scale 1 the body is 44 wide, so radius 20 at half a turn must still read as body.
    EXPECT_TRUE (looksLike (knobPixel (knobImage, 1.0f, 20.0f, 0.5f), ZAN_RED)) << "a body 44 pixels wide";
    // The switch look keeps its layout's lookScale of 1 and the 29-pixel thumb it computed for a
    // 60-pixel width at size 5.
    EXPECT_EQ (hold.switchLook->lookScale, 1.0f);
    EXPECT_EQ (hold.switchLook->thumbWidth, 29.0f);
}

TEST_F (SliderLooks, SizesThatLeaveNothingToDrawAreSkipped)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // 1.2π and 2.8π radians are 0.6 and 1.4 turns, the default sweep that ringPixels assumes.
    const auto start = 1.2f * juce::MathConstants<float>::pi;
    const auto end = 2.8f * juce::MathConstants<float>::pi;
    struct Case
    {
        const char* name;
        int width, height;
        float scale;
    };
    // A zero scale would give the dashed ring dashes of no length, which the framework never finishes cutting.
    const Case cases[] = {
        { "zero scale", 60, 60, 0.0f }, { "negative scale", 60, 60, -1.0f }, { "NaN scale", 60, 60, nan },
        { "no width", 0, 60, 1.0f },    { "negative height", 60, -5, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);

        RotarySlider knob;
        // The looks are called directly, with rescaleComponent supplying the scale, so the
        // components' own bounds play no part.
        knob.knobLook.rescaleComponent (c.scale);
        knob.knobLook.drawRotarySlider (g, 0, 0, c.width, c.height, 0.5f, start, end, knob);
        RatioSlider ratio;
        ratio.knobLook.rescaleComponent (c.scale);
        ratio.knobLook.drawRotarySlider (g, 0, 0, c.width, c.height, 0.5f, start, end, ratio);
        MasterSlider master;
        master.knobLook.rescaleComponent (c.scale);
        master.knobLook.drawRotarySlider (g, 0, 0, c.width, c.height, 0.5f, start, end, master);
        LinearSlider fader;
        fader.faderLook.rescaleComponent (c.scale);
        fader.faderLook.drawLinearSlider (g, 0, 0, c.width, c.height, 5.0f, 0.0f, 0.0f, juce::Slider::LinearVertical,
                                          fader);
        // All four looks draw into the same image, which must stay fully transparent.
        EXPECT_TRUE (blank (image));
    }

    {
        SCOPED_TRACE ("a knob smaller than its margin");
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);
        RotarySlider knob;
        // A 10 by 10 knob leaves no room inside its margin, so nothing may be drawn.
        knob.knobLook.drawRotarySlider (g, 0, 0, 10, 10, 0.5f, start, end, knob);
        EXPECT_TRUE (blank (image));
    }

    for (const float w : { 0.0f, -10.0f, nan })
    {
        SCOPED_TRACE (w);
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);
        std::vector<std::unique_ptr<SwitchSlider_LAF>> looks;
        looks.push_back (std::make_unique<SwitchHold_LAF>());
        looks.push_back (std::make_unique<SwitchZoom_LAF>());
        looks.push_back (std::make_unique<LikeSwitchSlider_LAF>());
        for (auto& look : looks)
        {
            juce::Slider slider;
            slider.setSize (64, 16);
            // Each switch look takes a width of zero, minus ten or NaN and then draws at a full 64
            // by 16. Nothing may be drawn, and the computed layout width must not be negative.
            look->setSwitchLAFbounds (0, 0, w, 16, 5);
            look->drawLinearSlider (g, 0, 0, 64, 16, 10.0f, 0, 0, juce::Slider::LinearHorizontal, slider);
            EXPECT_GE (look->getSliderLayout (slider).sliderBounds.getWidth(), 0);
        }
        EXPECT_TRUE (blank (image));
    }
}

TEST_F (SliderLooks, OnlyTheRoundFaceOfAKnobTakesPresses)
{
    for (const float scale : { 0.75f, 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        layOutAt (scale);
        RotarySlider knob;
        // The size is truncated to whole pixels: 52 at 0.75, 70 at 1 and 140 at 2.
        const auto size = (float)(int)(70.0f * scale);
        knob.setSliderBounds (0, 0, size, size, defaultPluginSize);
        const auto r = (float)(knob.getWidth() / 2);
        // Offsets are fractions of the radius from the centre.
        const auto at = [&] (float dx, float dy) { return knob.hitTest ((int)(r + dx * r), (int)(r + dy * r)); };

        EXPECT_TRUE (at (0.0f, 0.0f));
        EXPECT_TRUE (at (0.9f, 0.0f));
        EXPECT_TRUE (at (0.0f, -0.9f));
        // (0.68, 0.68) is 0.96 of the radius from the centre and must hit. (0.75, 0.75) is 1.06
        // and must miss, and so must the point on the edge at (1, 0).
        EXPECT_TRUE (at (0.68f, 0.68f));
        EXPECT_FALSE (at (0.75f, 0.75f));
        EXPECT_FALSE (at (-0.95f, -0.95f)) << "a corner of the square bounds";
        EXPECT_FALSE (at (1.0f, 0.0f));
    }
}
} // namespace
