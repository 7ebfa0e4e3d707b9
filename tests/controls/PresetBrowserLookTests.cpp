/*
 * Tests the preset browser's look: the previous and next tab buttons, the combo box's
 * look-and-feel (text label, flat box, popup menu items and popup options), and which component
 * the popup menu is parented to. Drawing is checked by painting into images and comparing pixels
 * with palette colours. The fixture tests build a processor through ProcessorInFreshHome and an
 * editor around the box, so the menu can be placed inside the editor rather than in a window of
 * its own.
 */
#include "controls/PresetNAV_Button.h"
#include "controls/PresetSelector_LAF.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "shared/ZanPalette.h"
#include "support/ComponentTestKit.h"
#include "support/ProcessorInFreshHome.h"

#include <gtest/gtest.h>

namespace
{
// PRESET_COMBO_SYMBOL is partly transparent, so the triangle and the highlight are expected as
// that colour blended over the tab colour, not as the raw symbol colour.
const juce::Colour symbolOverTab = PRESET_COMBO_BACKGROUND.overlaidWith (PRESET_COMBO_SYMBOL);

TEST (PresetNavButton, NameChoosesTheDirection)
{
    struct Case
    {
        const char* name;
        int direction;
    };
    // Only the two preset names choose a direction, 1 for previous and 2 for next, and any other
    // name gives 0; no button takes keyboard focus.
    const Case cases[] = { { "Previous preset", 1 }, { "Next preset", 2 }, { "Another button", 0 } };
    for (const auto& c : cases)
    {
        PresetNAV_Button button (c.name);
        EXPECT_EQ (button.navDirection, c.direction) << c.name;
        EXPECT_FALSE (button.getWantsKeyboardFocus());
    }
}

TEST (PresetNavButton, TabWithATrianglePointingItsWayAtTwoScales)
{
    struct Case
    {
        const char* name;
        float scale;
        juce::Point<int> trianglePixel, tabPixel, roundCorner, squareCorner;
    };
    // The previous tab rounds its left corners and the next tab its right corners, so the round
    // and square corner pixels swap between them. The next case at scale 2.0 checks the bottom row
    // (39) instead of the top.
    const Case cases[] = {
        { PresetNAV_Button::previousPresetName, 1.0f, { 11, 9 }, { 10, 1 }, { 0, 0 }, { 19, 0 } },
        { PresetNAV_Button::previousPresetName, 2.0f, { 22, 19 }, { 20, 2 }, { 0, 0 }, { 39, 0 } },
        { PresetNAV_Button::nextPresetName, 1.0f, { 8, 9 }, { 10, 1 }, { 19, 0 }, { 0, 0 } },
        { PresetNAV_Button::nextPresetName, 2.0f, { 16, 19 }, { 20, 2 }, { 39, 39 }, { 0, 39 } },
    };
    for (const auto& c : cases)
    {
        PresetNAV_Button button (c.name);
        // The side is 20 units scaled, so 20 or 40 pixels.
        const auto side = static_cast<int> (20.0f * c.scale);
        button.setNavBounds ({ 0, 0, side, side }, c.scale);

        auto image = paintedImage (button);
        EXPECT_TRUE (pixelIs (image, c.trianglePixel.x, c.trianglePixel.y, symbolOverTab)) << c.name << c.scale;
        EXPECT_TRUE (pixelIs (image, c.tabPixel.x, c.tabPixel.y, PRESET_COMBO_BACKGROUND)) << c.name << c.scale;
        EXPECT_LT (image.getPixelAt (c.roundCorner.x, c.roundCorner.y).getAlpha(), 0x80) << c.name << c.scale;
        EXPECT_GT (image.getPixelAt (c.squareCorner.x, c.squareCorner.y).getAlpha(), 0xF0) << c.name << c.scale;

        // Pressing turns the triangle opaque beige, and returning to normal must bring the blended
        // colour back, so the look does not stay pressed.
        button.setState (juce::Button::buttonDown);
        image = paintedImage (button);
        EXPECT_TRUE (pixelIs (image, c.trianglePixel.x, c.trianglePixel.y, ZAN_BEIGE)) << "pressed: opaque beige";
        button.setState (juce::Button::buttonNormal);
        image = paintedImage (button);
        EXPECT_TRUE (pixelIs (image, c.trianglePixel.x, c.trianglePixel.y, symbolOverTab)) << "released";
    }
}

TEST (PresetNavButton, TriangleStaysInTheLeftSquareOfAWideButton)
{
    PresetNAV_Button button (PresetNAV_Button::previousPresetName);
    // On a 60 by 20 button the triangle sits where it does on a 20 by 20 one (11,9), while x 40 is
    // plain tab, so the symbol stays within the leftmost square as tall as the button.
    button.setNavBounds ({ 0, 0, 60, 20 }, 1.0f);
    const auto image = paintedImage (button);
    EXPECT_TRUE (pixelIs (image, 11, 9, symbolOverTab));
    EXPECT_TRUE (pixelIs (image, 40, 9, PRESET_COMBO_BACKGROUND));
    EXPECT_GT (image.getPixelAt (59, 0).getAlpha(), 0xF0) << "the right side stays square";
}

TEST (PresetNavButton, OtherNamesDrawAPlainTab)
{
    PresetNAV_Button button ("Another button");
    button.setNavBounds ({ 0, 0, 40, 40 }, 2.0f);
    const auto image = paintedImage (button);
    EXPECT_TRUE (pixelIs (image, 20, 20, PRESET_COMBO_BACKGROUND));
    // 16,19 is where the next-preset triangle sits at scale 2, so no symbol is drawn for other
    // names.
    EXPECT_TRUE (pixelIs (image, 16, 19, PRESET_COMBO_BACKGROUND));
}

TEST (PresetNavButton, ScalesThatCannotBeDrawnDrawNothing)
{
    for (float scale : { 0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        PresetNAV_Button button (PresetNAV_Button::nextPresetName);
        button.setNavBounds ({ 0, 0, 20, 20 }, 1.0f);
        // A valid layout comes first, so each bad scale (zero, negative, NaN, infinity) must also
        // clear what that layout would have drawn.
        button.setNavBounds ({ 0, 0, 20, 20 }, scale);
        EXPECT_TRUE (isFullyTransparent (paintedImage (button))) << scale;
    }
}

/** A combo box that counts how often its colours change, which rebuilds its text label each time. */
struct CountingComboBox : juce::ComboBox
{
    // Counting here shows whether painting causes any colour change, since each change makes the
    // framework's ComboBox rebuild its label.
    void colourChanged() override
    {
        ++colourChanges;
        // Calls the base so the box still reacts to colour changes as usual.
        juce::ComboBox::colourChanged();
    }

    // Returns the first Label child, which is the box's own text label, or null if the box has
    // none.
    juce::Label* textLabel() const
    {
        for (auto* child : getChildren())
            if (auto* textBox = dynamic_cast<juce::Label*> (child))
                return textBox;
        return nullptr;
    }

    int colourChanges = 0;
};

/** A preset box with its look, as the preset browser sets it up. */
struct PresetBox
{
    // The scale sets both the look's menu scale and the box size of 160 by 20 units, so the box is
    // 320 by 40 at scale 2.
    explicit PresetBox (float scale = 1.0f)
    {
        look.setMenuScale (scale);
        box.setLookAndFeel (&look);
        box.addItem ("Default", 1);
        box.addItem ("Vocals", 2);
        // Item 2 is selected so the box shows text and the popup must keep item 2 visible.
        box.setSelectedId (2, juce::dontSendNotification);
        box.setBounds (0, 0, static_cast<int> (160.0f * scale), static_cast<int> (20.0f * scale));
    }

    // Detaches the look before the members are destroyed, so the box never refers to a destroyed
    // look-and-feel.
    ~PresetBox() { box.setLookAndFeel (nullptr); }

    PresetSelector_LAF look;
    CountingComboBox box;
};

TEST (PresetSelectorLook, TextColourIsSetUpOnceAndNeverDuringPaint)
{
    PresetBox setUp;
    auto* label = setUp.box.textLabel();
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), ZAN_BEIGE);

