/*
 * Builds and runs the plug-in window. The constructor reads the saved height and size, sets the
 * shared height scale, adds the graph's controls, wires each to its parameter or to a processor
 * field, installs value texts and then sizes the window. Slider and button handlers write new
 * values into processor atomics and fields. Each change is then passed through the preset rule,
 * which asks the processor whether the state departs from the recalled values and stars the preset
 * box when it does. The bypass toggle recolours the whole panel. The destructor unlinks the
 * controls and saves height and size when they changed.
 */
#include "editor/ZanOrvoAudioProcessorEditor.h"

#include "controls/GlobalHeight.h"
#include "editor/ValueTexts.h"
#include "engine/ParameterCurves.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "presets/Preferences.h"
#include "shared/ZanConstants.h"
#include "shared/ZanPalette.h"

#include <cmath>

juce::AudioProcessorEditor* ZanOrvoAudioProcessor::createEditor()
{
    // Each call builds a fresh editor bound to this processor; the framework's caller takes
    // ownership of it.
    return new ZanOrvoAudioProcessorEditor (*this);
}

namespace
{
const juce::String productName{ "zanOrvo" };
const juce::String lookAheadTitle{ "Look ahead" };
const juce::String sideChainCaption{ "SIDE CHAIN" };
} // namespace

