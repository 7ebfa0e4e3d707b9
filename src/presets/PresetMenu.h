#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** One preset file of the menu. */
struct PresetMenuEntry
{
    int id;
    juce::String name; ///< the file name without its extension
    juce::File file;
};

/** One folder level of the menu: the sub-folders that hold a preset somewhere below, then the presets. */
struct PresetMenuFolder
{
    juce::String name;
    std::vector<PresetMenuFolder> subFolders;
    std::vector<PresetMenuEntry> presets;
};

/** The presets of a preset folder as the menu shows them, and the table from menu ids to files.

    "Default" has the id 1; the presets have the ids 2 to getLastId(), given depth first in menu order.
    At every level sub-folders come before presets, each sorted case-insensitively in natural order, so
    the ids and the stepping order are the same on every machine. */
class PresetMenu
{
public:
    /** A menu with "Default" only. */
    PresetMenu() = default;

    /** Scans a folder. Lists regular files ending in ".zpx" in any letter case; skips hidden files and
        folders (a writer's temporary files among them). Follows links: a folder reached by a link is listed
        there and again at its real place, but none is entered that is or holds a folder on the way down to
        it, so a link back up ends there; the links inside /proc, which lead to the folders of whatever
        programs run, are not followed. No folder more than PRESET_SCAN_DEPTH_MAX levels down is listed.

        The walk is bounded, so that a link to /proc or to the home folder, or a sample library of a
        million files, cannot hold up the editor: it enters at most PRESET_SCAN_FOLDERS_MAX folders and
        reads at most PRESET_SCAN_NAMES_MAX names among the preset folder and the folders below it that no
        link leads to, and as many again among the folders that links lead to, which come after. Within
        each, a folder holding more than PRESET_SCAN_SLICE_NAMES names is read on only after the others,
        so a crowded folder cuts only itself. At most PRESET_SCAN_PRESETS_MAX presets are listed, the real
        ones before those behind links, each in menu order. A menu cut short by any of these says so in
        its last entries, naming the folders that a bound cut. A folder that does not exist or cannot be
        listed gives a menu with "Default" only. */
    static PresetMenu scan (const juce::File& folder);

    const juce::File& getFolder() const { return folder; }
    const PresetMenuFolder& getRoot() const { return root; }

    /** The highest preset id; 1 when the folder holds no preset. */
    int getLastId() const;

    /** The file of a preset id; no file for "Default" and for ids outside the menu. */
    juce::File getFile (int id) const;

    /** The entry text of an id: "Default" for 1, the preset's name, or empty outside the menu. */
    juce::String getName (int id) const;

    /** The id of the preset whose file has this full path; PRESET_NONE_ID when the menu lists none. A
        preset that a linked folder lists too is found at the path given: by its real path at its real
        place. */
    int findId (const juce::File& file) const;

    /** Adds the menu to `menu`: the sub-folders as submenus and the presets, "Default", a separator, the
        "Options" submenu and, when the scan was cut short, disabled entries (PRESET_NOTE_ID) that say
        where. */
    void addTo (juce::PopupMenu& menu, const juce::PopupMenu& options) const;

private:
    juce::File folder;
    PresetMenuFolder root;
    std::vector<PresetMenuEntry> entries; // in id order, the first with id 2
    bool cutAtCount = false;
    bool cutAtDepth = false;
    juce::StringArray foldersCutIn, namesCutIn; // menu paths of the folders that each bound cut
};

/** The id that a previous (-1) or next (+1) button selects: the entries wrap around through "Default",
    and an id outside the menu counts as nothing selected. */
int stepPresetId (int currentId, int lastId, int direction);

/** Whether a folder lies inside (or is) the preset folder, by whole path components, also when either
    path runs through a link. */
bool isInsideFolder (const juce::File& candidate, const juce::File& presetFolder);

/** The name a preset shows: its file name without the extension, any bytes that are not valid UTF-8
    shown as replacement characters. */
juce::String presetNameOf (const juce::File& file);

/** The preset folder that a stored path names: the default preset folder when it is empty or relative. */
juce::File presetFolderFromPath (const juce::String& storedPath);
