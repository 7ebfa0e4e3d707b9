/*
 * Tests how PresetMenu::scan turns a preset folder into a menu. It checks which files become
 * entries, which ids they get (Default is 1 and presets count up from 2 in menu order), how the
 * popup menu is laid out, and how the walk deals with links, loops, depth and crowded folders,
 * closing with disabled notices when it is cut short. A fixture on a fresh home folder writes
 * files, links and large file sets under home/Presets. It reads the result back as text, either
 * "id path" lines or menu item labels, so each test compares string arrays. Free functions for
 * stepping ids, folder containment and stored folder paths are tested last.
 */
#include "presets/FactoryPresets.h"
#include "presets/Preferences.h"
#include "presets/PresetMenu.h"
#include "shared/ZanConstants.h"
#include "support/FreshHome.h"
#include "support/ProgramAtWork.h"

#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Fixture whose helpers all work below home/Presets; each test starts from the empty home that
// FreshHome provides.
class PresetMenuScan : public FreshHome
{
protected:
    juce::File folder() const { return home.getChildFile ("Presets"); }

    // Creates any missing parent folders first, so a path like "A/B/x.zpx" needs no separate
    // mkdir; a non-empty default body lets the file count as written.
    juce::File put (const juce::String& relativePath, const juce::String& text = "<SavedParams/>") const
    {
        const auto file = folder().getChildFile (relativePath);
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    /** Every entry as "id path" with the path relative to the scanned folder, in id order. */
    static juce::StringArray entries (const PresetMenu& menu)
    {
        juce::StringArray result;
        // Starts at 2 because id 1 is the Default entry, which has no file; with lastId 1 the
        // result is empty.
        for (int id = 2; id <= menu.getLastId(); ++id)
            result.add (juce::String (id) + " " + menu.getFile (id).getRelativePathFrom (menu.getFolder()));
        return result;
    }

    /** The items of one menu level: "name" for an entry (with its id), "[name]" for a submenu, "-" for a
        separator. */
    static juce::StringArray items (const juce::PopupMenu& menu)
    {
        juce::StringArray result;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                result.add ("-");
            else if (item.subMenu != nullptr)
                result.add ("[" + item.text + "]");
            else
                result.add (item.text + " " + juce::String (item.itemID));
        }
        return result;
    }

    // Wraps the menu in the layout the product shows, with an "Options" submenu holding one dummy
    // item, so tests see the Default entry, separator and Options after the folder items.
    static juce::PopupMenu rootMenu (const PresetMenu& menu)
    {
        juce::PopupMenu options, root;
        options.addItem ("Open", [] {});
        menu.addTo (root, options);
        return root;
    }

    /** The disabled entries that close the root menu when the scan was cut short. */
    static juce::StringArray cutNotices (const PresetMenu& menu)
    {
        juce::StringArray notices;
        const auto root = rootMenu (menu);
        // Walks the root level only; an enabled item clears what was gathered, so only the
        // trailing run of disabled items survives, e.g. enabled, disabled, enabled, disabled,
        // disabled yields the last two.
        for (juce::PopupMenu::MenuItemIterator it (root); it.next();)
            if (const auto& item = it.getItem(); !item.isEnabled)
                notices.add (item.text);
            else
                notices.clear(); // only the last entries count
        return notices;
    }

    /** Every item of a menu and its submenus, submenus themselves and separators left out. */
    static std::vector<juce::PopupMenu::Item> allItems (const juce::PopupMenu& menu)
    {
        std::vector<juce::PopupMenu::Item> result;
        // The true argument makes the iterator descend into submenus, so presets inside folders
        // and the Options item all appear.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (const auto& item = it.getItem(); item.subMenu == nullptr && !item.isSeparator)
                result.push_back (item);
        return result;
    }

