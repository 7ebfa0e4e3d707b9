#include "presets/FactoryPresets.h"
#include "presets/Preferences.h"
#include "presets/PresetMenu.h"
#include "shared/ZanConstants.h"
#include "support/FreshHome.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
class PresetMenuScan : public FreshHome
{
protected:
    juce::File folder() const { return home.getChildFile ("Presets"); }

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

    static juce::PopupMenu rootMenu (const PresetMenu& menu)
    {
        juce::PopupMenu options, root;
        options.addItem ("Open", [] {});
        menu.addTo (root, options);
        return root;
    }
};
} // namespace

TEST_F (PresetMenuScan, FactoryTreeGivesFixedIdsSubFoldersFirst)
{
    const auto factory = juce::File (getDefaultPresetFolderPath());
    ASSERT_TRUE (restoreFactoryPresets (factory.getFullPathName()));
    const auto menu = PresetMenu::scan (factory);

    EXPECT_EQ (menu.getLastId(), 54);
    juce::StringArray topLevel;
    for (const auto& sub : menu.getRoot().subFolders)
        topLevel.add (sub.name);
    EXPECT_EQ (topLevel, juce::StringArray ({ "Bass", "Drums", "Guitar", "MixBus", "Vocal", "Yub" }));
    EXPECT_TRUE (menu.getRoot().presets.empty());

    const auto& drums = menu.getRoot().subFolders[1];
    ASSERT_EQ (drums.subFolders.size(), 2u);
    EXPECT_EQ (drums.subFolders[0].name, "Kick");
    EXPECT_EQ (drums.subFolders[1].name, "Snare");
    EXPECT_EQ (drums.presets.size(), 5u);

    const auto all = entries (menu);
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
    EXPECT_EQ (menu.findId (folder().getChildFile ("A/y.zpx")), 0);
    EXPECT_EQ (menu.getName (1), "Default");
    EXPECT_EQ (menu.getName (2), "x");
    EXPECT_EQ (menu.getName (4), "");
    EXPECT_EQ (menu.getFile (1), juce::File());

    const auto root = rootMenu (menu);
    EXPECT_EQ (items (root), juce::StringArray ({ "[A]", "y 3", "Default 1", "-", "[Options]" }));
    juce::PopupMenu::MenuItemIterator it (root);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (items (*it.getItem().subMenu), juce::StringArray ({ "x 2" }));
}

TEST_F (PresetMenuScan, NoPresetFolderGivesDefaultAndOptionsOnly)
{
    put ("../not-a-folder.zpx");
    ASSERT_TRUE (folder().getChildFile ("empty/deeper").createDirectory());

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
    put ("Real.zpx");
    put ("LOUD.ZPX");
    put (".zan-0123456789abcdef.tmp");
    put (".hidden.zpx");
    put (".hidden/inside.zpx");
    put ("sub/in sub.zpx");
    ASSERT_EQ (::mkfifo (folder().getChildFile ("pipe.zpx").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder().getChildFile ("device.zpx"), false));
    ASSERT_TRUE (folder().getChildFile ("Real.zpx").createSymbolicLink (folder().getChildFile ("link.zpx"), false));
    ASSERT_TRUE (folder().createSymbolicLink (folder().getChildFile ("sub/loop"), false)); // a link back up
    ASSERT_TRUE (folder().getChildFile ("folder.zpx").createDirectory());

    // Deeper than the scan goes.
    juce::String deep;
    for (int level = 0; level <= PRESET_SCAN_DEPTH_MAX; ++level)
        deep << "d" << level << "/";
    put (deep + "too deep.zpx");

    const auto menu = PresetMenu::scan (folder());
    EXPECT_EQ (entries (menu), juce::StringArray ({ "2 sub/in sub.zpx", "3 link.zpx", "4 LOUD.ZPX", "5 Real.zpx" }));
}

TEST_F (PresetMenuScan, NamesSortNaturallyIgnoringCase)
{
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
    EXPECT_EQ (presetFolderFromPath (""), defaultFolder);
    EXPECT_EQ (presetFolderFromPath ("Presets"), defaultFolder);
    EXPECT_EQ (presetFolderFromPath ("../Presets"), defaultFolder);
    EXPECT_EQ (presetFolderFromPath (folder().getFullPathName()), folder());
}