    // Resets the counter after construction, because setting up the look may change colours; only
    // changes made during painting should count.
    setUp.box.colourChanges = 0;
    paintedImage (setUp.box);
    paintedImage (setUp.box);
    EXPECT_EQ (setUp.box.colourChanges, 0) << "painting must not rebuild the box's label";
    // The same label pointer shows the label was not recreated.
    EXPECT_EQ (setUp.box.textLabel(), label);
}

TEST (PresetSelectorLook, FlatBoxWithCentredTextInsetByTheMargin)
{
    for (float scale : { 1.0f, 2.0f })
    {
        PresetBox setUp (scale);
        const auto* label = setUp.box.textLabel();
        ASSERT_NE (label, nullptr);
        const auto w = setUp.box.getWidth();
        const auto h = setUp.box.getHeight();
        // The margin is 1 pixel at every scale, so a 160 by 20 box gives a label at 1,1,158,18.
        // Only the font height, 14 units, scales.
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, w - 2, h - 2));
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 14.0f * scale);

        setUp.box.setSelectedId (0, juce::dontSendNotification); // no text over the pixels looked at
        const auto image = paintedImage (setUp.box);
        // The two corners and a point near the right edge, where an arrow would be drawn, must
        // show only the tab colour.
        for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (w - 1, h - 1), juce::Point<int> (w - 8, h / 2) })
            EXPECT_TRUE (pixelIs (image, p.x, p.y, PRESET_COMBO_BACKGROUND)) << "no outline, no arrow";
    }
}

