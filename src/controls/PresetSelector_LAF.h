#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Look of the preset combo box and its popup menu: a flat grey box with centred beige text, a grey menu with
    beige left-aligned items, and menus that open inside the plug-in editor rather than as desktop windows. */
class PresetSelector_LAF : public juce::LookAndFeel_V4
{
public:
    PresetSelector_LAF();

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    /** Sets the menu font's height for the editor scale. A scale that is not finite and positive is ignored.
        The box picks the font up when it is next laid out, so call this before placing the box. */
    void setMenuScale (float const& scale);

    /** Inset of the combo box's text on every side. */
    float textMargin = 1.0f;
    /** Font of the box's text and of the menu items. */
    juce::Font menuFont;
};
