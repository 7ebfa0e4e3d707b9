/*
 * Checks how the icon, bypass and look-ahead toggle looks paint. Each look is laid out at one or
 * two scales, painted, and then single pixels are probed whose place in the tile or icon is known.
 * Icon looks come fresh from MakeLook factories for every button, because ZanToggle_Button takes
 * each look by unique_ptr. The state checks cover on, off, pressed, custom on colours and corner
 * radii. The last test gives each look a good size, then one it cannot draw, and requires an
 * untouched image.
 */
#include "controls/AuditionButton_LAF.h"
#include "controls/BYPASS_Button.h"
#include "controls/FeedbackButton_LAF.h"
#include "controls/LOOKAHEAD_Button.h"
#include "controls/SideChainButton_LAF.h"
#include "controls/ZanToggle_Button.h"
#include "shared/ZanPalette.h"
#include "support/ComponentTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
// An on colour the editor gives the tiles when processing is off; the tests expect the tile to
// take whatever on colour is set.
const juce::Colour processingOffTile{ 0xFF9A9C85 };

using MakeLook = std::function<std::unique_ptr<ZanTooggleButton_LAF>()>;

/** One icon look at one scale: where its tile and its icon are fully covered. */
struct IconCase
{
    const char* name;
    MakeLook make;
    // w and h are the button size in pixels at that scale; the scale-2 rows are the scale-1 rows
    // doubled.
    float w, h, scale;
    // tilePixel sits one row below the top edge at the horizontal centre (x = w / 2), where the
    // tile is opaque in every state tested.
    juce::Point<int> tilePixel, iconPixel;
};

const MakeLook sideChain = [] { return std::make_unique<SideChainButton_LAF>(); };
const MakeLook audition = [] { return std::make_unique<AuditionButton_LAF>(); };
const MakeLook feedback = [] { return std::make_unique<FeedbackButton_LAF>(); };

const IconCase iconCases[] = {
    // icon pixels: inside the side-chain arrowhead, the speaker's body, the feedback arrowhead
    { "side chain", sideChain, 30.0f, 16.0f, 1.0f, { 15, 1 }, { 14, 7 } },
    { "side chain", sideChain, 60.0f, 32.0f, 2.0f, { 30, 1 }, { 28, 15 } },
    { "audition", audition, 60.0f, 34.0f, 1.0f, { 30, 1 }, { 26, 16 } },
    { "audition", audition, 120.0f, 68.0f, 2.0f, { 60, 1 }, { 53, 33 } },
    { "feedback", feedback, 30.0f, 16.0f, 1.0f, { 15, 1 }, { 10, 11 } },
    { "feedback", feedback, 60.0f, 32.0f, 2.0f, { 30, 1 }, { 20, 22 } },
};

TEST (IconButtonLooks, TileAndIconColoursFollowTheState)
{
    struct State
    {
        bool on;
        juce::Colour onColour, tile, icon;
    };
    // Off tiles are INACTIVE_BUTTON with a BUTTON_TEXT_OFF icon whatever onColour holds. On tiles
    // take onColour and draw the icon in _ZAN_BACKGROUND.
    const State states[] = {
        { true, ZAN_BEIGE, ZAN_BEIGE, _ZAN_BACKGROUND },
        { false, ZAN_BEIGE, INACTIVE_BUTTON, BUTTON_TEXT_OFF },
        { true, processingOffTile, processingOffTile, _ZAN_BACKGROUND }, // the editor greys the on colour
        { false, processingOffTile, INACTIVE_BUTTON, BUTTON_TEXT_OFF },
    };
    for (const auto& c : iconCases)
        for (const auto& state : states)
        {
            // A new button on each pass keeps the previous state or colour from carrying over into
            // the next paint.
            ZanToggle_Button button (c.make());
            button.setButtonSize (0.0f, 0.0f, c.w, c.h, c.scale);
            // onColour is set on the look the button owns, after setButtonSize and before
            // painting. The toggle state is set without notification, so no click handler runs.
            button.buttonLook->onColour = state.onColour;
            button.setToggleState (state.on, juce::dontSendNotification);
            const auto image = paintedImage (button);
            EXPECT_TRUE (pixelIs (image, c.tilePixel.x, c.tilePixel.y, state.tile)) << c.name << " at " << c.scale;
            EXPECT_TRUE (pixelIs (image, c.iconPixel.x, c.iconPixel.y, state.icon)) << c.name << " at " << c.scale;
        }
}

