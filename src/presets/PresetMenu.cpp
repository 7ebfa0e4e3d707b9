#include "PresetMenu.h"

#include "presets/Preferences.h"
#include "presets/SafeFileWriter.h"
#include "shared/ZanConstants.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const juce::String defaultEntryText{ "Default" };
const juce::String optionsMenuText{ "Options" };
const juce::String countCutText{ "List cut at " + juce::String (PRESET_SCAN_PRESETS_MAX) + " presets" };
const juce::String depthCutText{ "Folders past " + juce::String (PRESET_SCAN_DEPTH_MAX) + " levels not listed" };
const juce::String folderCutText{ "List cut at " + juce::String (PRESET_SCAN_FOLDERS_MAX) + " folders" };
const juce::String nameCutText{ "List cut at " + juce::String (PRESET_SCAN_NAMES_MAX) + " files" };

constexpr juce::juce_wchar replacementCharacter = 0xfffd;
constexpr size_t longestUtf8Sequence = 4;

struct ScanState
{
    int presetsLeft = PRESET_SCAN_PRESETS_MAX;
    int foldersLeft = PRESET_SCAN_FOLDERS_MAX;
    int namesLeft = PRESET_SCAN_NAMES_MAX;
    int nextId = PRESET_DEFAULT_ID + 1;
    std::vector<std::string> openFolders; // canonical paths of the folders from the preset folder down to here
    bool cutAtCount = false;
    bool cutAtDepth = false;
    bool cutAtFolders = false;
    bool cutAtNames = false;

    bool walkCut() const { return cutAtCount || cutAtFolders || cutAtNames; }
};

/** A name as the file system holds it (any bytes) and as the menu shows and sorts it. */
struct ListedName
{
    juce::String raw;
    juce::String shown;
};

struct FolderListing
{
    std::vector<ListedName> folders, presets;
};

/** The bytes as they are, whatever they hold: the framework's conversion that reads up to a terminator
    sizes by what it decodes, and some bytes that are no valid UTF-8 decode as the end. */
juce::String rawText (const char* bytes, size_t length)
{
    return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + length));
}

bool isPresetFileName (const char* name)
{
    const auto length = std::strlen (name);
    const auto extensionLength = (size_t)PRESET_FILE_EXTENSION.getNumBytesAsUTF8();
    return length > extensionLength &&
           ::strcasecmp (name + length - extensionLength, PRESET_FILE_EXTENSION.toRawUTF8()) == 0;
}

/** The bytes of a name as text: every byte that starts no valid UTF-8 sequence becomes a replacement
    character, as file managers show it. The framework would read such bytes as other characters and
    count them differently from one call to the next. */
juce::String decodedName (const char* bytes)
{
    const auto size = std::strlen (bytes);

    if (juce::CharPointer_UTF8::isValidString (bytes, (int)size))
        return juce::String::fromUTF8 (bytes, (int)size);

    juce::String text;

    for (size_t i = 0; i < size;)
    {
        // The shortest run of bytes from here that reads as one valid character.
        size_t length = 1;

        while (length <= longestUtf8Sequence &&
               (i + length > size || !juce::CharPointer_UTF8::isValidString (bytes + i, (int)length)))
            ++length;

        if (length <= longestUtf8Sequence)
        {
            text += juce::String::fromUTF8 (bytes + i, (int)length);
            i += length;
        }
        else
        {
            text += juce::String::charToString (replacementCharacter);
            ++i;
        }
    }

    return text;
}

/** A decoded file name without its extension, as the menu shows a preset. */
juce::String withoutExtension (const juce::String& name)
{
    const int dot = name.lastIndexOfChar ('.');
    return dot > 0 ? name.substring (0, dot) : name;
}

/** Case-insensitive natural order; names equal but for case are ordered by case, so the order is total. */
bool comesBefore (const ListedName& a, const ListedName& b)
{
    const int natural = a.shown.compareNatural (b.shown, false);

    if (natural != 0)
        return natural < 0;

    const int exact = a.shown.compare (b.shown);
    return exact != 0 ? exact < 0 : std::strcmp (a.raw.toRawUTF8(), b.raw.toRawUTF8()) < 0;
}

/** The sub-folders and preset files of a folder, sorted. Hidden names are left out (a writer's temporary
    files among them); links are followed. The type that the folder listing gives is trusted where it has
    one, so that the many other files of a preset folder (a sample library beside the presets) cost no
    further call each. Reads at most `namesLeft` names, counting them off; `cut` is set when more were left. */
