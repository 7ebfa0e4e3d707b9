/*
 * Tests GlobalHeight, the shared instance that turns the interface height into a scale and a line
 * width, and the rounded-rectangle helpers addRoundedCornersOutline, RoundedCornersRect and
 * NewRoundedCornersRect. The fixture sets the height back to 421 after each GlobalHeight test,
 * because the instance is shared by the whole process. The shape tests look at path bounds, path
 * elements or painted pixels.
 */
#include "controls/GlobalHeight.h"
#include "controls/RoundedCornersRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
/** Restores the process-wide scale after each test, so test order never matters. */
class GlobalHeightTest : public ::testing::Test
{
protected:
    void TearDown() override { GlobalHeight::getInstance().set (421.0f); }
};

TEST_F (GlobalHeightTest, ScaleAndLineWidthFollowTheHeight)
{
    struct Case
    {
        float height, scale, lineWidth;
    };
    // The scale is the height over 421, and the line width steps from 1 to 2 at height 780, so
    // 779.9 still gives 1 and 780 gives 2.
    const Case cases[] = {
        { 421.0f, 1.0f, 1.0f }, { 779.9f, 779.9f / 421.0f, 1.0f }, { 780.0f, 780.0f / 421.0f, 2.0f },
        { 842.0f, 2.0f, 2.0f }, { 315.0f, 315.0f / 421.0f, 1.0f },
    };
    auto& global = GlobalHeight::getInstance();
    for (const auto& c : cases)
    {
        global.set (c.height);
        EXPECT_NEAR (global.scale, c.scale, 1.0e-5f) << c.height;
        EXPECT_EQ (global.lineWidth, c.lineWidth) << c.height;
    }
}

TEST_F (GlobalHeightTest, UnusableHeightsKeepTheLastScale)
{
    auto& global = GlobalHeight::getInstance();
    // Height 842 sets scale 2 and line width 2 first, so a rejected height is seen to leave both
    // unchanged.
    global.set (842.0f);
    for (float height : { 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() })
    {
        global.set (height);
        EXPECT_EQ (global.scale, 2.0f) << height;
        EXPECT_EQ (global.lineWidth, 2.0f) << height;
    }
}

/** Paints the path white on black and reports whether a pixel is lit. */
struct Canvas
{
    explicit Canvas (int size) : image (juce::Image::ARGB, size, size, true) {}

    // Brightness above one half counts as lit, so antialiased edge pixels may fall either way.
    bool lit (int x, int y) const { return image.getPixelAt (x, y).getBrightness() > 0.5f; }

    juce::Image image;
};

TEST (RoundedCornersRect, SharpCornersGiveAPlainRectangle)
{
    juce::Path path;
    // With all radii zero, the outline has no curves.
    addRoundedCornersOutline (path, { 2.0f, 3.0f, 10.0f, 6.0f }, { 0.0f, 0.0f, 0.0f, 0.0f });
    EXPECT_EQ (path.getBounds(), juce::Rectangle<float> (2.0f, 3.0f, 10.0f, 6.0f));

    // Four edges and the close: nothing but straight lines.
    int lines = 0;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo)
            ++lines;
    EXPECT_EQ (lines, 4);
}

TEST (RoundedCornersRect, OnlyTheRoundedCornerIsCut)
{
    Canvas canvas (20);
    {
        juce::Graphics g (canvas.image);
        g.setColour (juce::Colours::white);
        RoundedCornersRect shape;
        shape.cornerRadii = { 0.0f, 8.0f, 0.0f, 0.0f };                     // top-right only
        shape.drawRoundedRectangle (DRAW, g, { 0.0f, 0.0f, 20.0f, 20.0f }); // every mode fills
    }
    EXPECT_TRUE (canvas.lit (0, 0));
    EXPECT_TRUE (canvas.lit (19, 19));
    EXPECT_TRUE (canvas.lit (0, 19));
    // 19,0 is the top-right corner cut by the 8-pixel radius; the other three corners stay filled.
    EXPECT_FALSE (canvas.lit (19, 0));
    EXPECT_TRUE (canvas.lit (10, 10));
}

TEST (RoundedCornersRect, StrokeStaysInsideTheBoundsAndFillCoversThem)
{
    struct Case
    {
        DRAW_OR_FILL mode;
        juce::Rectangle<float> expectedBounds;
    };
    // With a 2-pixel stroke the path is inset by 1 on each side, so 10..30 becomes 11..29 and
    // 10..20 becomes 11..19. A fill keeps the bounds as they are.
    const Case cases[] = {
        { DRAW, { 11.0f, 11.0f, 18.0f, 8.0f } }, // inset by half of the 2-pixel stroke
        { FILL, { 10.0f, 10.0f, 20.0f, 10.0f } },
    };
    for (const auto& c : cases)
    {
        NewRoundedCornersRect shape;
        shape.drawOrFill = c.mode;
        shape.lineThickness = 2.0f;
        shape.bounds = { 10.0f, 10.0f, 20.0f, 10.0f };
        shape.prepareRoundRectPath();
        const auto b = shape.path.getBounds();
        EXPECT_NEAR (b.getX(), c.expectedBounds.getX(), 1.0e-4f);
        EXPECT_NEAR (b.getY(), c.expectedBounds.getY(), 1.0e-4f);
        EXPECT_NEAR (b.getRight(), c.expectedBounds.getRight(), 1.0e-4f);
        EXPECT_NEAR (b.getBottom(), c.expectedBounds.getBottom(), 1.0e-4f);

        // A stroke drawn from the prepared path never leaves the bounds.
        Canvas canvas (40);
        juce::Graphics g (canvas.image);
        g.setColour (juce::Colours::white);
        shape.paint (g);
        // Columns 9 and 30 lie just outside the 10..30 bounds, so a stroke that stayed inside
        // leaves them dark.
        EXPECT_FALSE (canvas.lit (9, 15));
        EXPECT_FALSE (canvas.lit (30, 15));
        EXPECT_TRUE (canvas.lit (20, 10));
    }
}

TEST (RoundedCornersRect, PreparingAgainReplacesTheOutline)
{
    NewRoundedCornersRect shape;
    shape.drawOrFill = FILL;
    shape.bounds = { 0.0f, 0.0f, 50.0f, 50.0f };
    shape.prepareRoundRectPath();
    shape.bounds = { 0.0f, 0.0f, 10.0f, 10.0f };
    // The second prepare must replace the path rather than add to it, so the bounds shrink to 10
    // by 10.
    shape.prepareRoundRectPath();
    EXPECT_EQ (shape.path.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f));
}

TEST (RoundedCornersRect, OversizedRadiiStillBuildAClosedOutline)
{
    juce::Path path;
    // Radii of 8 on a 10-pixel square add up to 16 along each side, more than the side. The test
    // only requires a non-empty outline with finite bounds.
    addRoundedCornersOutline (path, { 0.0f, 0.0f, 10.0f, 10.0f }, { 8.0f, 8.0f, 8.0f, 8.0f });
    EXPECT_FALSE (path.isEmpty());
    EXPECT_TRUE (std::isfinite (path.getBounds().getWidth()));
}
} // namespace
