#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the editor's controls show for their values, and how a typed text becomes a value again.

    A value-to-text function takes the control's value and returns its text in the unit the user thinks in.
    A text-to-value function takes the typed text and the control it serves and returns the value the control
    takes; for a text it refuses, the control's current value, so nothing changes. It always returns a finite
    number, which the control's range limits when the control takes it. First it puts the text of the current
    value back into the control's label (through the control's virtual `valueChanged`), so that after any
    entry the label shows the control's value: an entry that changes the value updates the label again.

    Message thread only. */
namespace ValueTexts
{
/** A value-to-text function. */
using ToText = juce::String (*) (double value);

/** A text-to-value function, given the control it serves. */
using FromText = double (*) (const juce::String& typed, juce::Slider& control);

/** Installs a pair on a control as its textFromValueFunction and valueFromTextFunction; the installed parser
    refers to the control that owns it. */
void install (juce::Slider& control, ToText toText, FromText fromText);

/** Checks a typed number in a unit and rewrites it, in place, to that number as a plain decimal text.

    Accepted: the unit in any letter case, or kilohertz for "Hz", seconds for "ms" and bels for "dB"; a decimal
    comma; spaces; and one operation of two numbers (a/b or a:b, a*b, a+b, a-b), whose result is written with
    two decimals (a division by zero gives 1000). A leading "+" or "-" is the number's sign; a text that begins
    with "/", ":" or "*" reads as 0, and so does a text of spaces or of the unit alone.

    Refused (returns false): the empty text, any other character, a repeated operator, two minus signs with no
    digit between them, a second decimal point among a subtraction's digits, a second operation, an operation
    with an operand that has no digit, and any number or result beyond the range of a float. After a refusal
    the text may already have been changed; callers discard it. */
bool is_NumberZan (juce::String& text, juce::String unit);

/** Knee: the knob's 0 to 1.92 shown as 0 to 96 dB. */
juce::String kneeToText (double value);
double kneeFromText (const juce::String& typed, juce::Slider& control);

/** Lock time: the knob's position shown as the hold time in ms. */
juce::String holdToText (double value);
double holdFromText (const juce::String& typed, juce::Slider& control);

/** Look-ahead time: the switch's position shown as the look-ahead time in ms. */
juce::String lookAheadToText (double value);
double lookAheadFromText (const juce::String& typed, juce::Slider& control);

/** Dry/wet, in percent. */
juce::String mixToText (double value);
double mixFromText (const juce::String& typed, juce::Slider& control);

/** Output gain, in dB. */
juce::String outputToText (double value);
double outputFromText (const juce::String& typed, juce::Slider& control);

/** Input gain, in dB. */
juce::String inputToText (double value);
double inputFromText (const juce::String& typed, juce::Slider& control);

/** Master gain, in dB, written and read like the output gain. */
juce::String masterToText (double value);
double masterFromText (const juce::String& typed, juce::Slider& control);

/** Side-chain filter: "OFF" at its lowest position, else Hz or kHz; "off" in any case types the lowest. */
juce::String filterToText (double value);
double filterFromText (const juce::String& typed, juce::Slider& control);

/** Release time, in ms. */
juce::String releaseToText (double value);
double releaseFromText (const juce::String& typed, juce::Slider& control);

/** Attack time, in ms. */
juce::String attackToText (double value);
double attackFromText (const juce::String& typed, juce::Slider& control);

/** Threshold, in dB; a positive entry is taken as the same number of dB below 0. */
juce::String thresholdToText (double value);
double thresholdFromText (const juce::String& typed, juce::Slider& control);

/** Ratio: the knob's position shown as its ratio, the infinity sign from a size of 99.99 up. */
juce::String ratioToText (double value);
double ratioFromText (const juce::String& typed, juce::Slider& control);

/** Style (the diode knob): its -1 to -0.4 shown as 0 to 1, without unit. */
juce::String diodeToText (double value);
double diodeFromText (const juce::String& typed, juce::Slider& control);
} // namespace ValueTexts