FolderListing listFolder (const juce::File& folder, int& namesLeft, bool& cut)
{
    FolderListing listing;
    DIR* directory = ::opendir (folder.getFullPathName().toRawUTF8());

    if (directory == nullptr)
        return listing;

    while (const dirent* item = ::readdir (directory))
    {
        if (namesLeft == 0)
        {
            cut = true;
            break;
        }

        --namesLeft;
        const char* name = item->d_name;

        if (name[0] == '.')
            continue; // ".", "..", hidden files and the atomic writer's temporary files

        // A save into a preset that was interrupted: its copy of the old text is put back or removed here.
        if (isInterruptedSaveCopyName (name))
            settleInterruptedSave (folder.getChildFile (rawText (name, std::strlen (name))));

        const bool preset = isPresetFileName (name);
        auto type = item->d_type;

        if (type == DT_LNK || type == DT_UNKNOWN)
        {
            struct stat info
            {
            };

            if (::fstatat (::dirfd (directory), name, &info, 0) != 0)
                continue; // a link that leads nowhere, or round in a circle

            type = S_ISDIR (info.st_mode) ? DT_DIR : S_ISREG (info.st_mode) ? DT_REG : DT_UNKNOWN;
        }

        // Only regular files: reading a pipe or a device would block or never end.
        if (type == DT_DIR)
            listing.folders.push_back ({ rawText (name, std::strlen (name)), decodedName (name) });
        else if (type == DT_REG && preset)
            listing.presets.push_back ({ rawText (name, std::strlen (name)), decodedName (name) });
    }

    ::closedir (directory);

    std::sort (listing.folders.begin(), listing.folders.end(), comesBefore);
    std::sort (listing.presets.begin(), listing.presets.end(), comesBefore);
    return listing;
}

/** A folder's path with every link resolved, as the kernel names the folder it opened: one lookup however many
    links the path runs through. Resolving it name by name costs a call for every name and starts over at
    each link, which a walk through links to links makes long. */
std::string canonicalFolderPathOf (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return {};

    char resolved[PATH_MAX];
    const auto descriptor = "/proc/self/fd/" + std::to_string (fd);
    const auto length = ::readlink (descriptor.c_str(), resolved, sizeof (resolved));
    ::close (fd);

    // Without /proc, the C library resolves it.
    if (length <= 0 || (size_t)length >= sizeof (resolved) || resolved[0] != '/')
        return canonicalPathOf (folder);

    return std::string (resolved, (size_t)length);
}

/** Whether a folder is or holds one of the folders being scanned, so that it contains itself: entering it
    through a link (to ".", to "..", to the home folder, to "/") would walk round in a circle and list them
    again with everything that lies beside them. A folder that a link reaches from anywhere else is listed
    there as well as at its real place. */
bool holdsAnOpenFolder (const std::string& canonical, const std::vector<std::string>& openFolders)
{
    for (const auto& open : openFolders)
        if (open.size() >= canonical.size() && open.compare (0, canonical.size(), canonical) == 0 &&
            (open.size() == canonical.size() || canonical.back() == '/' || open[canonical.size()] == '/'))
            return true;

    return false;
}

/** Fills `level` with what lies below `folder`, in menu order, until a bound of the walk is reached; true
    when a preset was found anywhere below it. */
bool scanFolder (const juce::File& folder, int depth, PresetMenuFolder& level, ScanState& state,
                 std::vector<PresetMenuEntry>& entries)
{
    const auto canonical = canonicalFolderPathOf (folder);

    if (canonical.empty() || holdsAnOpenFolder (canonical, state.openFolders))
        return false;

    // Links between folders can reach the same folders along many paths: the walk as a whole is bounded.
    if (state.foldersLeft == 0)
    {
        state.cutAtFolders = true;
        return false;
    }

    --state.foldersLeft;
    state.openFolders.push_back (canonical);
    auto listing = listFolder (folder, state.namesLeft, state.cutAtNames);

    if (depth >= PRESET_SCAN_DEPTH_MAX && !listing.folders.empty())
    {
        state.cutAtDepth = true;
        listing.folders.clear();
    }

    for (const auto& name : listing.folders)
    {
        if (state.walkCut())
            break;

        PresetMenuFolder sub{ name.shown, {}, {} };

        if (scanFolder (folder.getChildFile (name.raw), depth + 1, sub, state, entries))
            level.subFolders.push_back (std::move (sub));
    }

    for (const auto& name : listing.presets)
    {
        if (state.cutAtCount || state.presetsLeft == 0)
        {
            state.cutAtCount = true;
            break;
        }

        --state.presetsLeft;
        const auto file = folder.getChildFile (name.raw);
        PresetMenuEntry entry{ state.nextId++, withoutExtension (name.shown), file };
        level.presets.push_back (entry);
        entries.push_back (entry);
    }

    state.openFolders.pop_back();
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
    ScanState state;

    if (folder != juce::File())
        scanFolder (folder, 0, menu.root, state, menu.entries);

    menu.cutAtCount = state.cutAtCount;
    menu.cutAtDepth = state.cutAtDepth;
    menu.cutAtFolders = state.cutAtFolders;
    menu.cutAtNames = state.cutAtNames;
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
                                     std::pair (cutAtFolders, folderCutText), std::pair (cutAtNames, nameCutText) })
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
    // Cut at the last separator in bytes: the framework's own name functions count the characters of a
    // name that is not valid UTF-8 in ways that disagree with each other.
    const char* path = file.getFullPathName().toRawUTF8();
    const char* separator = std::strrchr (path, '/');
    return withoutExtension (decodedName (separator != nullptr ? separator + 1 : path));
}

juce::File presetFolderFromPath (const juce::String& storedPath)
{
    // A relative path would be read against whatever folder the host happens to run in.
    if (!juce::File::isAbsolutePath (storedPath))
        return juce::File (getDefaultPresetFolderPath());

    return juce::File (storedPath);
}
