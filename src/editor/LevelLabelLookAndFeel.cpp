/*
 * Paints each readout opaque with the meter background, its text centred, in the font and border
 * the label itself holds.
 */
#include "editor/LevelLabelLookAndFeel.h"

#include "shared/ZanPalette.h"

void LevelLabelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (_ZAN_BACKGROUND);
    g.setFont (getLabelFont (label));
    g.setColour (label.findColour (juce::Label::textColourId));
    g.drawText (label.getText(), label.getLocalBounds(), juce::Justification::centred, true);
}

juce::Font LevelLabelLookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

juce::BorderSize<int> LevelLabelLookAndFeel::getLabelBorderSize (juce::Label& label)
{
    return label.getBorderSize();
}