    void link (const juce::String& relativePath, const juce::String& target) const
    {
        const auto at = folder().getChildFile (relativePath);
        ASSERT_TRUE (at.getParentDirectory().createDirectory());
        // Uses the raw system call so the target is stored exactly as given, relative targets like
        // "../Room 3" included; the ASSERT ends only this helper on failure.
        ASSERT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0) << relativePath;
    }

    void unlink (const juce::String& relativePath) const
    {
        ASSERT_EQ (::unlink (folder().getChildFile (relativePath).getFullPathName().toRawUTF8()), 0) << relativePath;
    }

    /** Hundreds of thousands of empty files: names of a few hidden files, which the system makes far quicker
        than as many files (and a file system takes some 65,000 names of one file at most). */
    static void createEmptyFiles (const juce::File& target, const char* prefix, int count, const char* extension)
    {
        // Example: a count of 120000 makes hidden source files at i = 0, 50000 and 100000, and
        // every visible name is a hard link to the latest one.
        constexpr int namesPerFile = 50000;
        ASSERT_TRUE (target.createDirectory());
        const auto folderPath = target.getFullPathName().toStdString() + "/";
        std::string first;

        for (int i = 0; i < count; ++i)
        {
            if (i % namesPerFile == 0)
            {
                first = folderPath + ".first " + std::to_string (i);
                ASSERT_TRUE (juce::File (first).create());
            }

            // Each name is a hard link, so creating one costs a directory entry rather than a new
            // file.
            ASSERT_EQ (::link (first.c_str(), (folderPath + prefix + std::to_string (i) + extension).c_str()), 0) << i;
        }
    }

    /** Removes a folder of files by the system calls alone, far quicker than the framework's own walk. */
    static void removeFolderOfFiles (const juce::File& target)
    {
        const auto path = target.getFullPathName().toStdString();
        // Deletes entries while reading the same directory stream, then removes the emptied
        // folder; it does not descend, so the folder must hold files only.
        DIR* directory = ::opendir (path.c_str());
        ASSERT_NE (directory, nullptr) << path;

        while (const dirent* item = ::readdir (directory))
        {
            if (std::strcmp (item->d_name, ".") != 0 && std::strcmp (item->d_name, "..") != 0)
            {
                ASSERT_EQ (::unlinkat (::dirfd (directory), item->d_name, 0), 0) << item->d_name;
            }
        }

        ::closedir (directory);
        ASSERT_EQ (::rmdir (path.c_str()), 0) << path;
    }

    /** Many empty files at once, as a sample library or a big preset collection lies on disk. */
    void fill (const juce::String& folderPath, const juce::String& prefix, int count, const char* extension) const
    {
        const auto target = folder().getChildFile (folderPath);
        ASSERT_TRUE (target.createDirectory());
        // Numbers are zero-padded to five digits, e.g. 42 gives "p00042", so name order and number
        // order agree up to 99999.
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE (target.getChildFile (prefix + juce::String (i).paddedLeft ('0', 5) + extension).create());
    }
};
} // namespace

TEST_F (PresetMenuScan, FactoryTreeGivesFixedIdsSubFoldersFirst)
{
    // Runs on the shipped factory set restored into the default folder, so the expected ids pin
    // down the factory content as well as the scan order.
    const auto factory = juce::File (getDefaultPresetFolderPath());
    ASSERT_TRUE (restoreFactoryPresets (factory.getFullPathName()));
    const auto menu = PresetMenu::scan (factory);

    // 53 presets, ids 2 through 54.
    EXPECT_EQ (menu.getLastId(), 54);
    juce::StringArray topLevel;
    for (const auto& sub : menu.getRoot().subFolders)
        topLevel.add (sub.name);
    EXPECT_EQ (topLevel, juce::StringArray ({ "Bass", "Drums", "Guitar", "MixBus", "Vocal", "Yub" }));
    EXPECT_TRUE (menu.getRoot().presets.empty());

    // Index 1 is Drums because subfolders sort by name: Bass, Drums, Guitar and so on.
    const auto& drums = menu.getRoot().subFolders[1];
    ASSERT_EQ (drums.subFolders.size(), 2u);
    EXPECT_EQ (drums.subFolders[0].name, "Kick");
    EXPECT_EQ (drums.subFolders[1].name, "Snare");
    EXPECT_EQ (drums.presets.size(), 5u);

    const auto all = entries (menu);
    // Sampled ids show subfolders listed before a folder's own presets: Drums/Kick starts at 7,
    // Drums/Snare at 11 and Drums' own presets only at 15.
    const char* checkpoints[] = { "2 Bass/Gentle bass.zpx",
                                  "7 Drums/Kick/Big Mom.zpx",
                                  "11 Drums/Snare/Ac snare.zpx",
                                  "15 Drums/Do it harder.zpx",
                                  "20 Guitar/Acoustic/Gentle picking.zpx",
                                  "23 Guitar/Closer to me.zpx",
                                  "27 MixBus/Glue glue glue.zpx",
                                  "34 Yub/Ambientor.zpx",
                                  "54 Yub/Walec.zpx" };
    for (const auto* expected : checkpoints)
        EXPECT_TRUE (all.contains (expected)) << expected << "\n" << all.joinIntoString ("\n");

    // The same files written in the opposite order give the same ids.
    const auto reversed = home.getChildFile ("Reversed");
    // Copying from the highest id down creates files and folders in the reverse of menu order, so
    // matching ids show that the order comes from sorting, not from the order the directory
    // returns.
    for (int id = menu.getLastId(); id >= 2; --id)
    {
        const auto copy = reversed.getChildFile (menu.getFile (id).getRelativePathFrom (factory));
        ASSERT_TRUE (copy.getParentDirectory().createDirectory());
        ASSERT_TRUE (menu.getFile (id).copyFileTo (copy));
    }
    EXPECT_EQ (entries (PresetMenu::scan (reversed)), all);
}