ZanOrvoAudioProcessorEditor::ZanOrvoAudioProcessorEditor (ZanOrvoAudioProcessor& p)
    : juce::AudioProcessorEditor (p), resizeCorner (this, getConstrainer(), &p.editorIsResizing), processorRef (p),
      compGraph (p), presetModifiedRef (&p.presetModified), presetComboBox (p), pluginSizeRef (&p.pluginSize),
      heightRef (&p.pluginHeight)
{
    makerLogo.setComponentID ("makerLogo");
    editionLogo.setComponentID ("editionLogo");
    nameLabel.setComponentID ("nameLabel");
    resizeCorner.setComponentID ("resizeCorner");
    presetComboBox.setComponentID ("presetComboBox");

    // Starts at the default so that a height the preferences call leaves unwritten stays valid;
    // openingHeight then rejects or clamps bad values.
    float savedHeight = defaultPluginHeight;
    getAttributeFromZanOrvoPreferences (&savedHeight, &loadedPluginSize, nullptr, nullptr, nullptr);
    loadedHeight = openingHeight (savedHeight);
    // The processor keeps the sanitised values. The destructor compares against loadedHeight and
    // loadedPluginSize to decide whether to save.
    processorRef.pluginSize = loadedPluginSize;
    processorRef.pluginHeight = loadedHeight;

    auto& global = GlobalHeight::getInstance();
    // The shared height object must be set before the scale and line width are read from it.
    global.set (processorRef.pluginHeight);
    editorScale = global.scale;
    editorLineWidth = global.lineWidth;

    updateMeterChannels();

    auto& g = compGraph;
    // End labels are added only for controls whose wiring gives them left and right texts.
    const auto addSlider = [this] (MySlider& slider, bool withEndLabels)
    {
        addAndMakeVisible (slider);
        addAndMakeVisible (slider.descLabel);
        if (withEndLabels)
        {
            addAndMakeVisible (slider.leftLabel);
            addAndMakeVisible (slider.rightLabel);
        }
        addAndMakeVisible (slider.valueEditLabel);
    };

    addAndMakeVisible (makerLogo);
    addAndMakeVisible (editionLogo);
    addSlider (g.inputSlider, false);
    addSlider (g.outputSlider, false);
    addAndMakeVisible (g.volumeRuler);
    addAndMakeVisible (g.inputToSideChainButton);
    addAndMakeVisible (g.feedbackButton);
    addSlider (g.thresholdSlider, true);
    // The ratio knob is added by hand because it carries an extra ratioLabel beside the usual
    // labels.
    addAndMakeVisible (g.ratioSlider);
    addAndMakeVisible (g.ratioSlider.ratioLabel);
    addAndMakeVisible (g.ratioSlider.descLabel);
    addAndMakeVisible (g.ratioSlider.leftLabel);
    addAndMakeVisible (g.ratioSlider.rightLabel);
    addAndMakeVisible (g.ratioSlider.valueEditLabel);
    for (auto* knob : { &g.kneeSlider, &g.attackSlider, &g.releaseSlider, &g.diodeSlider })
        addSlider (*knob, true);
    addAndMakeVisible (g.holdSwitch);
    addAndMakeVisible (g.holdSwitch.valueEditLabel);
    addSlider (g.scFilterSlider, true);
    addAndMakeVisible (g.sideChainExtButton);
    addAndMakeVisible (g.sideChainExtButton.caption);
    addAndMakeVisible (g.auditionButton);
    addAndMakeVisible (g.lookAheadSwitch);
    addAndMakeVisible (g.lookAheadSwitch.descLabel);
    addAndMakeVisible (g.lookAheadSwitch.valueEditLabel);
    addAndMakeVisible (g.lookAheadButton);
    addSlider (g.dryWetSlider, true);
    auto& meters = g.allMonitors.gainMonitors;
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &g.graphHandles, &g.zoomSelector, &g.sideGrRuler, &meters.gainMonitorRuler, &meters.grMonitorRuler,
             &meters.inputPeakLabel, &meters.outputPeakLabel, &meters.grPeakLabel, &meters, &meters.scMonitorButton,
             &meters.inCaption, &meters.outCaption, &meters.grCaption })
        addAndMakeVisible (child);
    // Added hidden and shown further down, once the zoom selector is hidden.
    addChildComponent (g.zoomLabel2);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (g.bypassButton);
    addAndMakeVisible (g.thresholdThumb);
    addSlider (g.masterSlider, false);
    addAndMakeVisible (presetComboBox);

    // Wiring runs before the value-text installation below, whose valueChanged calls then redraw
    // each label with its installed formatter.
    setAllParamsAndListeners();

    const std::pair<MySlider*, std::pair<ValueTexts::ToText, ValueTexts::FromText>> valueTexts[] = {
        { &g.kneeSlider, { ValueTexts::kneeToText, ValueTexts::kneeFromText } },
        { &g.holdSwitch, { ValueTexts::holdToText, ValueTexts::holdFromText } },
        { &g.lookAheadSwitch, { ValueTexts::lookAheadToText, ValueTexts::lookAheadFromText } },
        { &g.dryWetSlider, { ValueTexts::mixToText, ValueTexts::mixFromText } },
        { &g.outputSlider, { ValueTexts::outputToText, ValueTexts::outputFromText } },
        { &g.inputSlider, { ValueTexts::inputToText, ValueTexts::inputFromText } },
        { &g.scFilterSlider, { ValueTexts::filterToText, ValueTexts::filterFromText } },
        { &g.releaseSlider, { ValueTexts::releaseToText, ValueTexts::releaseFromText } },
        { &g.attackSlider, { ValueTexts::attackToText, ValueTexts::attackFromText } },
        { &g.thresholdSlider, { ValueTexts::thresholdToText, ValueTexts::thresholdFromText } },
        { &g.ratioSlider, { ValueTexts::ratioToText, ValueTexts::ratioFromText } },
        { &g.diodeSlider, { ValueTexts::diodeToText, ValueTexts::diodeFromText } },
        // The framework's own reader would read "abc" as 0 dB: the master knob is validated like the rest.
        { &g.masterSlider, { ValueTexts::masterToText, ValueTexts::masterFromText } },
    };
    for (const auto& [control, pair] : valueTexts)
    {
        ValueTexts::install (*control, pair.first, pair.second);
        control->valueChanged();
    }

    // Points the processor's linked fields at this editor's controls. The destructor unlinks them
    // only while fZoom still points here.
    registerLinkedControls (true);

    // The zoom selector starts hidden and fully transparent, with no zoom offset.
    g.zoomSelector.setAlpha (0.0f);
    g.zoomSelector.setVisible (false);
    processorRef.zoomOffset.store (0.0f);

    scaledMargin.store (baseMargin * editorScale);
    scaledWidth = baseWidth * editorScale;

    g.zoomLabel2.setVisible (true);
    addAndMakeVisible (resizeCorner);
    setResizable (true, false);
    // At scale 1 the window takes baseWidth by the design height; both follow editorScale.
    setSize ((int)scaledWidth, (int)(editorScale * ZAN_DESIGN_HEIGHT));
    setResizeLimits (ZAN_MIN_WIDTH, ZAN_MIN_HEIGHT, ZAN_MAX_WIDTH, ZAN_MAX_HEIGHT);
    // Locks the design proportions, so corner drags through this constrainer keep the aspect
    // ratio.
    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setFixedAspectRatio ((double)ZAN_DESIGN_WIDTH / (double)ZAN_DESIGN_HEIGHT);

    // Places the threshold thumb at the threshold knob's current value.
    placeThresholdLine();

    // The zoom switch notifies only when its value changes: a saved zoom that it already held (-6 dB, where it
    // starts) would leave the display, the bar colours and the zoom texts unset.
    g.applyZoom();
    g.allMonitors.start();

    // Lets the processor ask this editor to refresh after a recall. The destructor clears it only
    // if this editor still owns the links.
    processorRef.editorRefresh = [this] { refreshAfterRecall(); };
    // From here on applyPresetRule runs the processor's rule. The handlers that fired during
    // wiring only showed a pending star.
    controlsWired = true;

    // A host may have moved values while no editor was open. The parameter tree holds them, whatever the
    // controls show before their attachments catch up.
    applyPresetRule ([&p = processorRef] { return p.presetValuesDepart(); });
    processorRef.editorOpen.store (true);
}

