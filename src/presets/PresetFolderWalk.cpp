#include "PresetFolderWalk.h"

#include "presets/SafeFileWriter.h"
#include "shared/ZanConstants.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace
{
constexpr juce::juce_wchar replacementCharacter = 0xfffd;
constexpr size_t longestUtf8Sequence = 4;

/** A sub-folder as a listing names it: `linked` when the name is a link to a folder. */
struct ListedFolder
{
    ListedName name;
    bool linked;
};

struct FolderListing
{
    std::vector<ListedFolder> folders;
    std::vector<ListedName> presets;
};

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

/** Case-insensitive natural order; names equal but for case are ordered by case, so the order is total. */
bool comesBefore (const ListedName& a, const ListedName& b)
{
    const int natural = a.shown.compareNatural (b.shown, false);

    if (natural != 0)
        return natural < 0;

    const int exact = a.shown.compare (b.shown);
    return exact != 0 ? exact < 0 : std::strcmp (a.raw.toRawUTF8(), b.raw.toRawUTF8()) < 0;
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

/** Whether a listed folder lies in the kernel's table of processes (/proc). Its links lead to the folders that
    whatever programs run at the moment work in or hold open, anywhere on the disk, and change as they run:
    another instance's settings folder with its default preset, a shell's folder. */
bool isInProcessTable (DIR* directory)
{
    struct statfs info
    {
    };
    return ::fstatfs (::dirfd (directory), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

bool isSameOrInside (const std::string& path, const std::string& folder)
{
    return path.size() >= folder.size() && path.compare (0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/');
}

} // namespace

/** Reads the sub-folders and preset files of a folder, a part of its names at a time. Hidden names are left
    out (a writer's temporary files among them); links are followed, but not those in /proc. The type that
    the folder listing gives is trusted where it has one, so that the many other files of a preset folder (a
    sample library beside the presets) cost no further call each. */
class PresetFolderWalk::FolderReader
{
public:
    explicit FolderReader (const juce::File& folderToRead)
        : folder (folderToRead), directory (::opendir (folder.getFullPathName().toRawUTF8())),
          followsLinks (directory != nullptr && !isInProcessTable (directory))
    {
    }

    ~FolderReader()
    {
        if (directory != nullptr)
            ::closedir (directory);
    }

    /** Reads at most `allowance` more names, adding them to `namesRead`; true once the folder holds no more
        (or cannot be listed). */
    bool read (int allowance, int& namesRead)
    {
        if (directory == nullptr)
            return true;

        for (int read = 0;; ++read)
        {
            const auto position = ::telldir (directory);
            const dirent* item = ::readdir (directory);

            if (item == nullptr)
                return true;

            if (read == allowance)
            {
                ::seekdir (directory, position); // read on from this name next time
                return false;
            }

            ++namesRead;
            add (item->d_name, item->d_type);
        }
    }

    /** What was read so far, each kind sorted. */
    FolderListing takeSorted()
    {
        std::sort (listing.folders.begin(), listing.folders.end(),
                   [] (const ListedFolder& a, const ListedFolder& b) { return comesBefore (a.name, b.name); });
        std::sort (listing.presets.begin(), listing.presets.end(), comesBefore);
        return std::move (listing);
    }

private:
    void add (const char* name, unsigned char type)
    {
        if (name[0] == '.')
            return; // ".", "..", hidden files and the atomic writer's temporary files

        // A save into a preset that was interrupted: its copy of the old text is put back or removed here.
        if (isInterruptedSaveCopyName (name))
            settleInterruptedSave (folder.getChildFile (rawText (name, std::strlen (name))));

        struct stat info
        {
        };

        if (type == DT_UNKNOWN)
        {
            if (::fstatat (::dirfd (directory), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                return;

            type = typeOf (info.st_mode, true);
        }

        const bool link = type == DT_LNK;

        if (link)
        {
            if (!followsLinks)
                return;

            if (::fstatat (::dirfd (directory), name, &info, 0) != 0)
                return; // a link that leads nowhere, or round in a circle

            type = typeOf (info.st_mode, false);
        }

        // Only regular files: reading a pipe or a device would block or never end.
        if (type == DT_DIR)
            listing.folders.push_back ({ { rawText (name, std::strlen (name)), decodedName (name) }, link });
        else if (type == DT_REG && isPresetFileName (name))
            listing.presets.push_back ({ rawText (name, std::strlen (name)), decodedName (name) });
    }

    static unsigned char typeOf (mode_t mode, bool linkItself)
    {
        if (linkItself && S_ISLNK (mode))
            return DT_LNK;

        return S_ISDIR (mode) ? DT_DIR : S_ISREG (mode) ? DT_REG : DT_UNKNOWN;
    }

    juce::File folder;
    DIR* directory;
    bool followsLinks;
    FolderListing listing;

    JUCE_DECLARE_NON_COPYABLE (FolderReader)
};

struct PresetFolderWalk::Share
{
    int foldersLeft = PRESET_SCAN_FOLDERS_MAX;
    int namesLeft = PRESET_SCAN_NAMES_MAX;
};

PresetFolderWalk::PresetFolderWalk (const juce::File& root)
{
    folders.emplace_back (root, shownFileName (root), WalkedFolder::none, 0, false);
    Share realShare, linkedShare;
    walkShare ({ 0 }, realShare);
    walkShare (std::move (linkedPending), linkedShare);
}

PresetFolderWalk::~PresetFolderWalk() = default;

void PresetFolderWalk::walkShare (std::deque<int> pending, Share& share)
{
    std::vector<int> crowded;
    int slice = PRESET_SCAN_SLICE_NAMES;

    while (!pending.empty() || !crowded.empty())
    {
        if (pending.empty())
        {
            pending.assign (crowded.begin(), crowded.end());
            crowded.clear();
            slice *= 2;
        }

        const int index = pending.front();
        pending.pop_front();

        if (read (index, slice, share, pending) == Outcome::crowded)
            crowded.push_back (index);
    }
}

PresetFolderWalk::Outcome PresetFolderWalk::read (int index, int slice, Share& share, std::deque<int>& pending)
{
    if (!folders[(size_t)index].entered)
    {
        if (share.namesLeft == 0 || share.foldersLeft == 0)
        {
            cuts.emplace_back (index, share.namesLeft == 0 ? Cut::names : Cut::folders);
            return Outcome::done;
        }

        auto canonical = canonicalFolderPathOf (folders[(size_t)index].folder);

        if (canonical.empty() || holdsAnOpenFolder (canonical, index))
            return Outcome::done;

        --share.foldersLeft;
        folders[(size_t)index].entered = true;
        folders[(size_t)index].canonical = std::move (canonical);
    }

    auto& folder = folders[(size_t)index];
    auto& reader = readers[index];

    if (reader == nullptr)
        reader = std::make_unique<FolderReader> (folder.folder);

    const int namesBefore = folder.namesRead;
    const bool complete = reader->read (std::min (slice - folder.namesRead, share.namesLeft), folder.namesRead);
    share.namesLeft -= folder.namesRead - namesBefore;

    if (!complete && share.namesLeft > 0)
        return Outcome::crowded; // read on with the next slice, once every folder within this one is read

    auto listing = reader->takeSorted();
    readers.erase (index);

    // A folder that the bound cuts still lists the presets read in it.
    folder.presets = std::move (listing.presets);

    if (!complete)
    {
        cuts.emplace_back (index, Cut::names);
        return Outcome::done;
    }

    if (folder.depth >= PRESET_SCAN_DEPTH_MAX)
    {
        cutAtDepth = cutAtDepth || !listing.folders.empty();
        return Outcome::done;
    }

    const auto parentFolder = folder.folder;
    const int depth = folder.depth + 1;
    const bool linked = folder.linked;

    for (auto& sub : listing.folders)
    {
        const int subIndex = (int)folders.size();
        folders[(size_t)index].subFolders.push_back (subIndex);
        folders.emplace_back (parentFolder.getChildFile (sub.name.raw), sub.name.shown, index, depth,
                              linked || sub.linked);

        // Folders behind links wait for the share that follows the real ones.
        (sub.linked && !linked ? linkedPending : pending).push_back (subIndex);
    }

    return Outcome::done;
}

/** Whether a folder is or holds one of the folders on the way down to it, so that it contains itself:
    entering it through a link (to ".", to "..", to the home folder, to "/") would walk round in a circle
    and list them again with everything that lies beside them. A folder that a link reaches from
    anywhere else is listed there as well as at its real place. */
bool PresetFolderWalk::holdsAnOpenFolder (const std::string& canonical, int index) const
{
    for (int open = folders[(size_t)index].parent; open != WalkedFolder::none; open = folders[(size_t)open].parent)
        if (isSameOrInside (folders[(size_t)open].canonical, canonical))
            return true;

    return false;
}

juce::String shownFileName (const juce::File& file)
{
    // Cut at the last separator in bytes: the framework's own name functions count the characters of a name
    // that is not valid UTF-8 in ways that disagree with each other.
    const char* path = file.getFullPathName().toRawUTF8();
    const char* separator = std::strrchr (path, '/');
    return decodedName (separator != nullptr ? separator + 1 : path);
}

juce::String rawText (const char* bytes, size_t length)
{
    return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + length));
}