TEST_F (PresetMenuScan, RootMenuShowsOnlyFoldersWithPresetsThenDefaultAndOptions)
{
    // The empty folders B and C/D and the text file must leave no trace, so the two presets get
    // ids 2 and 3.
    const auto x = put ("A/x.zpx");
    const auto y = put ("y.zpx");
    ASSERT_TRUE (folder().getChildFile ("B").createDirectory());
    ASSERT_TRUE (folder().getChildFile ("C/D").createDirectory());
    put ("notes.txt");

    const auto menu = PresetMenu::scan (folder());
    EXPECT_EQ (menu.getLastId(), 3);
    EXPECT_EQ (menu.getFile (2), x);
    EXPECT_EQ (menu.getFile (3), y);
    EXPECT_EQ (menu.findId (y), 3);
    // A file that is not listed, existing or not, maps to 0, and an id past lastId gives an empty
    // name.
    EXPECT_EQ (menu.findId (folder().getChildFile ("A/y.zpx")), 0);
    EXPECT_EQ (menu.getName (1), "Default");
    EXPECT_EQ (menu.getName (2), "x");
    EXPECT_EQ (menu.getName (4), "");
    EXPECT_EQ (menu.getFile (1), juce::File());

    const auto root = rootMenu (menu);
    // Folders come first, then presets, then Default, a separator and Options; the submenu "A"
    // carries x with id 2.
    EXPECT_EQ (items (root), juce::StringArray ({ "[A]", "y 3", "Default 1", "-", "[Options]" }));
    juce::PopupMenu::MenuItemIterator it (root);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (items (*it.getItem().subMenu), juce::StringArray ({ "x 2" }));
}

TEST_F (PresetMenuScan, NoPresetFolderGivesDefaultAndOptionsOnly)
{
    // The ".." lands the file beside the preset folder, giving a plain file to scan in place of a
    // folder.
    put ("../not-a-folder.zpx");
    ASSERT_TRUE (folder().getChildFile ("empty/deeper").createDirectory());

    // A missing path, a folder holding only empty folders, a regular file and an empty File all
    // give the bare menu with lastId 1.
    for (const auto& scanned : { home.getChildFile ("missing"), folder().getChildFile ("empty"),
                                 home.getChildFile ("not-a-folder.zpx"), juce::File() })
    {
        const auto menu = PresetMenu::scan (scanned);
        EXPECT_EQ (menu.getLastId(), 1) << scanned.getFullPathName();
        EXPECT_EQ (items (rootMenu (menu)), juce::StringArray ({ "Default 1", "-", "[Options]" }));
    }
}