ZanOrvoAudioProcessorEditor::~ZanOrvoAudioProcessorEditor()
{
    // A second editor of the same processor may have taken the links over: it alone then undoes them.
    const bool linkedToThis = processorRef.fZoom.control == &compGraph.zoomSelector.zoomSwitch;
    // Runs after the ownership check above, because it nulls every link that points at this
    // editor's controls.
    registerLinkedControls (false);

    if (linkedToThis)
    {
        processorRef.editorRefresh = nullptr;
        processorRef.editorOpen.store (false);
        processorRef.editorIsResizing.store (false);
    }
    compGraph.allMonitors.stopTimer();

    // Sanitised like the opening height. If neither height nor size changed, no preferences are
    // written.
    const float closingHeight = openingHeight (*heightRef);
    if (*pluginSizeRef != loadedPluginSize || closingHeight != loadedHeight)
        saveZanOrvoPreferences (&closingHeight, pluginSizeRef, nullptr, nullptr, nullptr);
}

float ZanOrvoAudioProcessorEditor::openingHeight (float savedHeight)
{
    // NaN, infinity, zero and negatives fall back to the default. Other values are clamped, so a
    // height below ZAN_MIN_HEIGHT opens at the minimum.
    if (!std::isfinite (savedHeight) || savedHeight <= 0.0f)
        return defaultPluginHeight;
    return juce::jlimit ((float)ZAN_MIN_HEIGHT, (float)ZAN_MAX_HEIGHT, savedHeight);
}

void ZanOrvoAudioProcessorEditor::updateMeterChannels()
{
    // With no input bus the count is 0. The result is clamped to 0 to 2, so a six-channel input
    // meters two channels.
    const int channels = processorRef.getBus (true, 0) != nullptr ? processorRef.getMainBusNumInputChannels() : 0;
    processorRef.meterChannels.store (juce::jlimit (0, 2, channels));
}

void ZanOrvoAudioProcessorEditor::registerLinkedControls (bool doRegister)
{
    auto& g = compGraph;
    // Unlinking clears a field only while it still points at this control, so links another editor
    // took over stay in place.
    const auto link = [doRegister] (auto& linked, auto* control)
    {
        if (doRegister)
            linked.control = control;
        else if (linked.control == control)
            linked.control = nullptr;
    };

    link (processorRef.inpSlider, &g.inputToSideChainButton);
    link (processorRef.aheOnOff, &g.lookAheadButton);
    link (processorRef.aheTime, &g.lookAheadSwitch);
    link (processorRef.sideChainSet, &g.sideChainExtButton);
    link (processorRef.audition, &g.auditionButton);
    link (processorRef.fZoom, &g.zoomSelector.zoomSwitch);
}

void ZanOrvoAudioProcessorEditor::refreshAfterRecall()
{
    // The layout is redone only when the channel count actually changed.
    const int channels = processorRef.meterChannels.load();
    updateMeterChannels();
    if (processorRef.meterChannels.load() != channels)
        resized();

    // A recall away from the message thread sets the zoom switch without notification.
    if ((float)compGraph.zoomSelector.zoomSwitch.getValue() != processorRef.graphZoom.load())
        compGraph.applyZoom();
    // Look-ahead colours depend on both the look-ahead and bypass states, which a recall may have
    // changed.
    recolourLookAhead();
    presetComboBox.showRecalledPreset();
}

