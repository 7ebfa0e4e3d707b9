#pragma once

#include "presets/PresetDialogs.h"
#include "presets/PresetMenu.h"
#include "presets/PresetTrash.h"
#include "shared/XmlParseGuard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZanOrvoAudioProcessor;

/** Everything of the preset browser that is not a component: the menu of the preset folder, loading and
    stepping through its entries, the "*" mark, and the seven actions of the "Options" submenu. The
    preset bookkeeping lives in the processor, so that it travels with the host's saved state; this
    object reads and writes it. Message thread only.

    What is shown is always derived from the bookkeeping (getShown), so a reverted pick, a reopened
    editor and a finished action all show the same thing. Loads and saves that fail change nothing and
    say why through the dialogs; only "Default" falls back to the built-in default state. */
class PresetBrowserModel
{
public:
    /** What the drop-down shows: the selected id (PRESET_NONE_ID for a file opened from outside the
        menu, or for nothing) and the text, with a leading "*" once a value moved away from the preset. */
    struct Shown
    {
        int id;
        juce::String text;
    };

    /** Reads the preset folder from the preferences, scans it, and picks what the processor's bookkeeping
        names (followBookkeeping). Nothing is loaded. */
    PresetBrowserModel (ZanOrvoAudioProcessor& processor, PresetDialogs& dialogs, PresetTrash& trash);
    ~PresetBrowserModel();

    /** Called after what is shown changed, or the menu; `menuRebuilt` says whether the menu's entries
        changed, so that the drop-down rebuilds its items (getMenu().addTo) before showing getShown(). */
    std::function<void (bool menuRebuilt)> onChange;

    const PresetMenu& getMenu() const { return menu; }
    Shown getShown() const;

    /** Loads a menu entry, also the one already shown. An id outside the menu (an action item) changes
        nothing but still reports a change, so the drop-down shows getShown() again. */
    void loadEntry (int id);

    /** Loads the previous (-1) or next (+1) entry that loads, wrapping around through "Default"; the
        entries passed over because they do not load are named in one message. Stays on the shown entry,
        without loading it again, when no other entry loads. */
    void step (int direction);

    /** The editor raised `presetModified` after the first edit since a load: the mark appears. */
    void presetWasModified();

    /** The bookkeeping was replaced from outside (a host restored a state): what is shown follows it. */
    void bookkeepingRecalled();

    /** The "Options" submenu: "Open", "Save", "Save as...", "Save as default", "Delete", "Change preset
        folder", "Restore factory presets", each running the action below. Its items stay harmless
        after this object has gone. */
    juce::PopupMenu createOptionsMenu();

    /** "Open": a chosen file of the program is loaded and shown by its name, outside the menu. */
    void open();
    /** "Save": overwrites the file of the shown menu entry, when it was loaded from that file; anything
        else (Default, an opened file, nothing) runs "Save as..." instead. A file that the strip names but
        that no longer exists is reported and not written. */
    void save();
    /** "Save as...": writes a chosen file (".zpx" added when missing), asking before it writes outside
        the preset folder or over an existing file, then shows it as the current preset. */
    void saveAs();
    /** "Save as default": after confirmation, writes the user's default preset file and loads Default. */
    void saveAsDefault();
    /** "Delete": after confirmation, moves the shown preset's file to the trash and loads Default. The
        confirmation names the file in full unless it is a menu entry of the preset folder. When the
        drop-down shows no preset, or one that is no file, it says why instead and touches no file. */
    void deleteCurrent();
    /** "Change preset folder": shows a chosen folder's presets; nothing is loaded. */
    void changeFolder();
    /** "Restore factory presets": after confirmation, writes the factory presets, removes the user's
        default preset and loads Default. */
    void restoreFactory();

    /** True while one of the actions waits for a dialog; other actions are ignored meanwhile. */
    bool isDialogOpen() const { return dialogOpen; }

private:
    void ask (const juce::String& title, const juce::String& message, std::function<void()> onOk);
    void chooseThen (PresetDialogs::Chooser kind, const juce::String& title, const juce::String& patterns,
                     std::function<void (const juce::File&)> onChosen);

    /** Makes the bookkeeping name what is shown: Default, nothing, the menu entry of the preset file's
        path, or that file by its name when the menu does not list it. */
    void followBookkeeping();
    void rescan (const juce::File& folder);
    void notifyChange();
    void adopt (int id, const juce::File& file, bool outsideMenu);
    void loadDefault();
    /** Loads the preset of a menu entry; false, with nothing changed and the reason set, when it cannot. */
    bool loadPreset (int id, XmlFileProblem& problem, juce::String& reason);
    bool writePreset (const juce::File& target, const juce::String& failureTitle);
    void writeSavedAs (const juce::File& target);
    /** The file that the shown preset was loaded from and that "Delete" may remove; none, with the reason
        in `refusal`, when nothing of the program's own is shown. */
    juce::File deletableFile (juce::String& refusal) const;
    void reportFailure (const juce::String& title, const juce::File& file, const juce::String& reason);

    ZanOrvoAudioProcessor& processor;
    PresetDialogs& dialogs;
    PresetTrash& trash;
    PresetMenu menu;
    bool dialogOpen = false;
    bool menuRebuiltSinceNotify = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBrowserModel)
    JUCE_DECLARE_NON_COPYABLE (PresetBrowserModel)
};