TEST_F (PresetMenuScan, ListsRegularPresetFilesOnlyAndEnds)
{
    // Only regular files and links to them with a case-insensitive ".zpx" ending count. Hidden
    // files, hidden folders, the dot-prefixed temp file, a pipe, a device link and a folder named
    // like a preset are left out.
    put ("Real.zpx");
    put ("LOUD.ZPX");
    put (".zan-0123456789abcdef.tmp");
    put (".hidden.zpx");
    put (".hidden/inside.zpx");
    put ("sub/in sub.zpx");
    // A named pipe opened for reading could block, so this case also checks that the scan never
    // waits on one.
    ASSERT_EQ (::mkfifo (folder().getChildFile ("pipe.zpx").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder().getChildFile ("device.zpx"), false));
    ASSERT_TRUE (folder().getChildFile ("Real.zpx").createSymbolicLink (folder().getChildFile ("link.zpx"), false));
    ASSERT_TRUE (folder().createSymbolicLink (folder().getChildFile ("sub/loop"), false)); // a link back up
    ASSERT_TRUE (folder().getChildFile ("folder.zpx").createDirectory());

    // Deeper than the scan goes.
    juce::String deep;
    // Levels 0 through PRESET_SCAN_DEPTH_MAX make one more folder than the scan enters, so "too
    // deep.zpx" lies past the limit.
    for (int level = 0; level <= PRESET_SCAN_DEPTH_MAX; ++level)
        deep << "d" << level << "/";
    put (deep + "too deep.zpx");

    const auto menu = PresetMenu::scan (folder());
    // The "sub" folder sorts before the root's own files, "link" sorts before "LOUD" ignoring
    // case, and the loop back up adds no second copy of "in sub.zpx".
    EXPECT_EQ (entries (menu), juce::StringArray ({ "2 sub/in sub.zpx", "3 link.zpx", "4 LOUD.ZPX", "5 Real.zpx" }));
    EXPECT_EQ (cutNotices (menu), juce::StringArray ("Folders past 64 levels not listed"));
}

TEST_F (PresetMenuScan, OnlyPresetsCountAgainstTheLimitAndACutListSaysSo)
{
    // A sample library beside the presets: its files are not presets and cost the list nothing.
    put ("Bass/Gentle bass.zpx");
    // The .wav files outnumber the preset limit, yet no notice appears, so only preset files count
    // toward it.
    fill ("Samples", "kick ", PRESET_SCAN_PRESETS_MAX + 50, ".wav");
    put ("Vocal/Clean press.zpx");
    put ("Top.zpx");

    auto menu = PresetMenu::scan (folder());
    EXPECT_EQ (entries (menu),
               juce::StringArray ({ "2 Bass/Gentle bass.zpx", "3 Vocal/Clean press.zpx", "4 Top.zpx" }));
    EXPECT_TRUE (cutNotices (menu).isEmpty()) << cutNotices (menu).joinIntoString ("\n");

    // More presets than the limit: the first ones in menu order are listed, and the menu says that more exist.
    fill ("Many", "p", PRESET_SCAN_PRESETS_MAX, ".zpx");
    menu = PresetMenu::scan (folder());
    // Sort order is Bass, Many, Samples, Vocal, then Top.zpx. Bass's one preset plus p00000 to
    // p09998 fill the list, so p09999, Vocal and Top are dropped and Top's id is PRESET_NONE_ID.
    ASSERT_EQ (menu.getLastId(), PRESET_DEFAULT_ID + PRESET_SCAN_PRESETS_MAX);
    EXPECT_EQ (menu.getName (2), "Gentle bass");
    EXPECT_EQ (menu.getName (3), "p00000");
    EXPECT_EQ (menu.getName (menu.getLastId()), "p09998");
    EXPECT_EQ (menu.findId (folder().getChildFile ("Top.zpx")), PRESET_NONE_ID);
    EXPECT_EQ (cutNotices (menu), juce::StringArray ("List cut at 10000 presets"));
}

TEST_F (PresetMenuScan, FollowsLinkedFoldersAndRealNestingAndEndsOnLoops)
{
    // Instrument, genre, year, session, take and the user's own sorting: twelve folders down.
    put ("Keys/Jazz/2026/Session 1/Take 3/a/b/c/d/e/f/g/Deep.zpx");

    // A synced folder linked in twice, listed under each link; inside it a link back up to the preset folder.
    const auto synced = home.getChildFile ("Synced/Shared");
    // The same real folder is linked in under two names and gets a separate entry under each, ids
    // 3 and 4.
    ASSERT_TRUE (synced.createDirectory());
    ASSERT_TRUE (synced.getChildFile ("Linked.zpx").replaceWithText ("<SavedParams/>"));
    ASSERT_TRUE (synced.createSymbolicLink (folder().getChildFile ("Shared"), false));
    ASSERT_TRUE (synced.createSymbolicLink (folder().getChildFile ("Shared again"), false));
    ASSERT_TRUE (folder().createSymbolicLink (synced.getChildFile ("back"), false));

    // Links to the folder itself and to the folders that hold it (whose other files are no presets of this
    // tree), two links that lead to each other, and one that leads nowhere.
    ASSERT_TRUE (home.getChildFile ("Elsewhere/Not in the tree.zpx").create());
    const auto link = [this] (const char* target, const char* name)
    { ASSERT_EQ (::symlink (target, folder().getChildFile (name).getFullPathName().toRawUTF8()), 0) << name; };
    // Links to ".", "..", "/", a pair pointing at each other and a dangling target must add no
    // entries and trigger no cut notice, even though ".." and "/" lead to files outside the tree.
    link (".", "loop");
    link ("..", "up");
    link ("/", "root");
    link ("round b", "round a");
    link ("round a", "round b");
    link ("/nonexistent/zan", "gone");

    const auto menu = PresetMenu::scan (folder());
    EXPECT_EQ (entries (menu), juce::StringArray ({ "2 Keys/Jazz/2026/Session 1/Take 3/a/b/c/d/e/f/g/Deep.zpx",
                                                    "3 Shared/Linked.zpx", "4 Shared again/Linked.zpx" }));
    EXPECT_TRUE (cutNotices (menu).isEmpty()) << cutNotices (menu).joinIntoString ("\n");
}