//==============================================================================
void ZanOrvoAudioProcessorEditor::applyPresetRule (const std::function<bool()>& differs)
{
    // Before controlsWired is set, the processor's rule is skipped. Any pending modified flag is
    // still turned into a star below.
    if (controlsWired)
        processorRef.applyPresetModifiedRule (differs);

    if (presetModifiedRef->load())
    {
        // The flag is consumed here, so each time it is raised the box is starred once.
        presetComboBox.setComboBoxWithStar();
        presetModifiedRef->store (false);
    }
}

void ZanOrvoAudioProcessorEditor::applySliderPresetRule (juce::Slider& slider, const float& recalled)
{
    const auto value = (float)slider.getValue();
    // The value is copied now, while the recalled value is read by reference when the rule runs.
    applyPresetRule ([value, &recalled] { return ZanOrvoAudioProcessor::departsFromRecalled (value, recalled); });
}

void ZanOrvoAudioProcessorEditor::updateCompoboxWithStar_ButtonClick (juce::Button& button, bool& recalled)
{
    const bool state = button.getToggleState();
    applyPresetRule ([state, &recalled] { return ZanOrvoAudioProcessor::departsFromRecalled (state, recalled); });
}

//==============================================================================
void ZanOrvoAudioProcessorEditor::setAllParamsAndListeners()
{
    auto& g = compGraph;
    auto& p = processorRef;
    auto& tree = p.valueTreeState;
    auto& rv = p.recalledValues;

    const auto setText = [] (juce::Label& label, const juce::String& text)
    { label.setText (text, juce::dontSendNotification); };

    // One parameter slider: attachment, range and default, style, listener, texts, handler and fine factor.
    const auto wire = [&] (MySlider& slider, const juce::String& id, float defaultValue,
                           juce::Slider::SliderStyle style, const juce::String& title, const juce::String& left,
                           const juce::String& right, bool editorListens, float* recalled, float fineFactor)
    {
        // The wire helper handles one parameter slider. The range pointer is taken only when the
        // tree knows the id; otherwise paramRange keeps whatever it held.
        slider.setParamAttachment (&tree, id);
        if (auto* parameter = tree.getParameter (id))
            slider.paramRange = &parameter->getNormalisableRange();
        slider.defaultValue = defaultValue;

        slider.setSliderStyle (style);
        // The second argument of setTextBoxStyle is the read-only flag, which is true only for
        // horizontal switches.
        const bool isSwitch = style == juce::Slider::LinearHorizontal;
        slider.setTextBoxStyle (juce::Slider::NoTextBox, isSwitch, 0, 0);
        if (editorListens)
            slider.addListener (this);

        setText (slider.descLabel, title);
        // End labels exist only when a left text is given; clicking them sets the slider to its
        // minimum or maximum.
        if (left.isNotEmpty())
        {
            setText (slider.leftLabel, left);
            slider.leftLabel.clickValue = slider.getMinimum();
            slider.leftLabel.clickable = true;
            setText (slider.rightLabel, right);
            slider.rightLabel.clickValue = slider.getMaximum();
            slider.rightLabel.clickable = true;
        }
        slider.valueEditLabel.setVisible (false);

        // Controls without a recalled pointer (threshold, ratio, knee) get the editor as listener
        // instead, and sliderValueChanged applies their rule.
        if (recalled != nullptr)
            slider.onValueChange = [this, &slider, recalled] { applySliderPresetRule (slider, *recalled); };
        slider.valueChanged();

        // A zero fine factor, as for the hold switch, keeps the slider's own factor.
        if (fineFactor > 0.0f)
            slider.setFineFactor (fineFactor);
    };

    constexpr auto knob = juce::Slider::RotaryVerticalDrag;
    constexpr auto fader = juce::Slider::LinearVertical;
    constexpr auto switchStyle = juce::Slider::LinearHorizontal;

    wire (g.inputSlider, INPUT_ID, V_DEF, fader, "IN", {}, {}, false, &rv.input, FADER_FINE_FACTOR);
    wire (g.outputSlider, OUTPUT_ID, V_DEF, fader, "OUT", {}, {}, false, &rv.output, FADER_FINE_FACTOR);

    const auto linkButton = [this] (MyToggle_Button& button, bool state)
    {
        // The attachment is dropped so the button follows the processor field. The synchronous
        // notification runs buttonClicked at once and pushes the state back into the processor.
        button.attachment.reset();
        button.addListener (this);
        button.setToggleState (state, juce::sendNotificationSync);
    };

    g.inputToSideChainButton.setButtonText ("SC");
    linkButton (g.inputToSideChainButton, p.inpSlider.value);

    attachButton (g.feedbackButton, FEEDBACK_ID);
    g.feedbackButton.onStateChange = [this]
    { updateCompoboxWithStar_ButtonClick (compGraph.feedbackButton, processorRef.recalledValues.feedback); };

    // The left label is the rounded range start; a start of -59.6 would read "-60 dB".
    const auto thresholdFloor = tree.getParameter (THRESHOLD_ID)->getNormalisableRange().start;
    wire (g.thresholdSlider, THRESHOLD_ID, T_DEF, knob, "THRESHOLD",
          juce::String (juce::roundToInt (thresholdFloor)) + " dB", "0 dB", true, nullptr, KNOB_FINE_FACTOR);

    g.ratioSlider.detentEnabled = true;
    g.ratioSlider.detentValue = RATIO_INFINITY_POSITION;
    wire (g.ratioSlider, RATIO_ID, R_DEF, knob, "RATIO", "1:1", "-0.1:1", true, nullptr, KNOB_FINE_FACTOR);
    // Clicking the ratio label jumps to the infinity detent position.
    g.ratioSlider.ratioLabel.clickValue = RATIO_INFINITY_POSITION;
    g.ratioSlider.ratioLabel.clickable = true;

    wire (g.kneeSlider, KNEE_ID, K_DEF, knob, "KNEE", "HARD", "SOFT", true, nullptr, KNEE_FINE_FACTOR);
    wire (g.attackSlider, ATTACK_ID, AT_DEF, knob, "ATTACK", "FAST", "SLOW", false, &rv.attack, KNOB_FINE_FACTOR);
    wire (g.releaseSlider, RELEASE_ID, RE_DEF, knob, "RELEASE", "FAST", "SLOW", false, &rv.release, KNOB_FINE_FACTOR);
    wire (g.diodeSlider, DIODE_ID, DI_DEF, knob, "STYLE", "DI", "AN", false, &rv.diode, KNOB_FINE_FACTOR);

    g.holdSwitch.labelFollowsValue = true;
    wire (g.holdSwitch, HOLD_ID, HOLD_DEF, switchStyle, {}, {}, {}, false, &rv.hold, 0.0f);

    wire (g.scFilterSlider, FILTER_FREQ_ID, F_DEF, knob, "SC LOW CUT", "OFF", "20kHz", false, &rv.filterFreq,
          KNOB_FINE_FACTOR);

    g.sideChainExtButton.caption.setText (sideChainCaption, juce::dontSendNotification);
    g.sideChainExtButton.caption.setJustificationType (juce::Justification::centred);
    g.sideChainExtButton.caption.setColour (juce::Label::textColourId, ZAN_BEIGE);
    linkButton (g.sideChainExtButton, p.sideChainSet.value);
    linkButton (g.auditionButton, p.audition.value);

    auto& ahead = g.lookAheadSwitch;
    // The look-ahead switch has no parameter attachment. It spans 0 to AHEAD_MS_MAX, and its
    // position is derived from the stored time after sanitising.
    ahead.setRange (0.0, (double)AHEAD_MS_MAX, SWITCH_STEP);
    ahead.setParamAttachment (nullptr, {});
    const auto position =
        ParameterCurves::lookAheadSwitchPosition (ParameterCurves::sanitiseLookAheadMs (p.aheTime.value));
    ahead.defaultValue = position;
    ahead.setSliderStyle (switchStyle);
    ahead.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    ahead.addListener (this);
    setText (ahead.descLabel, lookAheadTitle);
    ahead.labelFollowsValue = true;
    ahead.valueEditLabel.setVisible (false);
    // Only shown: the recall has applied the stored time, which the switch's step may not hold exactly.
    ahead.setValue (position, juce::dontSendNotification);
    // Refreshes the label for the position that was set without notification.
    ahead.valueChanged();

    linkButton (g.lookAheadButton, p.aheOnOff.value);

    wire (g.dryWetSlider, DRYWET_ID, MIX_DEF, knob, "MIX", "DRY", "WET", false, &rv.dryWet, KNOB_FINE_FACTOR);

    g.zoomSelector.setAlwaysOnTop (true);
    auto& zoom = g.zoomSelector.zoomSwitch;
    // The zoom switch is also unattached, and the graph, not the editor, listens to it.
    zoom.setRange ((double)ZOOM_DB_MIN, (double)ZOOM_DB_MAX, SWITCH_STEP);
    zoom.setParamAttachment (nullptr, {});
    zoom.addListener (&g);
    float savedZoom = p.fZoom.value;
    // The negated test also catches NaN, which fails both comparisons; the fallback is written
    // back to the processor.
    if (!(savedZoom >= ZOOM_DB_MIN && savedZoom <= ZOOM_DB_MAX))
    {
        savedZoom = ZOOM_DB_FALLBACK;
        p.fZoom.value = savedZoom;
    }
    // The graph's listener runs now, but only if the value differs from what the switch already
    // holds.
    zoom.setValue (savedZoom, juce::sendNotificationSync);

    auto& meters = g.allMonitors.gainMonitors;
    meters.scMonitorButton.setButtonText ("SC");
    meters.scMonitorButton.addListener (this);
    // Restores the saved meter view, and the synchronous notification updates the processor atomic
    // through buttonClicked.
    meters.scMonitorButton.setToggleState (p.inpMonitorForSCSaved, juce::sendNotificationSync);
    for (juce::Component* onTop : std::initializer_list<juce::Component*>{
             &meters.scMonitorButton, &meters.gainMonitorRuler, &meters.grMonitorRuler, &g.sideGrRuler })
        onTop->setAlwaysOnTop (true);

    for (auto* readout : { &meters.grPeakLabel, &meters.inputPeakLabel, &meters.outputPeakLabel })
    {
        readout->setJustificationType (juce::Justification::centred);
        readout->setColour (juce::Label::textColourId, ZAN_BEIGE);
        // The gain-reduction readout starts at "0.0" and the level readouts at "-INF".
        setText (*readout, readout == &meters.grPeakLabel ? juce::String (0.0, 1) : juce::String ("-INF"));
    }

    const std::pair<juce::Label*, const char*> captions[] = { { &meters.inCaption, "IN" },
                                                              { &meters.outCaption, "OUT" },
                                                              { &meters.grCaption, "GAIN REDUCTION" } };
    for (const auto& [caption, text] : captions)
    {
        setText (*caption, text);
        caption->setColour (juce::Label::textColourId, meters.captionColour);
        caption->setJustificationType (juce::Justification::centred);
    }

    wire (g.masterSlider, MASTER_ID, MASTER_DEF, knob, "MASTER", {}, {}, false, &rv.master, KNOB_FINE_FACTOR);

    setText (nameLabel, productName);
    nameLabel.setJustificationType (juce::Justification::left);
    nameLabel.setColour (juce::Label::textColourId, ZAN_BEIGE);

    attachButton (g.bypassButton, ON_OFF_ID);
    g.bypassButton.addListener (this);
    g.bypassButton.setButtonText ("BYPASS");
    // Uses the toggle state that attachButton just set from the parameter, so the panel colours
    // match before the attachment catches up.
    showProcessingState (g.bypassButton.getToggleState());

    for (juce::Component* onTop : std::initializer_list<juce::Component*>{
             &g.thresholdThumb, &meters.inputPeakLabel, &meters.outputPeakLabel, &meters.grPeakLabel, &g.zoomLabel2 })
        onTop->setAlwaysOnTop (true);
    // Shows the zoom the switch ended up holding, including the fallback.
    g.zoomLabel2.showZoom (zoom.getValue());
}

