#include "controls/MySlider.h"

#include "shared/ZanFont.h"
#include "shared/ZanPalette.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float valueLabelFontHeight = 12.0f;
constexpr float titleFontHeight = 12.0f;
constexpr float endLabelFontHeight = 10.0f;
constexpr double wheelProportionPerUnit = 0.15; // share of the travel one wheel unit moves

/** Parameters hold floats: a value beyond the float range would overflow on its way there. */
bool isFiniteAsFloat (double value)
{
    return std::isfinite (value) && std::abs (value) <= (double)std::numeric_limits<float>::max();
}

/** Reads typed text as a plain number. Text that does not begin with one (which the framework would read
    as 0) gives NaN, so that the entry is refused. */
double readTypedNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto start = trimmed.getCharPointer();
    auto digits = start;
    if (*digits == '+' || *digits == '-')
        ++digits;
    if (*digits == '.')
        ++digits;
    if (!digits.isDigit())
        return std::numeric_limits<double>::quiet_NaN();
    return juce::CharacterFunctions::readDoubleValue (start);
}
} // namespace

MySlider::MySlider() : endLabelColour (VALUE_LABEL)
{
    valueEditLabel.setComponentID ("valueEditLabel");
    descLabel.setComponentID ("descLabel");
    leftLabel.setComponentID ("leftLabel");
    rightLabel.setComponentID ("rightLabel");

    valueEditLabel.setFont (zanFontPlain().withHeight (valueLabelFontHeight));
    valueEditLabel.setColour (juce::Label::backgroundColourId, ZAN_BEIGE);
    valueEditLabel.setColour (juce::Label::outlineColourId, juce::Colours::black);
    valueEditLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::black);
    valueEditLabel.setColour (juce::Label::textColourId, _ZAN_BACKGROUND);
    valueEditLabel.setColour (juce::Label::textWhenEditingColourId, _ZAN_BACKGROUND);
    valueEditLabel.setColour (juce::TextEditor::backgroundColourId, ZAN_BEIGE);
    valueEditLabel.setColour (juce::TextEditor::highlightColourId, LINES_COLOUR);
    valueEditLabel.setColour (juce::TextEditor::highlightedTextColourId, ZAN_BEIGE);
    valueEditLabel.setJustificationType (juce::Justification::centred);
    valueEditLabel.setAlwaysOnTop (true);
    valueEditLabel.addListener (this);
    valueEditLabel.setOpaque (true);

    takeScale (sliderScale);
    descLabel.setColour (juce::Label::textColourId, ZAN_BEIGE);
    descLabel.setJustificationType (juce::Justification::centred);

    scaleEndLabelFonts();
    for (auto* end : { &leftLabel, &rightLabel })
    {
        end->setColour (juce::Label::textColourId, endLabelColour);
        end->setJustificationType (juce::Justification::centred);
        end->ownerSlider = this;
    }

    // The gesture functions read attachedParam when they run, so rebinding needs no new functions.
    beginGesture = [this]
    {
        if (attachedParam != nullptr && !gestureOpen.exchange (true))
            attachedParam->beginChangeGesture();
    };
    endGesture = [this]
    {
        if (attachedParam != nullptr && gestureOpen.exchange (false))
            attachedParam->endChangeGesture();
    };
}

MySlider::~MySlider()
{
    // The editor may close while a wheel gesture is still open: a gesture left open latches the host's
    // automation of the parameter.
    endGesture();
}

void MySlider::setParamAttachment (juce::AudioProcessorValueTreeState* tree, const juce::String& paramID)
{
    endGesture();

    auto* parameter = tree != nullptr ? tree->getParameter (paramID) : nullptr;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    if (parameter != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (*tree, paramID, *this);

    paramAttachment = std::move (attachment);
    attachedParam = parameter;

    // The attachment hands the parameter's value over later when the control is bound on a thread that the
    // framework does not take for its message thread (a VST3 host on Linux may build the editor so): until
    // then the control would show, and report to its listeners, a value the parameter does not have.
    if (parameter != nullptr)
        setValue (parameter->convertFrom0to1 (parameter->getValue()), juce::dontSendNotification);

    // The parameter's own text reader reads anything as a number (unreadable text as 0); typed values go
    // through the strict reader unless the owner installs its own conversion.
    if (parameter != nullptr)
        valueFromTextFunction = readTypedNumber;
}

void MySlider::setFineFactor (float factor)
{
    fineFactor = factor;
    if (wheelFactorLinked)
        wheelFineFactor = factor;
}

void MySlider::mouseEnter (const juce::MouseEvent&)
{
    if (showValueLabel)
        valueEditLabel.setVisible (true);
}

void MySlider::mouseExit (const juce::MouseEvent&)
{
    endGesture();
    hideValueLabel();
}

void MySlider::mouseDown (const juce::MouseEvent&)
{
    beginGesture();
}

void MySlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (!showValueLabel)
        return;

    if (!valueEditLabel.isVisible())
        valueEditLabel.setVisible (true);
    valueEditLabel.showEditor();
    if (auto* editor = valueEditLabel.getCurrentTextEditor())
        editor->setJustification (juce::Justification::centred);
}

void MySlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Some hosts deliver one physical wheel event twice.
    if (e.eventTime == lastWheelTime)
        return;
    lastWheelTime = e.eventTime;

    if (e.mods.isAnyMouseButtonDown())
        return;

    stepByWheel (e, wheel);
}