TEST_F (PresetMenuScan, AFolderReachedByALinkIsListedThereAndTheRealFolderAtItsPlace)
{
    // The file's real path; the loop also looks up the same name through each link.
    const auto bigMom = put ("Drums/Kick/Big Mom.zpx");
    put ("Drums/Kick/Resonate.zpx");
    put ("Drums/Snare/Ac snare.zpx");
    put ("Bass/Gentle bass.zpx");
    const juce::StringArray unlinked{ "Bass/Gentle bass.zpx", "Drums/Kick/Big Mom.zpx", "Drums/Kick/Resonate.zpx",
                                      "Drums/Snare/Ac snare.zpx" };
    // Builds an expected list: entries met before the real tree, the four real ones, then entries
    // met after it.
    auto with = [&unlinked] (juce::StringArray before, juce::StringArray after)
    {
        before.addArray (unlinked);
        before.addArray (after);
        return before;
    };

    // Each case adds one link, scans, checks ids and lookups, then removes the link before the
    // next case.
    const struct
    {
        const char* what;
        const char* link; // in the preset folder
        juce::String target;
        juce::StringArray listed; // in id order, each by the path the menu reaches it through
    } cases[] = {
        { "a link that sorts first, to a sub-folder", "0 Favourites", "Drums/Kick",
          with ({ "0 Favourites/Big Mom.zpx", "0 Favourites/Resonate.zpx" }, {}) },
        { "a link that sorts last, to a sub-folder", "zz Favourites", "Drums/Kick",
          with ({}, { "zz Favourites/Big Mom.zpx", "zz Favourites/Resonate.zpx" }) },
        { "a link to a sibling",
          "Bass/Drum kit",
          "../Drums",
          { "Bass/Drum kit/Kick/Big Mom.zpx", "Bass/Drum kit/Kick/Resonate.zpx", "Bass/Drum kit/Snare/Ac snare.zpx",
            "Bass/Gentle bass.zpx", "Drums/Kick/Big Mom.zpx", "Drums/Kick/Resonate.zpx", "Drums/Snare/Ac snare.zpx" } },
        { "a link up to the preset folder", "Drums/Kick/up", "../..", unlinked },
        { "a link to the folder that holds it", "Drums/here", ".", unlinked },
        { "a link to the home folder", "Drums/home", home.getFullPathName(), unlinked },
    };

    for (const auto& c : cases)
    {
        // The target is stored as written, so "../Drums" resolves relative to the folder that
        // holds the link.
        link (c.link, c.target);
        const auto menu = PresetMenu::scan (folder());

        juce::StringArray expected;
        for (int i = 0; i < c.listed.size(); ++i)
            expected.add (juce::String (i + 2) + " " + c.listed[i]);
        EXPECT_EQ (entries (menu).joinIntoString ("\n"), expected.joinIntoString ("\n")) << c.what;
        EXPECT_TRUE (cutNotices (menu).isEmpty()) << c.what << "\n" << cutNotices (menu).joinIntoString ("\n");

        // The real path finds the real place; a path through the link finds the entry under the link.
        for (const auto& file : { bigMom, folder().getChildFile (c.link).getChildFile ("Big Mom.zpx") })
        {
            const auto path = file.getRelativePathFrom (folder());
            const int id = menu.findId (file);
            // Example for "0 Favourites": the real Big Mom is fourth in the list, so id 5; the
            // link path is first, so id 2; a path that is not listed expects PRESET_NONE_ID.
            EXPECT_EQ (id, c.listed.contains (path) ? c.listed.indexOf (path) + 2 : PRESET_NONE_ID)
                << c.what << ": " << path;
        }

        // Removes the link so the next case starts from the four real presets again.
        ASSERT_EQ (::unlink (folder().getChildFile (c.link).getFullPathName().toRawUTF8()), 0) << c.what;
    }
}