//==============================================================================
void ZanOrvoAudioProcessorEditor::placeThresholdLine()
{
    compGraph.thresholdThumb.setThreshold ((float)compGraph.thresholdSlider.getValue());
}

void ZanOrvoAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    auto& g = compGraph;
    auto& rv = processorRef.recalledValues;

    // Only threshold, ratio, knee and the look-ahead switch have the editor as listener; every
    // other slider is ignored here.
    if (slider == &g.thresholdSlider)
    {
        placeThresholdLine();
        applySliderPresetRule (g.thresholdSlider, rv.threshold);
    }
    else if (slider == &g.ratioSlider)
        applySliderPresetRule (g.ratioSlider, rv.ratio);
    else if (slider == &g.kneeSlider)
        applySliderPresetRule (g.kneeSlider, rv.knee);
    else if (slider == &g.lookAheadSwitch)
    {
        // Converts the switch position into milliseconds, stores it in both the atomic and the
        // field, and raises the change flags.
        const auto position = (float)g.lookAheadSwitch.getValue();
        const auto ms = ParameterCurves::lookAheadMsFromPosition (position);
        processorRef.aheadMs.store (ms);
        processorRef.aheTime.value = ms;
        processorRef.aheadTimeChanged.store (true);
        processorRef.rampsChanged.store (true);
        applySliderPresetRule (g.lookAheadSwitch, rv.lookAheadSwitch);
    }
}

void ZanOrvoAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    auto& g = compGraph;
    auto& p = processorRef;
    auto& rv = p.recalledValues;
    const bool state = button->getToggleState();

    // The toggle state is read once, before any branch runs.
    if (button == &g.lookAheadButton)
    {
        p.setOnOff_AHEAD (state);
        recolourLookAhead();
        updateCompoboxWithStar_ButtonClick (*button, rv.aheOnOff);
    }
    else if (button == &g.auditionButton)
    {
        p.auditionOn.store (state);
        p.audition.value = state;
        p.updateModeIndex();
        updateCompoboxWithStar_ButtonClick (*button, rv.audition);
    }
    else if (button == &g.inputToSideChainButton)
    {
        p.inpSlider.value = state;
        p.inpSliderOn.store (state);
        p.routeInputGain();
        updateCompoboxWithStar_ButtonClick (*button, rv.inpSlider);
    }
    else if (button == &g.allMonitors.gainMonitors.scMonitorButton)
    {
        // The input meters' view is no preset setting: it never marks a preset as modified.
        p.inpMonitorForSC.store (state);
        p.inpMonitorForSCSaved = state;
    }
    else if (button == &g.sideChainExtButton)
    {
        // Whichever way the external side chain switches, the meter view is turned to side chain
        // first. Its synchronous notification runs the branch above.
        auto& view = g.allMonitors.gainMonitors.scMonitorButton;
        if (!view.getToggleState())
            view.setToggleState (true, juce::sendNotificationSync);
        p.setSideChain (state);
        updateCompoboxWithStar_ButtonClick (*button, rv.sideChainSet);
    }
    else if (button == &g.bypassButton)
    {
        // Bypass ends with a full panel recolour before the preset rule runs.
        showProcessingState (state);
        updateCompoboxWithStar_ButtonClick (*button, rv.onOff);
    }
}

