#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/** A name as the file system holds it (any bytes) and as the menu shows and sorts it. */
struct ListedName
{
    juce::String raw;
    juce::String shown;
};

/** A folder that the walk met; the walk keeps them in the order it met them, the preset folder first. */
struct WalkedFolder
{
    static constexpr int none = -1; ///< the parent of the preset folder

    WalkedFolder (const juce::File& reached, const juce::String& shownName, int parentIndex, int levels,
                  bool throughLink)
        : folder (reached), name (shownName), parent (parentIndex), depth (levels), linked (throughLink)
    {
    }

    juce::File folder; ///< as reached, through any links
    juce::String name; ///< as the menu shows it
    int parent;
    int depth;
    bool linked; ///< reached through a link to a folder
    bool entered = false;
    std::string canonical; ///< the real path, once entered
    int namesRead = 0;
    std::vector<int> subFolders;     ///< in menu order
    std::vector<ListedName> presets; ///< in menu order
};

/** Walks a preset folder breadth first and keeps the sub-folders and preset files it finds, sorted
    case-insensitively in natural order. Hidden files and folders are left out (a writer's temporary files
    among them), as is anything but folders and regular files. Links are followed: a folder reached by a link
    is walked there and again at its real place, but none is entered that is or holds a folder on the way down
    to it, so a link back up ends there. The links inside /proc are not followed: they lead to the folders
    that the programs running at the moment work in or hold open, whose presets would come and go with them.

    The walk is bounded so that links (to /proc, to the home folder) and crowded folders (a sample library)
    end in reasonable time on the message thread. The preset folder and the folders below it that no link
    leads to have a share of the bound of their own (PRESET_SCAN_FOLDERS_MAX folders entered and
    PRESET_SCAN_NAMES_MAX names read): they are walked first, and the folders that links lead to share as
    much again after them, so no link can starve the real presets. Within a share a crowded folder cannot
    starve the others either: each folder is read up to PRESET_SCAN_SLICE_NAMES names first, and one that
    holds more reads on only once every folder within the slice has been read, up to twice the slice, and so
    on. A branch that uses up a bound is cut there, and the walk remembers where. */
class PresetFolderWalk
{
public:
    enum class Cut
    {
        folders, ///< not entered: the bound of folders was used up
        names    ///< not read whole: the bound of names was used up
    };

    explicit PresetFolderWalk (const juce::File& root);
    ~PresetFolderWalk();

    const std::vector<WalkedFolder>& getFolders() const { return folders; }
    /** The folders that a bound cut, in the order the walk met the cuts. */
    const std::vector<std::pair<int, Cut>>& getCuts() const { return cuts; }
    /** Whether folders lie deeper than PRESET_SCAN_DEPTH_MAX levels, which the walk leaves out. */
    bool isCutAtDepth() const { return cutAtDepth; }

private:
    class FolderReader;
    struct Share;
    enum class Outcome
    {
        done,
        crowded
    };

    void walkShare (std::deque<int> pending, Share& share);
    Outcome read (int index, int slice, Share& share, std::deque<int>& pending);
    bool holdsAnOpenFolder (const std::string& canonical, int index) const;

    std::vector<WalkedFolder> folders;
    std::vector<std::pair<int, Cut>> cuts;
    bool cutAtDepth = false;
    std::deque<int> linkedPending;
    std::map<int, std::unique_ptr<FolderReader>> readers; // of the crowded folders, read a part at a time

    JUCE_DECLARE_NON_COPYABLE (PresetFolderWalk)
};

/** The bytes as they are, whatever they hold: the framework's conversion that reads up to a terminator
    sizes by what it decodes, and some bytes that are no valid UTF-8 decode as the end. */
juce::String rawText (const char* bytes, size_t length);

/** The last name of a path as the menu shows it: every byte that starts no valid UTF-8 sequence as a
    replacement character. */
juce::String shownFileName (const juce::File& file);