void MySlider::stepByWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto current = (float)getValue();
    auto delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        delta = -delta;

    const auto proportion =
        juce::jlimit (0.0, 1.0, valueToProportionOfLength (current) + wheelProportionPerUnit * (double)delta);
    auto difference = (float)proportionOfLengthToValue (proportion) - current;
    if (e.mods.isShiftDown())
        difference *= wheelFineFactor;

    if (difference == 0.0f || !std::isfinite (difference))
        return;

    beginGesture();
    const auto step = std::copysign (std::max ((double)std::abs (difference), minimumWheelStep()), (double)difference);
    setGesturedValue (snapValue ((double)current + step, notDragging));
}

double MySlider::minimumWheelStep() const
{
    return paramRange != nullptr ? (double)paramRange->interval : getInterval();
}

void MySlider::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    // A change of sensitivity mid-drag continues from where the pointer and the value are now.
    const auto recaptureOrigin = [this]
    {
        dragStartY = lastY.load();
        dragStartX = lastX.load();
        dragStartValue = (float)getValue();
    };

    if (mods.isShiftDown() != shiftDown)
    {
        recaptureOrigin();
        shiftDown = mods.isShiftDown();
    }
    if (mods.isAltDown() != altDown)
    {
        recaptureOrigin();
        altDown = mods.isAltDown();
    }
}

void MySlider::valueChanged()
{
    refreshValueLabel();
}

void MySlider::refreshValueLabel()
{
    valueEditLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

void MySlider::labelTextChanged (juce::Label* label)
{
    if (label != &valueEditLabel)
        return;

    const auto text = valueEditLabel.getText();
    const auto typed = valueFromTextFunction != nullptr ? valueFromTextFunction (text) : readTypedNumber (text);

    // A refused entry leaves the value alone; either way the label ends up showing the value the control
    // really has (a clamped entry included).
    setValueAsOneGesture (typed);
    refreshValueLabel();
}

void MySlider::editorHidden (juce::Label*, juce::TextEditor&)
{
    // Asked of the pointer's position rather than of isMouseOver(), which names only the topmost component
    // there: the look-ahead switch lies under the invisible button that passes the pointer's events on to it.
    if (!contains (getMouseXYRelative()))
        valueEditLabel.setVisible (false);
}

void MySlider::setValueAsOneGesture (double newValue)
{
    if (!isFiniteAsFloat (newValue))
        return;

    // Only a value that changes is sent, as the framework's own text box does: an empty gesture would
    // still show up in a host's automation lane.
    if (legalValue (newValue) == getValue())
        return;

    // A wheel gesture still open is closed first, so that this change is a gesture of its own.
    endGesture();
    beginGesture();
    setValue (newValue, juce::sendNotificationSync);
    endGesture();
}

void MySlider::setLabel (const juce::String&) {}

bool MySlider::beginPress (const juce::MouseEvent& e)
{
    beginGesture();

    shiftDown = e.mods.isShiftDown();
    altDown = e.mods.isAltDown();

    if (e.mods.isCommandDown())
    {
        commandClicked = true;
        setGesturedValue (defaultValue);
    }
    else
    {
        const auto origin = e.getPosition().toFloat();
        dragStartX = origin.x;
        lastX = origin.x;
        dragStartY = origin.y;
        lastY = origin.y;
        dragStartValue = (float)getValue();
    }

    if (!valueEditLabel.isVisible())
        valueEditLabel.setVisible (true);

    return !commandClicked;
}

void MySlider::endPress()
{
    endGesture();
    commandClicked = false;
}

void MySlider::setGesturedValue (double newValue)
{
    if (isFiniteAsFloat (newValue))
        setValue (newValue, juce::sendNotificationSync);
}

void MySlider::dragFromOrigin (float travelled, float unitsPerLength, float length, bool fine)
{
    // Dividing by a length that is not positive would send NaN or a jump to the parameter.
    if (!(length > 0.0f))
        return;

    auto change = travelled * unitsPerLength / length;
    if (fine)
        change *= fineFactor;
    setGesturedValue (dragStartValue.load() + change);
}

double MySlider::legalValue (double value) const
{
    // The slider's own range is the parameter's while it is bound, and snaps the same way.
    if (attachedParam != nullptr)
        return (double)attachedParam->getNormalisableRange().snapToLegalValue ((float)value);
    return juce::NormalisableRange<double> (getMinimum(), getMaximum(), getInterval()).snapToLegalValue (value);
}

juce::Range<double> MySlider::valueLimits() const
{
    if (paramRange != nullptr)
        return { (double)paramRange->start, (double)paramRange->end };
    return { getMinimum(), getMaximum() };
}

void MySlider::takeScale (float scale)
{
    sliderScale = scale;
    descLabel.setFont (zanFontPlain().withHeight (titleFontHeight * scale));
}

void MySlider::scaleEndLabelFonts()
{
    for (auto* end : { &leftLabel, &rightLabel })
        end->setFont (zanFontPlain().withHeight (endLabelFontHeight * sliderScale));
}

void MySlider::placeComponent (juce::Rectangle<int> area)
{
    if (getBounds() == area)
        resized();
    else
        setBounds (area);
}

void MySlider::hideValueLabel()
{
    if (!valueEditLabel.isBeingEdited())
        valueEditLabel.setVisible (false);
}
