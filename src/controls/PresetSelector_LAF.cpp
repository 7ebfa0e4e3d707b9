/*
 * Styles the preset combo box and its popup menu. The box is a flat fill, and its text label is
 * inset by `textMargin` and set in `menuFont`. The menu items use the same font, and menus open
 * inside the plug-in editor. `setMenuScale` rescales the shared font, which reaches the box's
 * label at the box's next layout.
 */
#include "controls/PresetSelector_LAF.h"

#include "controls/ControlGeometry.h"
#include "shared/ZanFont.h"
#include "shared/ZanPalette.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr float menuFontHeight = 14.0f;
constexpr int itemTextIndent = 10;
constexpr float third = 1.0f / 3.0f;
constexpr float twoThirds = 2.0f / 3.0f;
} // namespace

PresetSelector_LAF::PresetSelector_LAF() : menuFont (zanFontPlain().withHeight (menuFontHeight))
{
    // The box hands this colour to its text label whenever it takes this look. Setting it on the box while
    // painting would rebuild that label in the middle of the paint.
    setColour (juce::ComboBox::textColourId, ZAN_BEIGE);
}

void PresetSelector_LAF::setMenuScale (float const& scale)
{
    // The 1 × 1 size makes this check test the scale alone.
    if (isDrawableSize (1.0f, 1.0f, scale))
        menuFont = zanFontPlain().withHeight (menuFontHeight * scale);
}

void PresetSelector_LAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (PRESET_COMBO_BACKGROUND);
}

void PresetSelector_LAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool isActive,
                                            bool isHighlighted, bool, bool hasSubMenu, const juce::String& text,
                                            const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    if (isHighlighted)
    {
        g.setColour (PRESET_COMBO_SYMBOL);
        g.fillRect (area);
    }

    g.setColour (isActive ? ZAN_BEIGE : PRESET_MENU_INACTIVE_TEXT);
    g.setFont (menuFont);
    // The 10-pixel indent is not scaled, and text too long for the row is shortened with an
    // ellipsis.
    g.drawText (text, area.translated (itemTextIndent, 0), juce::Justification::centredLeft, true);

    if (hasSubMenu)
    {
        const auto r = area.toFloat();
        const auto w = r.getWidth();
        const auto h = r.getHeight();
        juce::Path arrow;
        // The arrow sits at the row's right end and points right: for a 24-pixel row, its base is
        // 16 px from the right edge, from y 8 to 16, and its tip is 8 px from the edge at y 12.
        arrow.addTriangle (r.getX() + w - h * twoThirds, r.getY() + h * third, r.getX() + w - h * twoThirds,
                           r.getY() + h * twoThirds, r.getX() + w - h * third, r.getY() + h * 0.5f);
        g.fillPath (arrow);
    }
}

juce::Component* PresetSelector_LAF::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // An explicit parent wins. Otherwise the editor that holds the target hosts the menu. With
    // neither, returning nullptr leaves the menu as a desktop window.
    if (auto* parent = options.getParentComponent())
        return parent;

    if (auto* target = options.getTargetComponent())
        return target->findParentComponentOfClass<juce::AudioProcessorEditor>();

    return nullptr;
}

void PresetSelector_LAF::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox&)
{
    g.fillAll (PRESET_COMBO_BACKGROUND);
}

void PresetSelector_LAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // A 100 × 20 box with margin 1 gives label bounds (1, 1, 98, 18). A margin that is not finite
    // leaves the bounds as they were, but the font and justification are still set.
    const auto m = textMargin;
    const auto w = static_cast<float> (box.getWidth());
    const auto h = static_cast<float> (box.getHeight());
    if (isFiniteLayout ({ m }))
        label.setBounds (truncatedBounds (m, m, w - 2.0f * m, h - 2.0f * m));
    label.setFont (menuFont);
    label.setJustificationType (juce::Justification::centred);
}

juce::PopupMenu::Options PresetSelector_LAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (label.getHeight());
}