TEST (IconButtonLooks, PressedTileIsSlightlyTranslucent)
{
    for (const auto& c : iconCases)
        for (bool on : { true, false })
        {
            ZanToggle_Button button (c.make());
            button.setButtonSize (0.0f, 0.0f, c.w, c.h, c.scale);
            button.setToggleState (on, juce::dontSendNotification);
            const auto tile = on ? ZAN_BEIGE : INACTIVE_BUTTON;

            // While pressed the tile keeps its colour but its alpha drops to 0xF2. Back in
            // buttonNormal it must be fully opaque again, so the translucency belongs to the
            // pressed state only.
            button.setState (juce::Button::buttonDown);
            EXPECT_TRUE (
                pixelIs (paintedImage (button), c.tilePixel.x, c.tilePixel.y, tile.withAlpha (juce::uint8 (0xF2))))
                << c.name;
            button.setState (juce::Button::buttonNormal);
            EXPECT_TRUE (pixelIs (paintedImage (button), c.tilePixel.x, c.tilePixel.y, tile)) << c.name;
        }
}

TEST (IconButtonLooks, TileCornersFollowTheRadiiGiven)
{
    // The side-chain source and audition buttons form one tile split in two: rounded on the outer side only.
    struct Case
    {
        // The four radii as setCornerRadii takes them: 4 in the first two entries cuts only the
        // top-left pixel, 4 in the last two cuts only the bottom-left one, and 4 in all four cuts
        // both.
        std::array<float, 4> radii;
        bool topLeftCut, bottomLeftCut;
    };
    const Case cases[] = {
        { { 4.0f, 4.0f, 0.0f, 0.0f }, true, false },
        { { 0.0f, 0.0f, 4.0f, 4.0f }, false, true },
        { { 4.0f, 4.0f, 4.0f, 4.0f }, true, true },
    };
    for (const auto& c : cases)
    {
        ZanToggle_Button button (std::make_unique<AuditionButton_LAF>());
        // At 120 x 40 and scale 2, pixel (0, 39) is the bottom-left corner. A rounded corner
        // leaves it with alpha 0, while a square one covers it.
        button.setButtonSize (0.0f, 0.0f, 120.0f, 40.0f, 2.0f);
        button.buttonLook->setCornerRadii (c.radii);
        button.setToggleState (true, juce::dontSendNotification);
        const auto image = paintedImage (button);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() == 0, c.topLeftCut);
        EXPECT_EQ (image.getPixelAt (0, 39).getAlpha() == 0, c.bottomLeftCut);
    }
}

TEST (IconButtonLooks, SideChainIconSitsWhereDesigned)
{
    // The look is sized directly without a button, and its iconPath and arrowPath are checked as
    // geometry rather than as pixels.
    SideChainButton_LAF look;
    look.setButtonSize (36.0f, 28.0f, 1.0f);
    const auto loop = look.iconPath.getBounds();
    // At 36 x 28 the loop spans x 12 to 26 and y 9 to 19, so it is centred vertically at 14, the
    // same height as the arrow's centre.
    EXPECT_NEAR (loop.getX(), 12.0f, 1.0e-4f);
    EXPECT_NEAR (loop.getRight(), 26.0f, 1.0e-4f);
    EXPECT_NEAR (loop.getY(), 9.0f, 1.0e-4f);
    EXPECT_NEAR (loop.getBottom(), 19.0f, 1.0e-4f);
    // (12, 14) is on the loop's left edge at mid-height; contains returning false there means the
    // path has a gap on that side.
    EXPECT_FALSE (look.iconPath.contains (12.0f, 14.0f, 0.01f)) << "the loop is open on its left";

    const auto arrow = look.arrowPath.getBounds();
    EXPECT_NEAR (arrow.getX(), 6.0f, 1.0e-4f);
    EXPECT_NEAR (arrow.getRight(), 21.0f, 1.0e-4f);
    EXPECT_NEAR (arrow.getCentreY(), 14.0f, 1.0e-4f);
}