void ZanOrvoAudioProcessorEditor::showProcessingState (bool on)
{
    compGraph.allMonitors.setProcessingOn (on);
    recolourPanel (on);
    repaint();
}

void ZanOrvoAudioProcessorEditor::attachButton (MyToggle_Button& button, const juce::String& parameterID)
{
    auto& tree = processorRef.valueTreeState;
    // The attachment links the button to the parameter in both directions.
    button.attachment =
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, parameterID, button);

    // The attachment hands the parameter's value over later when the editor is built on a thread that the
    // framework does not take for its message thread (a VST3 host on Linux may do so): until then the button
    // would show the wrong state and colour the panel for it.
    if (auto* parameter = tree.getParameter (parameterID))
        button.setToggleState (parameter->getValue() >= 0.5f, juce::dontSendNotification);
}

//==============================================================================
void ZanOrvoAudioProcessorEditor::recolourLookAhead()
{
    const bool processing = compGraph.bypassButton.getToggleState();
    const bool lookAheadOn = compGraph.lookAheadButton.getToggleState();
    auto& ahead = compGraph.lookAheadSwitch;
    auto& look = *ahead.switchLook;

    // Covers three cases: look-ahead off greys everything; on while processing uses full colours;
    // on while bypassed dims the fill.
    juce::Colour title = INACTIVE_BUTTON;
    if (!lookAheadOn)
    {
        look.thumbColour = INACTIVE_BUTTON;
        look.fillColour = INACTIVE_SLIDER_VALUE_PATH;
    }
    else if (processing)
    {
        look.thumbColour = ZAN_BEIGE;
        look.fillColour = ZAN_RED;
        title = ZAN_BEIGE;
    }
    else
    {
        // The dimmed red fill, as on the hold switch, keeps look-ahead visibly on while processing is off.
        look.thumbColour = INACTIVE_AHEAD_THUMB;
        look.fillColour = ZAN_RED.withAlpha (DIMMED_ALPHA);
    }

    ahead.descLabel.setColour (juce::Label::textColourId, title);
    ahead.descLabel.textColour = title;
    ahead.repaint();
}

