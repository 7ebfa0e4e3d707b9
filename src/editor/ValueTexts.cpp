#include "ValueTexts.h"

#include "engine/ParameterCurves.h"
#include "shared/ZanConstants.h"

#include <cmath>
#include <limits>
#include <optional>

namespace ValueTexts
{
namespace
{
// Units as the texts show them; is_NumberZan compares them in any letter case.
const juce::String decibels{ "dB" };
const juce::String milliseconds{ "ms" };
const juce::String hertz{ "Hz" };
const juce::String kilohertz{ "kHz" };
const juce::String percent{ percentSymbol };
const juce::String filterOffText{ "OFF" };
const juce::String ratioSuffix{ " : 1 dB" };

// The larger units is_NumberZan accepts, as suffixes left when the unit itself is not there.
constexpr juce::juce_wchar kiloSuffix = 'k';
constexpr juce::juce_wchar secondsSuffix = 's';
constexpr juce::juce_wchar belsSuffix = 'b';
constexpr float perKilo = 1000.0f;
constexpr float decibelsPerBel = 10.0f;
constexpr float kiloPerUnit = 0.001f;

constexpr float divisionByZeroResult = 1000.0f;
constexpr int operationDecimals = 2;

constexpr float kneeDecibelsPerStep = 50.0f;
constexpr float kneeStepsPerDecibel = 0.02f;
constexpr float diodeShownPerStep = 1.6666666f; // -1 .. -0.4 shown as 0 .. 1
constexpr float diodeStepsPerShown = 0.6f;
constexpr float diodeLowest = -1.0f;

constexpr float twoDecimalsBelow = 10.0f;
constexpr float threeDecimalsBelow = 1.0f;
constexpr float oneDecimalBelow = 100.0f;
constexpr float hertzBelow = 1000.0f;
constexpr float fixedKilohertzBelow = 10000.0f;

/** How many digits stand before the decimal point of the number a text starts with, leading zeros aside. */
int integerDigits (const juce::String& text)
{
    return text.trimCharactersAtStart ("+-")
        .trimCharactersAtStart ("0")
        .initialSectionContainingOnly ("0123456789")
        .length();
}

/** The number a text starts with, as a float, or nothing when it lies beyond a float's range. Numbers of more
    digits than any float has are refused before they are read: the framework's reader takes those of a
    thousand digits and more for small numbers. */
std::optional<float> readFloat (const juce::String& text)
{
    if (integerDigits (text) > std::numeric_limits<float>::max_exponent10 + 1)
        return std::nullopt;

    const double d = text.getDoubleValue();
    if (!std::isfinite (d) || std::abs (d) > static_cast<double> (std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float> (d);
}

bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

/** The character rules: digits, one of each operator, minus signs separated by digits, and a second decimal
    point only after an operator other than "-" or while no digit has followed the last minus sign. */
bool hasValidCharacters (const juce::String& text)
{
    int minus = 0, points = 0;
    bool plus = false, times = false, divide = false, colon = false;

    auto countOnce = [] (bool& seen)
    {
        if (seen)
            return false;
        seen = true;
        return true;
    };

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (isDigit (c))
        {
            if (minus > 0)
                --minus;
        }
        else if (c == '-')
        {
            if (minus > 0)
                return false;
            minus = 1;
        }
        else if (c == '+' || c == '*' || c == '/' || c == ':')
        {
            auto& seen = c == '+' ? plus : c == '*' ? times : c == '/' ? divide : colon;
            if (!countOnce (seen))
                return false;
        }
        else if (c == '.')
        {
            ++points;
            if (!(divide || colon || times || plus) && minus == 0 && points > 1)
                return false;
        }
        else
        {
            return false;
        }
    }
    return true;
}

/** One operand of an operation: an optional sign, then digits and decimal points, at least one digit. A text
    with a further operator in it holds a second operation. */
bool isOperand (const juce::String& text)
{
    const auto digits = text.startsWithChar ('-') || text.startsWithChar ('+') ? text.substring (1) : text;
    return digits.containsOnly ("0123456789.") && digits.containsAnyOf ("0123456789");
}

/** The position of the operation in a text whose characters are valid, or -1. An operator at the start is
    not an operation: "+" and "-" there are the number's sign. */
int operationPosition (const juce::String& text)
{
    for (auto op : { '/', ':', '*', '+' })
        if (const auto p = text.indexOfChar (op); p >= 1)
            return p;
    return text.indexOfChar (1, '-');
}

/** The text of the value a validated text stands for, or nothing when it has none. */
std::optional<juce::String> evaluate (const juce::String& text, float factor)
{
    const auto p = operationPosition (text);
    if (p < 0)
    {
        const auto whole = readFloat (text);
        if (!whole)
            return std::nullopt;
        return juce::String (factor * *whole);
    }

    const auto left = text.substring (0, p);
    const auto right = text.substring (p + 1);
    if (!isOperand (left) || !isOperand (right))
        return std::nullopt;

    const auto a = readFloat (left);
    const auto b = readFloat (right);
    if (!a || !b)
        return std::nullopt;

    float r;
    switch (text[p])
    {
    case '/':
    case ':':
        if (*b == 0.0f)
            return juce::String (divisionByZeroResult);
        r = factor * *a / *b;
        break;
    case '*':
        r = factor * *a * *b;
        break;
    case '+':
        r = factor * (*a + *b);
        break;
    default:
        r = factor * (*a - *b);
        break;
    }
    return juce::String (r, operationDecimals);
}

/** The typed text as a number in the unit, or nothing when is_NumberZan refuses it. */
std::optional<float> typedNumber (const juce::String& typed, const juce::String& unit)
{
    auto copy = typed;
    if (!is_NumberZan (copy, unit))
        return std::nullopt;
    return readFloat (copy);
}

/** Puts the text of the control's value back into its label. The control tells nothing when an entry leaves
    its value as it is (refused, or limited to where it already stands), so the label would keep the typed
    text; a value it does take updates the label once more. */
void restoreLabel (juce::Slider& control)
{
    control.valueChanged();
}

/** The value of a typed number, or the control's own value for a refused text. */
double fromTypedNumber (const juce::String& typed, const juce::String& unit, juce::Slider& control,
                        float (*toValue) (float))
{
    restoreLabel (control);
    if (const auto x = typedNumber (typed, unit))
        return static_cast<double> (toValue (*x));
    return control.getValue();
}

float asTyped (float x)
{
    return x;
}

juce::String decibelText (float v)
{
    return juce::String (v, std::abs (v) >= twoDecimalsBelow ? 1 : 2) + " " + decibels;
}

juce::String timeText (float v)
{
    const auto size = std::abs (v);
    if (size >= oneDecimalBelow)
        return juce::String (std::trunc (v)) + " " + milliseconds;
    const int decimals = size < threeDecimalsBelow ? 3 : size < twoDecimalsBelow ? 2 : 1;
    return juce::String (v, decimals) + " " + milliseconds;
}

float toFloat (double value)
{
    return static_cast<float> (value);
}
} // namespace

void install (juce::Slider& control, ToText toText, FromText fromText)
{
    control.textFromValueFunction = toText;
    control.valueFromTextFunction = [&control, fromText] (const juce::String& typed)
    { return fromText (typed, control); };
}

bool is_NumberZan (juce::String& text, juce::String unit)
{
    if (text.isEmpty())
        return false;

    float factor = 1.0f;
    if (unit.isNotEmpty())
    {
        unit = unit.toLowerCase();
        text = text.toLowerCase().trim();
        if (text.endsWith (unit))
        {
            text = text.dropLastCharacters (unit.length());
            if (unit.equalsIgnoreCase (hertz) && text.endsWithChar (kiloSuffix))
            {
                text = text.dropLastCharacters (1);
                factor = perKilo;
            }
        }
        else if (text.endsWithChar (secondsSuffix) && unit.equalsIgnoreCase (milliseconds))
        {
            text = text.dropLastCharacters (1);
            factor = perKilo;
        }
        else if (text.endsWithChar (belsSuffix) && unit.equalsIgnoreCase (decibels))
        {
            text = text.dropLastCharacters (1);
            factor = decibelsPerBel;
        }
    }

    text = text.trim().replace (",", ".").removeCharacters (" ");
    if (!hasValidCharacters (text))
        return false;

    const auto result = evaluate (text, factor);
    if (!result)
        return false;

    // A result just below a float's largest value can round up past it in six digits.
    text = *result;
    return readFloat (text).has_value();
}

juce::String kneeToText (double value)
{
    return juce::String (toFloat (value) * kneeDecibelsPerStep, 1) + " " + decibels;
}

double kneeFromText (const juce::String& typed, juce::Slider& control)
{
    return fromTypedNumber (typed, decibels, control, [] (float x) { return x * kneeStepsPerDecibel; });
}

juce::String holdToText (double value)
{
    return juce::String (ParameterCurves::holdMsFromKnob (toFloat (value)), 1) + " " + milliseconds;
}

double holdFromText (const juce::String& typed, juce::Slider& control)
{
    return fromTypedNumber (typed, milliseconds, control, ParameterCurves::holdKnobFromMs);
}

juce::String lookAheadToText (double value)
{
    return juce::String (ParameterCurves::lookAheadMsFromPosition (toFloat (value)), 1) + " " + milliseconds;
}

double lookAheadFromText (const juce::String& typed, juce::Slider& control)
{
    return fromTypedNumber (typed, milliseconds, control, ParameterCurves::lookAheadSwitchPosition);
}

juce::String mixToText (double value)
{
    return juce::String (toFloat (value), 1) + " " + percent;
}

double mixFromText (const juce::String& typed, juce::Slider& control)
{
    return fromTypedNumber (typed, percent, control, asTyped);
}

juce::String outputToText (double value)
{
    return decibelText (toFloat (value));
}

double outputFromText (const juce::String& typed, juce::Slider& control)
{
    return fromTypedNumber (typed, decibels, control, asTyped);
}

juce::String inputToText (double value)
{
    return decibelText (toFloat (value));
}

double inputFromText (const juce::String& typed, juce::Slider& control)
{
    return fromTypedNumber (typed, decibels, control, asTyped);
}

juce::String masterToText (double value)
{
    return decibelText (toFloat (value));
}

double masterFromText (const juce::String& typed, juce::Slider& control)
{
    return fromTypedNumber (typed, decibels, control, asTyped);
}

juce::String filterToText (double value)
{
    const auto v = toFloat (value);
    if (v < FILTER_ON_HZ)
        return filterOffText;
    if (std::abs (v) < hertzBelow)
        return juce::String (v, 1) + " " + hertz;

    const auto k = v * kiloPerUnit;
    if (std::abs (v) < fixedKilohertzBelow)
        return juce::String (k, 2) + " " + kilohertz;
    return juce::String (k) + " " + kilohertz;
}

double filterFromText (const juce::String& typed, juce::Slider& control)
{
    if (typed.equalsIgnoreCase (filterOffText))
    {
        restoreLabel (control);
        return static_cast<double> (F_DEF); // the filter's lowest position, which is off
    }
    return fromTypedNumber (typed, hertz, control, asTyped);
}

juce::String releaseToText (double value)
{
    return timeText (toFloat (value));
}

double releaseFromText (const juce::String& typed, juce::Slider& control)
{
    return fromTypedNumber (typed, milliseconds, control, asTyped);
}

juce::String attackToText (double value)
{
    return timeText (toFloat (value));
}

double attackFromText (const juce::String& typed, juce::Slider& control)
{
    return fromTypedNumber (typed, milliseconds, control, asTyped);
}

juce::String thresholdToText (double value)
{
    return decibelText (toFloat (value));
}

double thresholdFromText (const juce::String& typed, juce::Slider& control)
{
    return fromTypedNumber (typed, decibels, control, [] (float x) { return -std::abs (x); });
}

juce::String ratioToText (double value)
{
    const auto r = ParameterCurves::ratioFromKnob (toFloat (value));
    const auto size = std::abs (r);
    if (size >= LARGEST_FINITE_RATIO)
        return juce_infSymbol + ratioSuffix;
    return juce::String (r, size >= twoDecimalsBelow ? 1 : 2) + ratioSuffix;
}

double ratioFromText (const juce::String& typed, juce::Slider& control)
{
    return fromTypedNumber (typed, decibels, control, ParameterCurves::ratioKnobFromRatio);
}

juce::String diodeToText (double value)
{
    return juce::String (std::abs (toFloat (value) * diodeShownPerStep + diodeShownPerStep), 2);
}

double diodeFromText (const juce::String& typed, juce::Slider& control)
{
    return fromTypedNumber (typed, {}, control, [] (float x) { return x * diodeStepsPerShown + diodeLowest; });
}
} // namespace ValueTexts