TEST_F (PresetMenuScan, AWalkCutShortEndsWithNotesThatAnswerNothing)
{
    // Ten rooms whose doors are links to each other: the walk meets the same rooms along ever more paths,
    // as links to the home folder from a preset folder on another disk, or to /proc, make it do.
    auto maze = [this] (int filesPerRoom)
    {
        // Every room has nine doors, one to each other room, so the number of paths through the
        // maze grows without end while the real folders stay at ten.
        constexpr int rooms = 10;
        for (int r = 0; r < rooms; ++r)
        {
            // Door targets are relative, so each resolves to a sibling room inside Maze.
            for (int d = 0; d < rooms; ++d)
                if (d != r)
                    link ("Maze/Room " + juce::String (r) + "/Door " + juce::String (d), "../Room " + juce::String (d));
            if (filesPerRoom > 0)
                fill ("Maze/Room " + juce::String (r), "sample ", filesPerRoom, ".wav");
        }
    };

    // Each case rebuilds the preset folder, adds one way to stop the walk, and names the single
    // notice expected.
    const struct
    {
        const char* what;
        std::function<void()> make;
        const char* note;
    } cases[] = {
        { "folders deeper than the scan goes",
          [this]
          {
              juce::String deep{ "Deep/" };
              for (int level = 0; level <= PRESET_SCAN_DEPTH_MAX; ++level)
                  deep << level << "/";
              put (deep + "too deep.zpx");
          },
          "Folders past 64 levels not listed" },
        { "a maze of links", [&maze] { maze (0); }, "List cut at 2000 folders in \"Maze\"" },
        { "a maze of links whose rooms are crowded", [&maze] { maze (150); }, "List cut at 250000 files in \"Maze\"" },
    };

    for (const auto& c : cases)
    {
        // The false argument keeps the delete from following links, so maze doors never lead it
        // out of the folder.
        ASSERT_TRUE (folder().deleteRecursively (false)) << c.what;
        put ("Bass/Gentle bass.zpx");
        put ("Top.zpx");
        c.make();

        // The real presets sort before "Deep" and "Maze" and must still be listed in full when the
        // walk is cut.
        const auto menu = PresetMenu::scan (folder());
        EXPECT_EQ (entries (menu).joinIntoString ("\n"), "2 Bass/Gentle bass.zpx\n3 Top.zpx") << c.what;
        EXPECT_EQ (cutNotices (menu).joinIntoString ("\n"), c.note) << c.what;

        // A note has an id that neither the framework's "nothing chosen" (0), nor an entry, nor an action
        // of "Options" answers with.
        const auto items = allItems (rootMenu (menu));
        // A notice must not be mistaken for a choice. Its id is non-zero, and no enabled item,
        // whether preset, Default or the Options action, shares it.
        for (const auto& note : items)
        {
            if (note.isEnabled)
                continue;
            EXPECT_NE (note.itemID, PRESET_NONE_ID) << c.what;
            for (const auto& other : items)
            {
                if (other.isEnabled)
                {
                    EXPECT_NE (other.itemID, note.itemID) << c.what << ": " << note.text << ", " << other.text;
                }
            }
        }
    }
}

