#pragma once

#include "controls/RoundedCornersRect.h"
#include "shared/ZanPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** Base look of the icon toggle buttons: a rounded tile, `onColour` while the button is on and
    `INACTIVE_BUTTON` while it is off, with an icon on it. Subclasses build their icon in `setButtonSize` and
    only fill and stroke it in `drawIcon`. */
class ZanTooggleButton_LAF : public juce::LookAndFeel_V4, public RoundedCornersRect
{
public:
    /** Draws the tile and the icon for the button's state. */
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    /** Takes the button's size in pixels and the editor scale, and prepares the tile and the icon for that
        size. A size or scale that is not finite and positive leaves the look drawing nothing. */
    virtual void setButtonSize (float w, float h, float const& scale);

    /** Sets the tile's corner radii (top-left, top-right, bottom-right, bottom-left) and rebuilds its outline.
        Writing `cornerRadii` directly takes effect at the next `setButtonSize`. */
    void setCornerRadii (const std::array<float, 4>& radii);

    /** Tile colour while the button is on; the editor greys it while processing is switched off. */
    juce::Colour onColour = ZAN_BEIGE;
    juce::Rectangle<float> bodyRect;
    float lookScale = 1.0f;

protected:
    /** Colour of the tile for the button's state; a button drawn as down is slightly translucent. */
    juce::Colour tileColour (const juce::ToggleButton& button, bool shouldDrawButtonAsDown) const;

    /** Colour of the icon for the button's state. */
    static juce::Colour iconColour (const juce::ToggleButton& button);

    /** True when the last size given can be drawn. */
    bool hasDrawableSize() const noexcept { return drawableSize; }

    /** Fills the tile with the context's current colour: the prepared rounded outline of `bodyRect`. */
    virtual void drawTile (juce::Graphics& g) const;

    /** Builds the icon for a drawable size; called by `setButtonSize`. The plain look has none. */
    virtual void buildIcon (float /*w*/, float /*h*/, float /*scale*/) {}

    /** Draws the icon with the context's current colour. The plain look has none. */
    virtual void drawIcon (juce::Graphics&) const {}

private:
    void prepareTile();

    juce::Path tilePath;
    bool drawableSize = false;
};
