/*
 * Checks the zoom value tab's look and the zoom drag button's look by laying each out at editor
 * scales, painting, and probing pixels. The tab look paints nothing until setLabelBounds has given
 * it a layout with a positive scale and tabColour is set. It then fills the tab in that colour
 * with rounded left corners. The drag look draws a magnifier in the normal state and arrows when
 * hovered or pressed, with no background, and nothing at a scale it cannot use.
 */
#include "controls/Zoom2Label_LAF.h"
#include "controls/ZoomLabel.h"
#include "shared/ZanPalette.h"
#include "support/ComponentTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The tab colour the editor uses while processing is off; the tab must take whichever colour is
// set.
const juce::Colour processingOff{ 0xFF9A9C85 };

/** The zoom value tab laid out as the editor does at `scale`. */
struct LaidOutZoomLabel
{
    explicit LaidOutZoomLabel (float scale)
    {
        label.setText ("48", juce::dontSendNotification);
        // The size is rounded to whole pixels, 50 x 16 at scale 1 and 100 x 32 at scale 2, and
        // setLabelBounds also passes the scale to the look.
        label.setLabelBounds (0.0f, 0.0f, std::round (50.0f * scale), std::round (16.0f * scale), scale);
    }

    ZoomLabel label;
};

TEST (ZoomTabLook, FillsTheTabInTheColourOfTheProcessingState)
{
    struct Case
    {
        float scale;
        juce::Point<int> tabPixel; // left of the centred text
    };
    // (4, 8) at scale 1, and its double at scale 2, lie at mid-height to the left of the text
    // "48".
    const Case cases[] = { { 1.0f, { 4, 8 } }, { 2.0f, { 8, 16 } } };
    for (const auto& c : cases)
        for (auto colour : { ZAN_BEIGE, processingOff })
        {
            LaidOutZoomLabel setUp (c.scale);
            setUp.label.zoomLook->tabColour = colour;
            EXPECT_TRUE (pixelIs (paintedImage (setUp.label), c.tabPixel.x, c.tabPixel.y, colour)) << c.scale;
        }
}

TEST (ZoomTabLook, OnlyTheLeftCornersAreRounded)
{
    for (float scale : { 1.0f, 2.0f })
    {
        LaidOutZoomLabel setUp (scale);
        setUp.label.zoomLook->tabColour = ZAN_BEIGE;
        const auto image = paintedImage (setUp.label);
        const auto right = image.getWidth() - 1;
        const auto bottom = image.getHeight() - 1;
        // The left corners are mostly cut, below half alpha, while the right corners stay nearly
        // opaque, above 0xF0, at both scales.
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 0x80) << scale;
        EXPECT_LT (image.getPixelAt (0, bottom).getAlpha(), 0x80) << scale;
        EXPECT_GT (image.getPixelAt (right, 0).getAlpha(), 0xF0) << scale;
        EXPECT_GT (image.getPixelAt (right, bottom).getAlpha(), 0xF0) << scale;
    }
}

TEST (ZoomTabLook, NothingShowsBeforeLayoutAndColour)
{
    ZoomLabel unplaced;
    unplaced.setText ("48", juce::dontSendNotification);
    // setBounds alone gives the label a size but no layout for the look, so nothing is painted
    // even with a colour set.
    unplaced.setBounds (0, 0, 50, 16);
    unplaced.zoomLook->tabColour = ZAN_BEIGE;
    EXPECT_TRUE (isFullyTransparent (paintedImage (unplaced))) << "no tab before the first layout";

    LaidOutZoomLabel uncoloured (1.0f);
    // Laid out but with no tabColour set, the tab pixel stays transparent.
    EXPECT_EQ (paintedImage (uncoloured.label).getPixelAt (4, 8).getAlpha(), 0) << "transparent until coloured";

    LaidOutZoomLabel collapsed (1.0f);
    collapsed.label.zoomLook->tabColour = ZAN_BEIGE;
    // Laying out again with scale 0 and then restoring the component bounds to 50 x 16 shows that
    // the scale alone blocks drawing.
    collapsed.label.setLabelBounds (0.0f, 0.0f, 50.0f, 16.0f, 0.0f);
    collapsed.label.setBounds (0, 0, 50, 16);
    EXPECT_TRUE (isFullyTransparent (paintedImage (collapsed.label))) << "a scale of 0 draws nothing";
}

/** The zoom drag button with its look, laid out as the editor does at `scale`. */
struct ZoomDragButton
{
    ZoomDragButton (float scale, juce::Colour colour)
    {
        // The look is a member set on a plain TextButton. The destructor clears it from the
        // button, and look is declared first, so it is destroyed after the button.
        button.setLookAndFeel (&look);
        // The component bounds are truncated, while setLookBounds receives the unrounded size
        // together with the scale.
        button.setBounds (0, 0, static_cast<int> (30.0f * scale), static_cast<int> (24.0f * scale));
        look.setLookBounds (30.0f * scale, 24.0f * scale, scale);
        look.iconColour = colour;
    }

    ~ZoomDragButton() { button.setLookAndFeel (nullptr); }

    Zoom2Label_LAF look;
    juce::TextButton button{ "48" };
};

TEST (ZoomDragLook, MagnifierNormallyArrowsAndTextWhileHovered)
{
    struct Case
    {
        float scale;
        juce::Point<int> lensPixel;  // left of the magnifier's ring
        juce::Point<int> arrowPixel; // inside the upper arrow
    };
    // Pixels are given at scales 2 and 3 only: the lens pixel is left of the magnifier ring, and
    // the arrow pixel is inside the upper arrow.
    const Case cases[] = { { 2.0f, { 30, 21 }, { 29, 7 } }, { 3.0f, { 44, 32 }, { 44, 11 } } };
    for (const auto& c : cases)
        for (auto colour : { ZAN_BEIGE, processingOff })
        {
            ZoomDragButton setUp (c.scale, colour);

            auto image = paintedImage (setUp.button);
            EXPECT_TRUE (pixelIs (image, c.lensPixel.x, c.lensPixel.y, colour)) << c.scale;
            // In the normal state the arrow pixel is transparent, so the arrows appear only in the
            // hover and pressed states checked next.
            EXPECT_EQ (image.getPixelAt (c.arrowPixel.x, c.arrowPixel.y).getAlpha(), 0) << c.scale;
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "no background";

            for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
            {
                setUp.button.setState (state);
                image = paintedImage (setUp.button);
                EXPECT_TRUE (pixelIs (image, c.arrowPixel.x, c.arrowPixel.y, colour)) << c.scale;
                EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "no background";
            }
        }
}

TEST (ZoomDragLook, SizesThatCannotBeDrawnDrawNothing)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    for (float scale : { 0.0f, -1.0f, nan })
    {
        ZoomDragButton setUp (1.0f, ZAN_BEIGE);
        // The bounds are reset to 30 x 24, so only the bad scale passed to setLookBounds differs
        // from a drawable layout.
        setUp.button.setBounds (0, 0, 30, 24);
        setUp.look.setLookBounds (30.0f, 24.0f, scale);
        for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver })
        {
            setUp.button.setState (state);
            // Both the normal and the hover state must paint nothing for scales 0, -1 and NaN.
            EXPECT_TRUE (isFullyTransparent (paintedImage (setUp.button))) << scale;
        }
    }
}
} // namespace