TEST (PresetSelectorLook, MenuItemsHighlightAndMarkSubMenusButNotTicks)
{
    PresetSelector_LAF look;
    const juce::Rectangle<int> item (0, 0, 160, 20);
    // Paints a single item over the menu background into a fresh image, so every variant is
    // compared against the same base.
    const auto drawItem = [&] (bool highlighted, bool ticked, bool subMenu, bool active = true)
    {
        juce::Image image (juce::Image::ARGB, item.getWidth(), item.getHeight(), true);
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, item.getWidth(), item.getHeight());
        look.drawPopupMenuItem (g, item, false, active, highlighted, ticked, subMenu, "Vocals", {}, nullptr, nullptr);
        return image;
    };

    const juce::Point<int> blank{ 100, 2 }, arrow{ 148, 9 }; // right of the text; inside the sub-menu triangle
    auto plain = drawItem (false, false, false);
    EXPECT_TRUE (pixelIs (plain, blank.x, blank.y, PRESET_COMBO_BACKGROUND));
    EXPECT_TRUE (pixelIs (plain, arrow.x, arrow.y, PRESET_COMBO_BACKGROUND));

    auto highlighted = drawItem (true, false, false);
    EXPECT_TRUE (pixelIs (highlighted, blank.x, blank.y, symbolOverTab));

    auto withSubMenu = drawItem (false, false, true);
    EXPECT_TRUE (pixelIs (withSubMenu, arrow.x, arrow.y, ZAN_BEIGE));

    // Every pixel of a ticked item must match the plain one, so a tick draws nothing.
    auto ticked = drawItem (false, true, false);
    for (int y = 0; y < item.getHeight(); ++y)
        for (int x = 0; x < item.getWidth(); ++x)
            ASSERT_EQ (ticked.getPixelAt (x, y), plain.getPixelAt (x, y)) << "a ticked item looks like any other";

    // An entry that cannot be chosen (the note that the list was cut short) shows its text dimmed.
    auto inactive = drawItem (false, false, false, false);
    // Summing brightness over the whole image compares the text as a whole, since the background
    // is the same in both images.
    float plainText = 0.0f, inactiveText = 0.0f;
    for (int y = 0; y < item.getHeight(); ++y)
        for (int x = 0; x < item.getWidth(); ++x)
        {
            plainText += plain.getPixelAt (x, y).getBrightness();
            inactiveText += inactive.getPixelAt (x, y).getBrightness();
        }
    EXPECT_TRUE (pixelIs (inactive, blank.x, blank.y, PRESET_COMBO_BACKGROUND));
    EXPECT_LT (inactiveText, plainText);
}

