/*
 * Peak readout labels: each holds its value, formats level and gain-reduction values as text, and
 * resets on a click. The label draws with its own look and feel, which the destructor detaches
 * before that member is destroyed.
 */
#include "editor/LevelLabel.h"

#include "shared/ZanPalette.h"

#include <cmath>

namespace
{
constexpr float decimalsBelow = 100.0f;       // values smaller in size show one decimal
constexpr float finiteBelow = 180.0f;         // values from this size on read as infinite
constexpr float shownAsSilenceBelow = -99.0f; // a reset value below it is shown as "-INF"
const juce::String levelInfinite{ "INF" };
const juce::String levelMinusInfinite{ "-INF" };
const juce::String gainMinusInfinite{ "-inf" };
} // namespace

LevelLabel::LevelLabel (float const& reset) : value (reset), resetValue (reset)
{
    setLookAndFeel (&labelLook);
    setOpaque (true);
}

LevelLabel::~LevelLabel()
{
    setLookAndFeel (nullptr);
}

void LevelLabel::mouseDown (const juce::MouseEvent&)
{
    value.store (resetValue);
    overFlag.store (false);
    setColour (textColourId, active ? ZAN_BEIGE : INACTIVE_BUTTON);
    // The level reset of -100 shows "-INF"; the gain reset of 0 shows "0.0".
    setText (resetValue < shownAsSilenceBelow ? levelMinusInfinite : juce::String (resetValue, 1),
             juce::dontSendNotification);
}

juce::String LevelLabel::levelText (float v)
{
    // For example, -12.34 gives "-12.3", 150.6 gives "151" and -200 gives "-INF".
    if (std::abs (v) < decimalsBelow)
        return juce::String (v, 1);
    if (std::abs (v) < finiteBelow)
        return juce::String (static_cast<int> (std::round (v)));
    return v < 0.0f ? levelMinusInfinite : levelInfinite;
}

juce::String LevelLabel::gainReductionText (float v)
{
    if (v > -decimalsBelow)
        return juce::String (v, 1);
    // The cast truncates toward zero: -150.7 gives "-150".
    if (v > -finiteBelow)
        return juce::String (static_cast<int> (v));
    return gainMinusInfinite;
}