TEST (BypassButtonLook, SquareTileWithPowerSymbolAtTwoScales)
{
    struct Case
    {
        float scale;
        juce::Point<int> tilePixel, ringPixel, outsidePixel;
    };
    const Case cases[] = {
        { 1.0f, { 6, 18 }, { 18, 23 }, { 34, 34 } }, // ring of radius 5.6 about (18, 18), 1.5 wide
        { 2.0f, { 12, 36 }, { 36, 46 }, { 68, 68 } },
    };
    for (const auto& c : cases)
        for (bool on : { true, false })
        {
            BYPASS_Button button;
            // The button is square, 36 x 36 times the scale, and the look's onColour is set
            // explicitly so the on tile has a known colour.
            button.setButtonSize (0.0f, 0.0f, 36.0f * c.scale, 36.0f * c.scale, c.scale);
            button.bypassLook.onColour = ZAN_BEIGE;
            button.setToggleState (on, juce::dontSendNotification);
            const auto image = paintedImage (button);
            // At scale 1, (6, 18) lies in the tile left of the ring. (18, 23) is 5 below the
            // centre, inside a stroke that reaches from 4.85 to 6.35 around the 5.6 radius.
            EXPECT_TRUE (pixelIs (image, c.tilePixel.x, c.tilePixel.y, on ? ZAN_BEIGE : INACTIVE_BUTTON)) << c.scale;
            EXPECT_TRUE (pixelIs (image, c.ringPixel.x, c.ringPixel.y, on ? _ZAN_BACKGROUND : BUTTON_TEXT_OFF))
                << c.scale;
            // Both (34, 34) and (1, 1) lie inside the button's bounds but outside the drawn
            // square, so the tile does not fill the whole component.
            EXPECT_EQ (image.getPixelAt (c.outsidePixel.x, c.outsidePixel.y).getAlpha(), 0) << "outside the square";
            EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
        }
}

TEST (LookAheadButtonLook, PaintsNothingInAnyState)
{
    juce::Component target;
    // The look-ahead button needs a target component to pass events to; only the paint is checked
    // here, not the target.
    LOOKAHEAD_Button button (&target);
    button.setButtonSize (0.0f, 0.0f, 60.0f, 16.0f, 1.0f);
    for (bool on : { false, true })
        for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
        {
            button.setToggleState (on, juce::dontSendNotification);
            button.setState (state);
            // Every toggle state combined with normal, hover and pressed must leave the painted
            // image fully transparent.
            EXPECT_TRUE (isFullyTransparent (paintedImage (button)));
        }
}

TEST (ToggleButtonLooks, SizesThatCannotBeDrawnDrawNothing)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Size
    {
        float w, h, scale;
    };
    // Zero, negative, NaN and infinite widths, heights and scales; each one must make the look
    // draw nothing.
    const Size sizes[] = { { 0.0f, 16.0f, 1.0f },  { 30.0f, 0.0f, 1.0f },   { -5.0f, 16.0f, 1.0f },
                           { 30.0f, 16.0f, 0.0f }, { 30.0f, 16.0f, -1.0f }, { 30.0f, 16.0f, nan },
                           { inf, 16.0f, 1.0f },   { 30.0f, nan, 1.0f } };
    const MakeLook looks[] = { sideChain, audition, feedback, [] { return std::make_unique<BYPASS_Button_LAF>(); } };

    // A plain juce::ToggleButton that is on is what each look is asked to draw, so the bad size
    // has to suppress on-state drawing.
    juce::ToggleButton button;
    button.setToggleState (true, juce::dontSendNotification);
    for (const auto& make : looks)
        for (const auto& size : sizes)
        {
            auto look = make();
            look->setButtonSize (30.0f, 16.0f, 1.0f); // first a good size, then the bad one replaces it
            look->setButtonSize (size.w, size.h, size.scale);
            // The bypass look also draws inside an icon rectangle, which gets the same bad size at
            // an offset of 4, so neither rectangle can produce pixels.
            if (auto* bypass = dynamic_cast<BYPASS_Button_LAF*> (look.get()))
                bypass->setIconRect ({ 4.0f, 4.0f, size.w, size.h });

            // A cleared 40 x 40 ARGB image is larger than the good 30 x 16 size, so any leftover
            // drawing at the earlier size would show.
            juce::Image image (juce::Image::ARGB, 40, 40, true);
            juce::Graphics g (image);
            // The highlight and pressed flags are both false, so only the normal on-state path is
            // exercised.
            look->drawToggleButton (g, button, false, false);
            EXPECT_TRUE (isFullyTransparent (image)) << size.w << " x " << size.h << " at " << size.scale;
        }
}
} // namespace