TEST (PresetSelectorLook, PopupOptionsFitTheBox)
{
    PresetBox setUp;
    auto* label = setUp.box.textLabel();
    ASSERT_NE (label, nullptr);
    const auto options = setUp.look.getOptionsForComboBoxPopupMenu (setUp.box, *label);
    EXPECT_EQ (options.getTargetComponent(), &setUp.box);
    // The item that must stay visible is the selected id 2, the minimum width is the box's width
    // of 160, and the item height follows the label's height (18 at scale 1).
    EXPECT_EQ (options.getItemThatMustBeVisible(), 2);
    EXPECT_EQ (options.getMinimumWidth(), 160);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getStandardItemHeight(), label->getHeight());
}

/** An editor with nothing of its own, to hold a preset box the way the plug-in's editor does. */
struct BareEditor : juce::AudioProcessorEditor
{
    explicit BareEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (710, 421); }
};

/** A preset box in a strip inside an editor. The processor is made once HOME points at the fresh folder. */
class PresetMenuParent : public ProcessorInFreshHome
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because the editor needs the processor it creates. The
        // box sits in a strip, so finding the editor means walking up more than one parent.
        ProcessorInFreshHome::SetUp();
        editor = std::make_unique<BareEditor> (*processor);
        editor->addAndMakeVisible (strip);
        strip.addAndMakeVisible (setUp.box);
    }

    void TearDown() override
    {
        // The editor is destroyed before the base tears down the processor the editor refers to.
        editor.reset();
        ProcessorInFreshHome::TearDown();
    }

    std::unique_ptr<BareEditor> editor;
    PresetBox setUp;
    juce::Component strip;
};

TEST_F (PresetMenuParent, IsTheEditorAroundTheBox)
{
    juce::Component loose, explicitParent;
    struct Case
    {
        const char* name;
        juce::PopupMenu::Options options;
        juce::Component* expected;
    };
    // An explicit parent wins; otherwise the editor found above the target is used. The editor
    // itself as target, a target outside any editor, and no target all give null.
    const Case cases[] = {
        { "explicit parent",
          juce::PopupMenu::Options().withTargetComponent (&setUp.box).withParentComponent (&explicitParent),
          &explicitParent },
        { "box inside the editor", juce::PopupMenu::Options().withTargetComponent (&setUp.box), editor.get() },
        { "the editor itself as target", juce::PopupMenu::Options().withTargetComponent (editor.get()), nullptr },
        { "target outside any editor", juce::PopupMenu::Options().withTargetComponent (&loose), nullptr },
        { "no target", juce::PopupMenu::Options(), nullptr },
    };
    for (const auto& c : cases)
        EXPECT_EQ (setUp.look.getParentComponentForMenuOptions (c.options), c.expected) << c.name;
}

// Runs under a virtual X server (tests/support/with_xvfb.sh): the framework places a menu against the
// screen's displays, and a process without an X server has none.
using PresetMenuWithDisplay = PresetMenuParent;

TEST_F (PresetMenuWithDisplay, OpensAsAChildOfTheEditor)
{
    // Skips rather than fails when there is no display, since a menu cannot be placed without one.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display; ctest runs it under Xvfb";

    // Counts are taken before showing, so the menu must add exactly one child to the editor and no
    // new desktop window.
    const auto desktopWindows = juce::Desktop::getInstance().getNumComponents();
    const auto editorChildren = editor->getNumChildComponents();
    setUp.box.showPopup();
    EXPECT_EQ (editor->getNumChildComponents(), editorChildren + 1) << "the menu is a child of the editor";
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows) << "and no window of its own";
    // Dismisses the menu so it does not outlive the fixture's editor.
    juce::PopupMenu::dismissAllActiveMenus();
}
} // namespace