TEST_F (PresetMenuScan, ALinkOrACrowdedFolderThatSortsFirstHidesNoRealPreset)
{
    // A sample library of more files than a walk reads in all, and a folder of as many presets as a menu
    // lists, both kept beside the preset folder.
    const auto library = home.getChildFile ("Library");
    const auto collection = home.getChildFile ("Collection");
    // Wrapped so that a failed ASSERT inside the helper also stops this test rather than running
    // on with a half-made library.
    ASSERT_NO_FATAL_FAILURE (createEmptyFiles (library, "kick ", PRESET_SCAN_NAMES_MAX + 10000, ".wav"));
    ASSERT_NO_FATAL_FAILURE (createEmptyFiles (collection, "p", PRESET_SCAN_PRESETS_MAX, ".zpx"));

    put ("Bass/Gentle bass.zpx");
    put ("Drums/Kick/Big Mom.zpx");
    put ("Top.zpx");
    const juce::StringArray real{ "Bass/Gentle bass.zpx", "Drums/Kick/Big Mom.zpx", "Top.zpx" };
    // The library is moved here for one case and moved back afterwards; the leading "A" makes it
    // sort before the real folders.
    const auto moved = folder().getChildFile ("A samples");

    // Another program works in one folder of presets and holds another open; its process folder links to both.
    const auto theirs = home.getChildFile ("Theirs"), open = home.getChildFile ("Open");
    for (const auto& other : { theirs, open })
        ASSERT_TRUE (other.getChildFile ("Theirs.zpx").create());
    // The program keeps its folders in use for the whole loop; the case linking to its process
    // folder expects no extra entry and no notice.
    const ProgramAtWork program (theirs, open);

    const struct
    {
        const char* what;
        std::function<void()> make, undo;
        const char* note;
    } cases[] = {
        { "a link to /proc", [this] { link ("a proc", "/proc"); }, [this] { unlink ("a proc"); },
          "List cut at 2000 folders in \"a proc\"" },
        { "a link to the process folder of a program at work among presets",
          [&] { link ("A program", program.processFolder().getFullPathName()); }, [this] { unlink ("A program"); },
          "" },
        { "a link to a crowded folder", [&] { link ("A samples", library.getFullPathName()); },
          [this] { unlink ("A samples"); }, "List cut at 250000 files in \"A samples\"" },
        { "a link to a crowded folder inside a real one", [&] { link ("Bass/A samples", library.getFullPathName()); },
          [this] { unlink ("Bass/A samples"); }, "List cut at 250000 files in \"Bass/A samples\"" },
        { "a crowded real folder", [&] { ASSERT_TRUE (library.moveFileTo (moved)); },
          [&] { ASSERT_TRUE (moved.moveFileTo (library)); }, "List cut at 250000 files in \"A samples\"" },
        { "a link to a folder of as many presets as the menu lists",
          [&] { link ("A collection", collection.getFullPathName()); }, [this] { unlink ("A collection"); },
          "List cut at 10000 presets" },
    };

    // The undo step restores the tree, so each case sees only its own change.
    for (const auto& c : cases)
    {
        c.make();
        const auto menu = PresetMenu::scan (folder());
        juce::StringArray realListed; // in id order
        // Entries under the linked collection are set aside; everything left must be exactly the
        // three real presets in order, whatever the link or crowded folder used up first.
        for (const auto& entry : entries (menu))
            if (const auto path = entry.fromFirstOccurrenceOf (" ", false, false); !path.startsWith ("A collection/"))
                realListed.add (path);

        EXPECT_EQ (realListed.joinIntoString ("\n"), real.joinIntoString ("\n")) << c.what;
        EXPECT_EQ (cutNotices (menu).joinIntoString ("\n"), c.note) << c.what;
        c.undo();
    }

    // Removed with raw system calls because walking hundreds of thousands of entries through the
    // framework would be slow.
    ASSERT_NO_FATAL_FAILURE (removeFolderOfFiles (library));
    ASSERT_NO_FATAL_FAILURE (removeFolderOfFiles (collection));
}

TEST_F (PresetMenuScan, NamesThatAreNotUtf8ShowWithoutTheirExtensionAndStillLoad)
{
    // Made on another system or copied from an old disk: the bytes of the name are no valid UTF-8.
    const std::string folderPath = folder().getFullPathName().toStdString() + "/old\xff disk";
    // The preset folder is made directly because put would go through framework strings, which
    // cannot carry these raw bytes.
    ASSERT_EQ (::mkdir (folder().getFullPathName().toRawUTF8(), 0755), 0);
    ASSERT_EQ (::mkdir (folderPath.c_str(), 0755), 0);

    const struct
    {
        const char* fileName;
        const char* shown;
    } cases[] = {
        { "bad\xff\xfename.zpx", "bad\xef\xbf\xbd\xef\xbf\xbdname" },
        { "caf\xc3\xa9.zpx", "caf\xc3\xa9" },
        { "cut\xc3.ZPX", "cut\xef\xbf\xbd" },
    };

    for (const auto& c : cases)
    {
        const auto path = folderPath + "/" + c.fileName;
        // O_EXCL makes the test fail rather than reuse a file left over from an earlier run.
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE (fd, 0) << c.shown;
        ::close (fd);
    }

    const auto menu = PresetMenu::scan (folder());
    // Three presets in one folder, ids 2 to 4 in table order.
    ASSERT_EQ (menu.getLastId(), 4);
    ASSERT_EQ (menu.getRoot().subFolders.size(), 1u);
    EXPECT_EQ (menu.getRoot().subFolders[0].name, juce::String::fromUTF8 ("old\xef\xbf\xbd disk"));

    for (int i = 0; i < (int)std::size (cases); ++i)
    {
        // Shown names drop the extension in any case and replace invalid bytes as each case gives,
        // while getFile still leads to the file on disk under its raw name.
        EXPECT_EQ (menu.getName (2 + i), juce::String::fromUTF8 (cases[i].shown)) << cases[i].shown;
        EXPECT_TRUE (menu.getFile (2 + i).existsAsFile()) << cases[i].shown;
    }
}

