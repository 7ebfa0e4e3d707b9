#include "PresetMenu.h"

#include "presets/Preferences.h"
#include "presets/PresetFolderWalk.h"
#include "presets/SafeFileWriter.h"
#include "shared/ZanConstants.h"

#include <algorithm>
#include <utility>

namespace
{
const juce::String defaultEntryText{ "Default" };
const juce::String optionsMenuText{ "Options" };
const juce::String countCutText{ "List cut at " + juce::String (PRESET_SCAN_PRESETS_MAX) + " presets" };
const juce::String depthCutText{ "Folders past " + juce::String (PRESET_SCAN_DEPTH_MAX) + " levels not listed" };
const juce::String folderCutText{ "List cut at " + juce::String (PRESET_SCAN_FOLDERS_MAX) + " folders" };
const juce::String nameCutText{ "List cut at " + juce::String (PRESET_SCAN_NAMES_MAX) + " files" };

/** A decoded file name without its extension, as the menu shows a preset. */
juce::String withoutExtension (const juce::String& name)
{
    const int dot = name.lastIndexOfChar ('.');
    return dot > 0 ? name.substring (0, dot) : name;
}

/** A folder's path in the menu: its sub-menus from the top; the preset folder's own name for that folder. */
juce::String menuPathOf (const std::vector<WalkedFolder>& folders, int index)
{
    if (folders[(size_t)index].parent == WalkedFolder::none)
        return folders[(size_t)index].name;

    juce::StringArray path;
    for (; folders[(size_t)index].parent != WalkedFolder::none; index = folders[(size_t)index].parent)
        path.insert (0, folders[(size_t)index].name);

    return path.joinIntoString ("/");
}

/** The folder that every cut of one kind below a top-level folder of the menu lies in, named by its path in
    the menu; the preset folder's own name where the cut lies there. */
juce::StringArray cutFolderNames (const PresetFolderWalk& walk, PresetFolderWalk::Cut kind)
{
    const auto& folders = walk.getFolders();
    auto topLevelOf = [&folders] (int index)
    {
        while (folders[(size_t)index].depth > 1)
            index = folders[(size_t)index].parent;
        return index;
    };
    auto commonFolderOf = [&folders] (int a, int b)
    {
        while (folders[(size_t)a].depth > folders[(size_t)b].depth)
            a = folders[(size_t)a].parent;
        while (folders[(size_t)b].depth > folders[(size_t)a].depth)
            b = folders[(size_t)b].parent;
        while (a != b)
        {
            a = folders[(size_t)a].parent;
            b = folders[(size_t)b].parent;
        }
        return a;
    };

    std::vector<std::pair<int, int>> branches; // top-level folder, the folder that holds its cuts
    for (const auto& [index, cut] : walk.getCuts())
    {
        if (cut != kind)
            continue;

        const int top = topLevelOf (index);
        auto branch = std::find_if (branches.begin(), branches.end(), [top] (const auto& b) { return b.first == top; });

        if (branch == branches.end())
            branches.emplace_back (top, index);
        else
            branch->second = commonFolderOf (branch->second, index);
    }

    juce::StringArray names;
    for (const auto& branch : branches)
        names.add (menuPathOf (folders, branch.second));
    return names;
}

/** How many presets the menu lists of those the walk found: the real ones first, each kind in menu order. */
struct PresetQuota
{
    int real, linked;
    bool cut = false;

    bool take (bool linkedPreset)
    {
        int& left = linkedPreset ? linked : real;

        if (left == 0)
        {
            cut = true;
            return false;
        }

        --left;
        return true;
    }
};

/** Fills `level` with the presets that `index` and its sub-folders hold, in menu order; true when it holds any. */
bool buildMenuFolder (const std::vector<WalkedFolder>& folders, int index, PresetMenuFolder& level, PresetQuota& quota,
                      int& nextId, std::vector<PresetMenuEntry>& entries)
{
    const auto& folder = folders[(size_t)index];

    for (const int subIndex : folder.subFolders)
    {
        PresetMenuFolder sub{ folders[(size_t)subIndex].name, {}, {} };

        if (buildMenuFolder (folders, subIndex, sub, quota, nextId, entries))
            level.subFolders.push_back (std::move (sub));
    }

    for (const auto& name : folder.presets)
    {
        if (!quota.take (folder.linked))
            continue;

        PresetMenuEntry entry{ nextId++, withoutExtension (name.shown), folder.folder.getChildFile (name.raw) };
        level.presets.push_back (entry);
        entries.push_back (entry);
    }

    return !level.subFolders.empty() || !level.presets.empty();
}

void addFolderTo (juce::PopupMenu& menu, const PresetMenuFolder& folder)
{
    for (const auto& sub : folder.subFolders)
    {
        juce::PopupMenu subMenu;
        addFolderTo (subMenu, sub);
        menu.addSubMenu (sub.name, subMenu, true);
    }

    for (const auto& preset : folder.presets)
        menu.addItem (preset.id, preset.name, true, false);
}

/** " in" and the folders a note names, quoted: as many as a menu line holds, then how many more. */
juce::String namingFolders (const juce::StringArray& names)
{
    juce::StringArray quoted;
    for (int i = 0; i < std::min (names.size(), PRESET_SCAN_NOTE_FOLDERS_MAX); ++i)
        quoted.add (names[i].quoted());

    auto text = " in " + quoted.joinIntoString (", ");

    if (names.size() > PRESET_SCAN_NOTE_FOLDERS_MAX)
        text << " and " << (names.size() - PRESET_SCAN_NOTE_FOLDERS_MAX) << " more";

    return text;
}

/** The path with every link resolved, or the path as given when it does not exist. */
juce::String realPathOf (const juce::File& file)
{
    const auto canonical = canonicalPathOf (file);
    return canonical.empty() ? file.getFullPathName() : rawText (canonical.data(), canonical.size());
}

bool isSameOrChildOf (const juce::File& candidate, const juce::File& folder)
{
    return candidate == folder || candidate.isAChildOf (folder);
}
} // namespace