void ZanOrvoAudioProcessorEditor::recolourPanel (bool on)
{
    auto& g = compGraph;
    // Each colour pair switches between the active and the inactive palette on the bypass state.
    const auto primary = on ? ZAN_RED : INACTIVE_KNOB;
    const auto secondary = on ? ZAN_BEIGE : INACTIVE_BUTTON;
    const auto title = on ? ZAN_BEIGE : INACTIVE_BUTTON;
    const auto endText = on ? VALUE_LABEL : INACTIVE_BUTTON;
    const auto tile = on ? ZAN_BEIGE : INACTIVE_TILE;

    const auto setTitle = [&title] (SliderDescLabel& label)
    {
        label.setColour (juce::Label::textColourId, title);
        label.textColour = title;
    };

    for (auto* fader : { &g.inputSlider, &g.outputSlider })
    {
        fader->faderLook.primaryColour = primary;
        fader->faderLook.secondaryColour = secondary;
        setTitle (fader->descLabel);
    }

    const auto recolourKnob = [&] (MySlider& slider, DashedRingKnob_LAF& look)
    {
        look.primaryColour = primary;
        look.secondaryColour = secondary;
        setTitle (slider.descLabel);
        slider.leftLabel.setColour (juce::Label::textColourId, endText);
        slider.rightLabel.setColour (juce::Label::textColourId, endText);
    };
    // These knobs share the knobLook path; ratio is done separately only because its type differs.
    for (auto* knob : { &g.thresholdSlider, &g.kneeSlider, &g.attackSlider, &g.releaseSlider, &g.diodeSlider,
                        &g.scFilterSlider, &g.dryWetSlider })
        recolourKnob (*knob, knob->knobLook);
    recolourKnob (g.ratioSlider, g.ratioSlider.knobLook);
    g.ratioSlider.ratioLabel.setColour (juce::Label::textColourId, on ? ZAN_RED : INACTIVE_KNOB);
    // The master knob changes only its title colour; its dial keeps its look.
    setTitle (g.masterSlider.descLabel);

    for (auto* button : { &g.inputToSideChainButton, &g.feedbackButton, &g.sideChainExtButton, &g.auditionButton,
                          &g.allMonitors.gainMonitors.scMonitorButton })
        button->buttonLook->onColour = tile;
    g.sideChainExtButton.caption.setColour (juce::Label::textColourId, tile);
    g.volumeRuler.textColour = tile;
    g.zoomLabel2.zoom2Look->iconColour = tile;
    g.zoomSelector.zoomLabel.zoomLook->tabColour = tile;
    g.thresholdThumb.thumbEnabled = on;

    auto& hold = *g.holdSwitch.switchLook;
    hold.thumbColour = tile;
    hold.iconColour = _ZAN_BACKGROUND;
    hold.fillColour = on ? ZAN_RED : ZAN_RED.withAlpha (DIMMED_ALPHA);
    setTitle (g.holdSwitch.descLabel);

    // Look-ahead needs its own rule because its colours depend on the look-ahead toggle as well as
    // on bypass.
    recolourLookAhead();

    nameLabel.setColour (juce::Label::textColourId, on ? ZAN_BEIGE : INACTIVE_NAME);
    editionLogo.plateColour = on ? ZAN_BEIGE : INACTIVE_NAME;
    editionLogo.accentAlpha = on ? 1.0f : INACTIVE_LOGO_OPACITY;
    editionLogo.repaint();

    // Rulers and meter labels get the same beige or inactive colour, plus the on state.
    g.setRulersAndLabelsColour (on ? ZAN_BEIGE : INACTIVE_BUTTON, on);
}

void ZanOrvoAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Only the background is painted here; every control draws itself.
    g.fillAll (_ZAN_BACKGROUND);
}
