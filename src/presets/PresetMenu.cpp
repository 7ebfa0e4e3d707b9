#include "PresetMenu.h"

#include "presets/Preferences.h"
#include "shared/ZanConstants.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>

namespace
{
const juce::String defaultEntryText{ "Default" };
const juce::String optionsMenuText{ "Options" };

struct ScanBudget
{
    int itemsLeft = PRESET_SCAN_ITEMS_MAX;
    int nextId = PRESET_DEFAULT_ID + 1;
};

bool isPresetFileName (const juce::String& name)
{
    return name.length() > PRESET_FILE_EXTENSION.length() && name.endsWithIgnoreCase (PRESET_FILE_EXTENSION);
}

/** Case-insensitive natural order; names equal but for case are ordered by case, so the order is total. */
bool comesBefore (const juce::String& a, const juce::String& b)
{
    const int natural = a.compareNatural (b, false);
    return natural != 0 ? natural < 0 : a.compare (b) < 0;
}

/** The direct children of a folder that the menu may show, sorted. Links to folders and hidden names are
    left out; links to preset files are followed. */
void listFolder (const juce::File& folder, bool descend, ScanBudget& budget, juce::StringArray& folders,
                 juce::StringArray& files)
{
    DIR* directory = ::opendir (folder.getFullPathName().toRawUTF8());

    if (directory == nullptr)
        return;

    while (budget.itemsLeft > 0)
    {
        const dirent* item = ::readdir (directory);

        if (item == nullptr)
            break;

        const auto name = juce::String::fromUTF8 (item->d_name);

        if (name.startsWithChar ('.'))
            continue; // ".", "..", hidden files and the atomic writer's temporary files

        --budget.itemsLeft;
        const auto path = folder.getChildFile (name).getFullPathName();
        struct stat info
        {
        };

        if (::lstat (path.toRawUTF8(), &info) != 0)
            continue;

        if (S_ISDIR (info.st_mode))
        {
            if (descend)
                folders.add (name);
        }
        // Only regular files: reading a pipe or a device would block or never end.
        else if (isPresetFileName (name) && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
        {
            files.add (name);
        }
    }

    ::closedir (directory);

    auto sorted = [] (juce::StringArray& names) { std::sort (names.begin(), names.end(), comesBefore); };
    sorted (folders);
    sorted (files);
}

/** Fills `level` with what lies below `folder`; true when a preset was found anywhere below it. */
bool scanFolder (const juce::File& folder, int depth, PresetMenuFolder& level, ScanBudget& budget,
                 std::vector<PresetMenuEntry>& entries)
{
    juce::StringArray folders, files;
    listFolder (folder, depth < PRESET_SCAN_DEPTH_MAX, budget, folders, files);

    for (const auto& name : folders)
    {
        PresetMenuFolder sub{ name, {}, {} };

        if (scanFolder (folder.getChildFile (name), depth + 1, sub, budget, entries))
            level.subFolders.push_back (std::move (sub));
    }

    for (const auto& name : files)
    {
        const auto file = folder.getChildFile (name);
        PresetMenuEntry entry{ budget.nextId++, file.getFileNameWithoutExtension(), file };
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

/** The path with every link resolved, or the path as given when it does not exist. */
juce::String realPathOf (const juce::File& file)
{
    char resolved[PATH_MAX];

    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return file.getFullPathName();

    return juce::String::fromUTF8 (resolved);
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
    ScanBudget budget;

    if (folder != juce::File())
        scanFolder (folder, 0, menu.root, budget, menu.entries);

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

juce::File presetFolderFromPath (const juce::String& storedPath)
{
    // A relative path would be read against whatever folder the host happens to run in.
    if (!juce::File::isAbsolutePath (storedPath))
        return juce::File (getDefaultPresetFolderPath());

    return juce::File (storedPath);
}
