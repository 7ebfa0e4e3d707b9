#pragma once

#include "presets/NativePresetDialogs.h"
#include "presets/PresetBrowserModel.h"
#include "presets/SystemTrash.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZanOrvoAudioProcessor;

/** The drop-down of the preset browser: its menu lists the preset folder, "Default" and "Options", and a
    pick loads the entry, also the one already shown. What it shows always comes from the browser model;
    the box's own selection stays empty, so that neither a text nor the framework's change detection ever
    selects an entry by its name. */
class MyComboBox : public juce::ComboBox
{
public:
    /** A box whose actions use the framework's dialogs and the desktop's trash. */
    explicit MyComboBox (ZanOrvoAudioProcessor& processor);

    /** A box whose actions use the given dialogs and trash, which must outlive it. */
    MyComboBox (ZanOrvoAudioProcessor& processor, PresetDialogs& dialogs, PresetTrash& trash);

    ~MyComboBox() override;

    /** The menu, the shown entry and the preset actions. */
    PresetBrowserModel& getModel() noexcept { return model; }

    /** Opens the preset menu with the shown entry ticked; a pick loads it. Does nothing while one of the
        actions waits for a dialog. */
    void showPopup() override;

    /** Closes the preset menu if it is open; its answer, if any, is dropped. */
    void closePopup();

private:
    void setUp();
    void show (bool menuRebuilt);
    juce::Label* textLabel() const;

    std::unique_ptr<NativePresetDialogs> nativeDialogs;
    std::unique_ptr<SystemTrash> systemTrash;
    PresetBrowserModel model;
    bool popupOpen = false;

    JUCE_DECLARE_NON_COPYABLE (MyComboBox)
};
