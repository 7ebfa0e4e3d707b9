#pragma once

#include "editor/LevelLabelLookAndFeel.h"

#include <atomic>

/** A peak readout: holds the extreme value (dB) its meters reported and shows it; a click resets it. */
class LevelLabel : public juce::Label
{
public:
    /** `reset` is the value a click restores: -100 for the level readouts, 0 for the gain reduction. */
    explicit LevelLabel (float const& reset);
    ~LevelLabel() override;

    /** Resets the value, clears the over state and shows the reset value in the colour of the on/off state. */
    void mouseDown (const juce::MouseEvent& e) override;

    /** Text of a level readout's value: one decimal below 100 in size, whole numbers up to 180, and "INF" or
        "-INF" beyond. */
    static juce::String levelText (float v);

    /** Text of the gain-reduction readout's value: one decimal above -100, whole numbers (toward zero) above
        -180, and "-inf" from there down. */
    static juce::String gainReductionText (float v);

    /** The held value in dB that the label shows. */
    std::atomic<float> value;
    /** The value has gone above 0 dB since the last reset; the text is then `ZAN_RED`. */
    std::atomic<bool> overFlag{ false };
    float resetValue;
    /** Processing on: chooses the text colour a click restores. */
    bool active = true;
    LevelLabelLookAndFeel labelLook;
};