TEST_F (PresetMenuScan, NamesSortNaturallyIgnoringCase)
{
    // The two folders come first, ordered A before z ignoring case; presets then compare digit
    // runs as numbers, so 1, 2, 10, and names equal apart from case keep a fixed order.
    for (const auto* name : { "Preset 10", "preset 2", "Preset 1", "alpha", "Beta", "beta" })
        put (juce::String (name) + ".zpx");
    put ("z/in z.zpx");
    put ("A/in a.zpx");

    juce::StringArray names;
    const auto menu = PresetMenu::scan (folder());
    for (int id = 2; id <= menu.getLastId(); ++id)
        names.add (menu.getName (id));
    EXPECT_EQ (names,
               juce::StringArray ({ "in a", "in z", "alpha", "Beta", "beta", "Preset 1", "preset 2", "Preset 10" }));
}

TEST (PresetStepping, WrapsThroughDefaultAndTreatsUnknownIdsAsNothing)
{
    const struct
    {
        int lastId, current, direction, expected;
    } cases[] = {
        { 5, 1, +1, 2 }, { 5, 4, +1, 5 }, { 5, 5, +1, 1 },  { 5, 1, -1, 5 }, { 5, 3, -1, 2 },
        { 5, 2, -1, 1 }, { 1, 1, +1, 1 }, { 1, 1, -1, 1 },  { 5, 0, +1, 1 }, { 5, 0, -1, 5 },
        { 5, 9, +1, 1 }, { 5, 9, -1, 5 }, { 5, -3, +1, 1 }, { 1, 0, -1, 1 },
    };

    // Stepping wraps: forward past lastId goes to 1 and back from 1 goes to lastId. An unknown
    // current id such as 0, 9 or -3 steps forward to 1 and back to lastId, and with lastId 1 every
    // step stays at 1.
    for (const auto& c : cases)
        EXPECT_EQ (stepPresetId (c.current, c.lastId, c.direction), c.expected)
            << "last " << c.lastId << ", from " << c.current << ", step " << c.direction;
}

TEST_F (PresetMenuScan, InsideMeansBelowByWholePathComponents)
{
    const auto presets = folder();
    ASSERT_TRUE (presets.getChildFile ("Drums").createDirectory());
    ASSERT_TRUE (home.getChildFile ("Presets2").createDirectory());
    const auto viaLink = home.getChildFile ("link-to-presets");
    ASSERT_TRUE (presets.createSymbolicLink (viaLink, false));

    // Presets2 shares the text prefix but is not below Presets. A path that does not exist yet
    // counts when below, and a path through a link to the folder counts too.
    const struct
    {
        juce::File candidate;
        bool inside;
    } cases[] = {
        { presets, true },
        { presets.getChildFile ("Drums"), true },
        { presets.getChildFile ("New/Deeper"), true },
        { home.getChildFile ("Presets2"), false },
        { home, false },
        { home.getChildFile ("Other/Presets"), false },
        { viaLink.getChildFile ("Drums"), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isInsideFolder (c.candidate, presets), c.inside) << c.candidate.getFullPathName();
}

TEST_F (PresetMenuScan, RelativeOrEmptyStoredFolderFallsBackToTheDefault)
{
    const juce::File defaultFolder (getDefaultPresetFolderPath());
    // Empty and relative stored paths both fall back to the default folder; only an absolute path
    // is kept as given.
    EXPECT_EQ (presetFolderFromPath (""), defaultFolder);
    EXPECT_EQ (presetFolderFromPath ("Presets"), defaultFolder);
    EXPECT_EQ (presetFolderFromPath ("../Presets"), defaultFolder);
    EXPECT_EQ (presetFolderFromPath (folder().getFullPathName()), folder());
}