PresetMenu PresetMenu::scan (const juce::File& folder)
{
    PresetMenu menu;
    menu.folder = folder;

    if (folder == juce::File())
        return menu;

    const PresetFolderWalk walk (folder);
    int realPresets = 0;
    for (const auto& walked : walk.getFolders())
        realPresets += walked.linked ? 0 : (int)walked.presets.size();

    const int realListed = std::min (realPresets, PRESET_SCAN_PRESETS_MAX);
    PresetQuota quota{ realListed, PRESET_SCAN_PRESETS_MAX - realListed };
    int nextId = PRESET_DEFAULT_ID + 1;
    buildMenuFolder (walk.getFolders(), 0, menu.root, quota, nextId, menu.entries);

    menu.cutAtCount = quota.cut;
    menu.cutAtDepth = walk.isCutAtDepth();
    menu.foldersCutIn = cutFolderNames (walk, PresetFolderWalk::Cut::folders);
    menu.namesCutIn = cutFolderNames (walk, PresetFolderWalk::Cut::names);
    return menu;
}

int PresetMenu::getLastId() const
{
    return PRESET_DEFAULT_ID + (int)entries.size();
}

juce::File PresetMenu::getFile (int id) const
{
    const int index = id - PRESET_DEFAULT_ID - 1;
    return index >= 0 && index < (int)entries.size() ? entries[(size_t)index].file : juce::File();
}

juce::String PresetMenu::getName (int id) const
{
    if (id == PRESET_DEFAULT_ID)
        return defaultEntryText;

    const int index = id - PRESET_DEFAULT_ID - 1;
    return index >= 0 && index < (int)entries.size() ? entries[(size_t)index].name : juce::String();
}

int PresetMenu::findId (const juce::File& file) const
{
    for (const auto& entry : entries)
        if (entry.file == file)
            return entry.id;

    return PRESET_NONE_ID;
}

void PresetMenu::addTo (juce::PopupMenu& menu, const juce::PopupMenu& options) const
{
    addFolderTo (menu, root);
    menu.addItem (PRESET_DEFAULT_ID, defaultEntryText, true, false);
    menu.addSeparator();
    menu.addSubMenu (optionsMenuText, options, true);

    // Last, so that the entries that are listed keep their places.
    for (const auto& [cut, text] : { std::pair (cutAtCount, countCutText), std::pair (cutAtDepth, depthCutText),
                                     std::pair (!foldersCutIn.isEmpty(), folderCutText + namingFolders (foldersCutIn)),
                                     std::pair (!namesCutIn.isEmpty(), nameCutText + namingFolders (namesCutIn)) })
    {
        if (cut)
        {
            juce::PopupMenu::Item notice (text);
            notice.itemID = PRESET_NOTE_ID;
            notice.isEnabled = false;
            menu.addItem (std::move (notice));
        }
    }
}

int stepPresetId (int currentId, int lastId, int direction)
{
    const int current = currentId >= PRESET_DEFAULT_ID && currentId <= lastId ? currentId : PRESET_NONE_ID;

    if (direction < 0)
        return current - 1 < PRESET_DEFAULT_ID ? lastId : current - 1;

    return current + 1 > lastId ? PRESET_DEFAULT_ID : current + 1;
}

bool isInsideFolder (const juce::File& candidate, const juce::File& presetFolder)
{
    if (isSameOrChildOf (candidate, presetFolder))
        return true;

    return isSameOrChildOf (juce::File (realPathOf (candidate)), juce::File (realPathOf (presetFolder)));
}

juce::String presetNameOf (const juce::File& file)
{
    return withoutExtension (shownFileName (file));
}

juce::File presetFolderFromPath (const juce::String& storedPath)
{
    // A relative path would be read against whatever folder the host happens to run in.
    if (!juce::File::isAbsolutePath (storedPath))
        return juce::File (getDefaultPresetFolderPath());

    return juce::File (storedPath);
}
