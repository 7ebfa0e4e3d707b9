#include "editor/PresetComboBox.h"

#include "controls/ControlGeometry.h"
#include "shared/ZanConstants.h"

#include <cmath>

PresetComboBox::PresetComboBox (ZanOrvoAudioProcessor& processor) : comboBox (processor)
{
    setUp();
}

PresetComboBox::PresetComboBox (ZanOrvoAudioProcessor& processor, PresetDialogs& dialogs, PresetTrash& trash)
    : comboBox (processor, dialogs, trash)
{
    setUp();
}

void PresetComboBox::setUp()
{
    previousButton.setComponentID ("previousButton");
    nextButton.setComponentID ("nextButton");
    comboBox.setComponentID ("comboBox");

    addAndMakeVisible (previousButton);
    addAndMakeVisible (comboBox);
    addAndMakeVisible (nextButton);

    comboBox.setLookAndFeel (&selectorLook);
    previousButton.addListener (this);
    nextButton.addListener (this);
}

PresetComboBox::~PresetComboBox()
{
    // An open menu draws with the look that is about to go.
    comboBox.closePopup();
    comboBox.setLookAndFeel (nullptr);
}

void PresetComboBox::buttonClicked (juce::Button* button)
{
    auto& model = comboBox.getModel();

    // A step whose preset cannot be loaded says so in a message box: one dialog at a time.
    if (model.isDialogOpen())
        return;

    if (button == &previousButton)
        model.step (-1);
    else if (button == &nextButton)
        model.step (1);
}

void PresetComboBox::setComboBoxWithStar()
{
    comboBox.getModel().presetWasModified();
}

void PresetComboBox::showRecalledPreset()
{
    comboBox.getModel().bookkeepingRecalled();
}

void PresetComboBox::setBrowserBounds (float x, float y, float w, float h, float const& scale)
{
    if (!isFiniteLayout ({ x, y, w, h, scale }))
        return;

    setBounds (truncatedBounds (x, y, w, h));

    const auto tab = PRESET_TAB_WIDTH * scale;
    const auto tabSize = static_cast<int> (tab);
    previousButton.setNavBounds ({ 0, 0, static_cast<int> (std::ceil (tab)), tabSize }, scale);
    nextButton.setNavBounds (
        { static_cast<int> (std::floor ((PRESET_TAB_WIDTH + PRESET_BOX_WIDTH) * scale)), 0, tabSize, tabSize }, scale);

    // Placing the box hands the look's font to its text, so the font comes first; a new scale can leave the
    // truncated bounds as they were, and then only an explicit layout picks the font up.
    selectorLook.setMenuScale (scale);
    const juce::Rectangle<int> boxBounds{ tabSize, 0, static_cast<int> (std::ceil (PRESET_BOX_WIDTH * scale)),
                                          tabSize };

    if (boxBounds == comboBox.getBounds())
        comboBox.resized();
    else
        comboBox.setBounds (boxBounds);
}
