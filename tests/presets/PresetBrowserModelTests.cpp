/*
 * Tests the preset browser model against a live audio processor. Each test builds the model
 * through the rig, drives it with scripted dialogs and a scripted trash, and checks three things:
 * the processor's preset bookkeeping, its parameter values and the text the drop-down shows. The
 * bookkeeping is four processor fields, read and written together as one Bookkeeping value. Menu
 * ids keep one rule throughout: 0 is no preset, 1 is Default, and the factory presets follow in
 * menu order, so Big Mom is id 7 and the last id is 54. Tests call makeModel again after changing
 * the bookkeeping or the preferences, so that a fresh model starts from them.
 */
#include "engine/ZanOrvoAudioProcessor.h"
#include "presets/DiskFullSimulation.h"
#include "presets/Preferences.h"
#include "presets/PresetBrowserRig.h"
#include "presets/PresetDocument.h"
#include "presets/ScriptedTrash.h"
#include "presets/SystemTrash.h"
#include "presets/UnprivilegedUser.h"
#include "shared/XmlParseGuard.h"
#include "support/ProcessorControl.h"

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Snapshot of the processor's preset state, compared as a whole so that one EXPECT_EQ checks all
// four fields after an action.
struct Bookkeeping
{
    // Menu id of the chosen entry: 0 for none, 1 for Default, higher ids for presets in menu
    // order.
    int index;
    // True for a file opened or saved outside the menu's folder; such a file is shown by its name
    // with id 0.
    bool outside;
    // Empty for the built-in Default; after Save as default it holds the user default file.
    juce::File file;
    // False once an edit follows the load; the shown text then gets a leading "*".
    bool allValues;

    bool operator== (const Bookkeeping& o) const
    {
        return index == o.index && outside == o.outside && file == o.file && allValues == o.allValues;
    }
};

// Lets gtest print both values in full, with the path, when an EXPECT_EQ on two Bookkeeping values
// fails.
std::ostream& operator<< (std::ostream& out, const Bookkeeping& b)
{
    return out << "{index " << b.index << ", outside " << b.outside << ", " << b.file.getFullPathName() << ", all "
               << b.allValues << "}";
}

class PresetBrowser : public PresetBrowserRig
{
protected:
    // Builds a fresh model through the rig and hooks its change callback. The returned reference
    // is the rig's model, so tests keep using model afterwards.
    PresetBrowserModel& makeModel()
    {
        // Every change notice counts in changes; notices that rebuilt the menu also count in
        // rebuilds, which tests reset to 0 just before the action they measure.
        PresetBrowserRig::makeModel().onChange = [this] (bool rebuilt)
        {
            ++changes;
            rebuilds += rebuilt ? 1 : 0;
        };
        return *model;
    }

    // Path of a preset under the default preset folder, whether or not the file exists there yet.
    static juce::File factory (const char* relativePath)
    {
        return juce::File (getDefaultPresetFolderPath()).getChildFile (relativePath);
    }

    // Current value of a parameter in its plain units, loaded from the atomic the state keeps; for
    // example -18.0 for Big Mom's threshold.
    float plain (const juce::String& id) const { return processor->valueTreeState.getRawParameterValue (id)->load(); }

    Bookkeeping bookkeeping() const
    {
        return { processor->indexOfChosenPreset.load(), processor->getIsPresetOutOfChooser(),
                 processor->getPresetFile(), processor->isAllPresetValues.load() };
    }

    // Writes the four fields the way a restored host state would. The model is not told; tests
    // either build a new model afterwards or check what an unnotified model does.
    void setBookkeeping (const Bookkeeping& b)
    {
        processor->indexOfChosenPreset.store (b.index);
        processor->setIsPresetOutOfChooser (b.outside);
        processor->setPresetFile (b.file);
        processor->isAllPresetValues.store (b.allValues);
    }

    /** What the editor does on the first edit after a load, then its call to the browser. */
    void edit (float threshold)
    {
        setPlain (*processor, THRESHOLD_ID, threshold);
        // Both flags are set before the browser is told, so it finds them when notified; the
        // browser clears presetModified again.
        processor->presetModified.store (true);
        processor->isAllPresetValues.store (false);
        // Told last; this is the notice that adds the "*" mark.
        model->presetWasModified();
    }

    // Id of the entry with this full path in the current menu. Tests use it to find entries whose
    // id shifts after a rebuild.
    int idOf (const juce::File& file) const { return model->getMenu().findId (file); }

    void loadFile (const juce::File& file)
    {
        const int id = idOf (file);
        // Ids 0 and 1 belong to no preset and to Default, so every file entry is above 1. A
        // failing ASSERT here returns only from this helper, not from the test.
        ASSERT_GT (id, 1) << file.getFullPathName();
        model->loadEntry (id);
    }

    juce::String shownText() const { return model->getShown().text; }

    /** A preset file of the program outside the preset folder, with the given threshold. */
    juce::File ownPresetElsewhere (const juce::String& name, float threshold)
    {
        // The threshold is put back afterwards, so only the written file holds the given value and
        // the processor's state is as before the call.
        const auto saved = plain (THRESHOLD_ID);
        setPlain (*processor, THRESHOLD_ID, threshold);
        // Under home but outside the preset folder, so the menu never lists it.
        const auto file = home.getChildFile ("Elsewhere/" + name + ".zpx");
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        const auto document = createPresetDocument (*processor);
        EXPECT_TRUE (document->writeTo (file));
        setPlain (*processor, THRESHOLD_ID, saved);
        return file;
    }

    // changes counts every notice; rebuilds counts only notices that came with a rebuilt menu.
    int changes = 0, rebuilds = 0;
};
} // namespace

TEST_F (PresetBrowser, InitialEntryFollowsTheBookkeepingPathFirst)
{
    const auto bigMom = factory ("Drums/Kick/Big Mom.zpx");
    const auto elsewhere = home.getChildFile ("Elsewhere/Opened.zpx");
    // Built from raw bytes that include an invalid byte, so the path is not valid UTF-8 and its
    // name cannot be shown as it stands.
    const juce::File notUtf8 (juce::String::fromUTF8 ((home.getFullPathName() + "/old\xff.zpx").toRawUTF8()));

    // Each case pairs a stored state with the id and text the new model must show. For example,
    // index 40 with Big Mom's path is found by the path at id 7 and shown as "*Big Mom" because
    // allValues is false. A path not in the menu shows id 0 and the file's name, whatever the
    // index.
    const struct
    {
        const char* what;
        Bookkeeping stored;
        int shownId;
        const char* text;
    } cases[] = {
        { "a new instance", { 1, false, {}, true }, 1, "Default" },
        { "Default, modified", { 1, false, {}, false }, 1, "*Default" },
        { "nothing shown before", { 0, false, {}, true }, 0, "No preset selected" },
        { "found by path although the index is stale", { 40, false, bigMom, false }, 7, "*Big Mom" },
        { "nothing shown before, a menu preset's path kept", { 0, false, bigMom, true }, 0, "No preset selected" },
        // The index would fall on another entry, shown over this file's values: the file is named instead.
        { "path not in the menu: the file by its name", { 7, false, elsewhere, true }, 0, "Opened" },
        { "path not in the menu, index out of range", { 999, false, elsewhere, false }, 0, "*Opened" },
        { "a file opened from outside", { 5, true, elsewhere, true }, 0, "Opened" },
        { "a file opened from outside, modified", { 5, true, elsewhere, false }, 0, "*Opened" },
        { "a file opened from outside, its name no UTF-8", { 0, true, notUtf8, true }, 0, "old\xef\xbf\xbd" },
    };

    for (const auto& c : cases)
    {
        // Each case starts a new model from its stored state.
        setBookkeeping (c.stored);
        makeModel();
        EXPECT_EQ (model->getShown().id, c.shownId) << c.what;
        EXPECT_EQ (shownText(), juce::String::fromUTF8 (c.text)) << c.what;
        // The index is rewritten to the id actually shown: 40 becomes 7, and 999 becomes 0.
        EXPECT_EQ (processor->indexOfChosenPreset.load(), c.shownId) << c.what;
        // The file field keeps its stored value, which shows that building the model loads
        // nothing.
        EXPECT_EQ (processor->getPresetFile(), c.stored.file) << c.what << ": nothing is loaded";
    }
}

TEST_F (PresetBrowser, LoadingAnEntryAppliesItEvenWhenAlreadyShown)
{
    makeModel();
    const auto bigMom = factory ("Drums/Kick/Big Mom.zpx");
    loadFile (bigMom);
    // Big Mom's values: threshold -18, dry/wet about 74.
    EXPECT_FLOAT_EQ (plain (THRESHOLD_ID), -18.0f);
    EXPECT_NEAR (plain (DRYWET_ID), 74.0f, 0.01f);
    EXPECT_EQ (bookkeeping(), (Bookkeeping{ 7, false, bigMom, true }));
    EXPECT_EQ (shownText(), "Big Mom");

    // Moving the threshold away first proves that choosing id 7 again reloads the file instead of
    // being skipped.
    setPlain (*processor, THRESHOLD_ID, -40.0f);
    model->loadEntry (7);
    EXPECT_FLOAT_EQ (plain (THRESHOLD_ID), -18.0f) << "choosing the shown entry again reloads it";

    model->loadEntry (1);
    // With no user default file, Default gives the built-in state, whose threshold is -6, and
    // clears the file field.
    EXPECT_FLOAT_EQ (plain (THRESHOLD_ID), -6.0f) << "Default without a user default: the built-in state";
    EXPECT_EQ (bookkeeping(), (Bookkeeping{ 1, false, {}, true }));
    EXPECT_TRUE (dialogs.errors.isEmpty()) << dialogs.errors.joinIntoString ("\n");
}

TEST_F (PresetBrowser, SteppingWrapsThroughDefault)
{
    makeModel();
    const int last = model->getMenu().getLastId();
    // 54 ids: Default plus 53 factory presets.
    ASSERT_EQ (last, 54);

    const struct
    {
        int from, direction, to;
    } steps[] = { { 1, +1, 2 }, { 2, -1, 1 },  { 1, -1, 54 },  { 54, +1, 1 },
                  { 0, +1, 1 }, { 0, -1, 54 }, { 999, +1, 1 }, { -4, -1, 54 } };

    // Stepping wraps both ways: back from 1 reaches 54, and forward from 54 reaches 1. An index of
    // none or out of range is stepped as well: 0 or 999 forward gives 1, while 0 or -4 back gives
    // 54.
    for (const auto& s : steps)
    {
        processor->indexOfChosenPreset.store (s.from);
        model->step (s.direction);
        EXPECT_EQ (processor->indexOfChosenPreset.load(), s.to) << s.from << " " << s.direction;
        // A step loads its entry, so the file field matches the menu's file for the id reached.
        EXPECT_EQ (processor->getPresetFile(), model->getMenu().getFile (s.to));
    }

    // From id 6 one step forward reaches id 7, Big Mom, whose threshold of -18 proves the load
    // happened.
    processor->indexOfChosenPreset.store (6);
    model->step (+1);
    EXPECT_FLOAT_EQ (plain (THRESHOLD_ID), -18.0f) << "the step loads Big Mom";
}

TEST_F (PresetBrowser, ALinkThatSortsFirstLeavesEveryPresetToTheArrows)
{
    // A link to /proc at the top of the factory tree: more folders below it than a walk enters in all.
    const auto presetFolder = juce::File (getDefaultPresetFolderPath());
    // A link that sorts ahead of the factory folders and leads into a tree far too large to walk.
    ASSERT_EQ (::symlink ("/proc", presetFolder.getChildFile ("a proc").getFullPathName().toRawUTF8()), 0);
    makeModel();
    // The link adds no entries and hides none of the 53 presets.
    ASSERT_EQ (model->getMenu().getLastId(), 54);

    // Next from Default loads every factory preset in menu order, then Default again.
    juce::StringArray loaded;
    // 54 steps forward from Default: each of the 53 presets in turn, then Default again.
    for (int step = 0; step < 54; ++step)
    {
        model->step (+1);
        const auto file = processor->getPresetFile();
        // Default has an empty file field, so it is logged by name instead.
        loaded.add (file == juce::File() ? "Default" : file.getRelativePathFrom (presetFolder));
    }
    EXPECT_EQ (processor->indexOfChosenPreset.load(), PRESET_DEFAULT_ID);
    EXPECT_EQ (loaded.size(), 54);
    EXPECT_EQ (loaded[0], "Bass/Gentle bass.zpx");
    // The sixth step reaches id 7, which is Big Mom.
    EXPECT_EQ (loaded[5], "Drums/Kick/Big Mom.zpx");
    EXPECT_EQ (loaded[52], "Yub/Walec.zpx");
    EXPECT_EQ (loaded[53], "Default");
    EXPECT_TRUE (dialogs.errors.isEmpty()) << dialogs.errors.joinIntoString ("\n");
}

TEST_F (PresetBrowser, TheMarkShowsOnceAndASaveClearsItForGood)
{
    makeModel();
    loadFile (factory ("Drums/Kick/Big Mom.zpx"));

    // The first edit after a load adds the mark.
    edit (-30.0f);
    EXPECT_EQ (shownText(), "*Big Mom");
    EXPECT_FALSE (processor->presetModified.load()) << "the browser consumes the flag";
    // A second notice without a new edit must not add a second "*".
    model->presetWasModified();
    EXPECT_EQ (shownText(), "*Big Mom") << "one mark only";

    // An Options pick arrives as id -1; the drop-down then shows what the bookkeeping says, mark
    // included.
    model->loadEntry (-1); // an Options pick: the drop-down reverts to what the bookkeeping says
    EXPECT_EQ (model->getShown().id, 7);
    EXPECT_EQ (shownText(), "*Big Mom");

    // Save on a menu entry loaded from its own path writes at once and clears the mark.
    model->save();
    EXPECT_TRUE (dialogs.log.empty()) << "Save asks nothing";
    EXPECT_EQ (shownText(), "Big Mom");
    // This flag makes the next edit mark the preset again.
    EXPECT_TRUE (processor->presetValuesRecalled.load()) << "the next edit marks the preset again";
    model->loadEntry (-1);
    EXPECT_EQ (shownText(), "Big Mom");
    // The rebuilt model shows no mark, so the save also set the all-values field back to true.
    makeModel();
    EXPECT_EQ (shownText(), "Big Mom") << "a reopened editor";

    // An opened file shows its name, and the mark after an edit.
    dialogs.willChoose (ownPresetElsewhere ("Mine", -12.0f));
    // The chooser returns the file queued by willChoose, which is loaded as an outside file.
    model->open();
    EXPECT_EQ (shownText(), "Mine");
    edit (-11.0f);
    EXPECT_EQ (shownText(), "*Mine");
    // Choosing id 0, the no-preset row, leaves the opened file and its mark as they are.
    model->loadEntry (0);
    EXPECT_EQ (shownText(), "*Mine");
}

TEST_F (PresetBrowser, OpenLoadsTheProgramsFilesAndRefusesEveryOtherFile)
{
    makeModel();
    const auto folder = home.getChildFile ("Elsewhere");
    ASSERT_TRUE (folder.createDirectory());
    // Writes a text file into Elsewhere and returns it.
    auto text = [&folder] (const char* name, const juce::String& content)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (content));
        return file;
    };
    const auto own = ownPresetElsewhere ("Own", -33.0f);
    // The valid preset text is the base for the damaged variants below.
    const auto ownText = own.loadFileAsString();
    const auto fifo = folder.getChildFile ("pipe.zpx");
    // A named pipe with a preset extension; opening it must not block on a read.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // foreign swaps the plug-in name in a valid file; hostile puts an out-of-range number in place
    // of the threshold; huge is padded by XML_FILE_BYTES_MAX spaces so that it exceeds that limit;
    // deleted.zpx is never created; the pipe and /dev/zero are not regular files.
    const struct
    {
        juce::File file;
        const char* reason;
    } bad[] = {
        { text ("foreign.zpx", ownText.replace ("zanOrvoYub", "otherPlugin")), "another plug-in" },
        { text ("garbage.zpx", "this is not a preset"), "not a preset" },
        { text ("empty.zpx", ""), "not a preset" },
        { text ("hostile.zpx", ownText.replace ("value=\"-33.0\"", "value=\"4.2e14420318603516\"")), "not a preset" },
        { text ("huge.zpx", ownText + juce::String::repeatedString (" ", (int)XML_FILE_BYTES_MAX)), "too large" },
        { folder.getChildFile ("deleted.zpx"), "no longer exists" },
        { fifo, "not a regular file" },
        { juce::File ("/dev/zero"), "not a regular file" },
    };

    // Big Mom is loaded first, so each refused file must leave its -18 threshold and the
    // bookkeeping untouched.
    model->loadEntry (7);
    const auto before = bookkeeping();

    for (const auto& c : bad)
    {
        dialogs.willChoose (c.file);
        model->open();
        // ASSERT stops the case, because the next line reads the last error.
        ASSERT_FALSE (dialogs.errors.isEmpty()) << c.file.getFullPathName();
        EXPECT_TRUE (dialogs.errors[dialogs.errors.size() - 1].contains (c.reason))
            << dialogs.errors[dialogs.errors.size() - 1];
        EXPECT_EQ (bookkeeping(), before) << c.file.getFullPathName();
        EXPECT_FLOAT_EQ (plain (THRESHOLD_ID), -18.0f) << c.file.getFullPathName();
    }

    dialogs.willChoose (own);
    model->open();
    const auto& request = dialogs.log.back();
    EXPECT_EQ (request.title, "Choose preset");
    EXPECT_EQ (request.text, "*.zpx");
    // The chooser starts in the preset folder and filters by the preset extension.
    EXPECT_EQ (request.start, juce::File (getDefaultPresetFolderPath()));
    EXPECT_FLOAT_EQ (plain (THRESHOLD_ID), -33.0f);
    // An opened file counts as outside, with id 0.
    EXPECT_EQ (bookkeeping(), (Bookkeeping{ 0, true, own, true }));
    EXPECT_EQ (model->getShown().id, 0);

    // Cancelled: nothing happens.
    dialogs.willChoose ({});
    // An empty choice is a cancel, and the state stays as it was.
    model->open();
    EXPECT_EQ (bookkeeping(), (Bookkeeping{ 0, true, own, true }));
}

TEST_F (PresetBrowser, BadMenuEntriesChangeNothingAndOnlyDefaultFallsBack)
{
    makeModel();
    loadFile (factory ("Drums/Kick/Big Mom.zpx"));
    const auto before = bookkeeping();

    // Deleted behind the program's back: reported, and the menu shows the folder as it is now.
    const auto gentleBass = factory ("Bass/Gentle bass.zpx");
    // The id is taken before the deletion, while the menu still lists the file.
    const int gentleId = idOf (gentleBass);
    ASSERT_TRUE (gentleBass.deleteFile());
    rebuilds = 0;
    // Loading the stale id reports the missing file and rebuilds the menu once, leaving 53 ids.
    model->loadEntry (gentleId);
    EXPECT_TRUE (dialogs.errors.joinIntoString ("\n").contains ("no longer exists"));
    EXPECT_EQ (rebuilds, 1);
    EXPECT_EQ (model->getMenu().getLastId(), 53);
    EXPECT_FLOAT_EQ (plain (THRESHOLD_ID), -18.0f);
    // Big Mom is found again by its path. Its id drops from 7 to 6, because Gentle bass, id 2,
    // stood before it.
    EXPECT_EQ (bookkeeping(), (Bookkeeping{ idOf (before.file), false, before.file, true }));

    // Damaged or foreign.
    for (const auto* content : { "<SavedParams PlugNameAtt=\"otherPlugin\"/>", "garbage" })
    {
        const auto walec = factory ("Yub/Walec.zpx");
        ASSERT_TRUE (walec.replaceWithText (content));
        const auto errorsBefore = dialogs.errors.size();
        // Each damaged file adds exactly one error and applies none of its values.
        model->loadEntry (idOf (walec));
        EXPECT_EQ (dialogs.errors.size(), errorsBefore + 1) << content;
        EXPECT_FLOAT_EQ (plain (THRESHOLD_ID), -18.0f) << content;
        EXPECT_EQ (bookkeeping().file, before.file) << content;
    }

    // Default: a damaged user default gives the built-in state and says so; a missing one says nothing.
    ASSERT_TRUE (getUserDefaultPresetFile().replaceWithText ("garbage"));
    dialogs.errors.clear();
    model->loadEntry (1);
    EXPECT_FLOAT_EQ (plain (THRESHOLD_ID), -6.0f);
    EXPECT_EQ (dialogs.errors.size(), 1);
    EXPECT_EQ (bookkeeping(), (Bookkeeping{ 1, false, {}, true }));

    // With no user default file, Default loads silently.
    ASSERT_TRUE (getUserDefaultPresetFile().deleteFile());
    dialogs.errors.clear();
    model->loadEntry (1);
    EXPECT_TRUE (dialogs.errors.isEmpty());
}

TEST_F (PresetBrowser, SaveOverwritesOnlyTheShownEntryLoadedFromItsPath)
{
    makeModel();
    const auto bigMom = factory ("Drums/Kick/Big Mom.zpx");
    loadFile (bigMom);
    edit (-30.0f);
    // Save writes to Big Mom's file. Loading Default and then Big Mom again reads the saved -30
    // back from disk.
    model->save();
    model->loadEntry (1);
    loadFile (bigMom);
    EXPECT_FLOAT_EQ (plain (THRESHOLD_ID), -30.0f) << "the entry's file holds what was saved";

    // A full disk: reported, the file and the mark stay.
    const auto savedText = bigMom.loadFileAsString();
    edit (-35.0f);
    {
        // The simulation ends with this scope, before the checks run.
        DiskFullSimulation diskFull (16);
        ASSERT_TRUE (diskFull.isActive());
        model->save();
    }
    EXPECT_TRUE (dialogs.errors.joinIntoString ("\n").contains ("Preset not saved"));
    // A failed save leaves the previous file whole and keeps the mark.
    EXPECT_EQ (bigMom.loadFileAsString(), savedText);
    EXPECT_EQ (shownText(), "*Big Mom");

    // Default and nothing run "Save as..." instead.
    for (const int shown : { 1, 0 })
    {
        processor->indexOfChosenPreset.store (shown);
        dialogs.log.clear();
        dialogs.willChoose ({});
        model->save();
        EXPECT_EQ (dialogs.titles(), juce::StringArray ("Save as...")) << shown;
    }
}

TEST_F (PresetBrowser, SaveLeavesAPresetTheUserMadeReadOnlyAndSaveAsStaysOpen)
{
    // As an ordinary user, in their own folder, with one preset protected.
    const auto gentleBass = factory ("Bass/Gentle bass.zpx");
    const auto bass = gentleBass.getParentDirectory();
    // The folder is writable by all, so only the file's own 0444 mode stands in the way.
    ASSERT_EQ (::chmod (bass.getFullPathName().toRawUTF8(), 0777), 0);
    ASSERT_EQ (::chmod (gentleBass.getFullPathName().toRawUTF8(), 0444), 0);
    const auto protectedText = gentleBass.loadFileAsString();

    makeModel();
    loadFile (gentleBass);
    edit (-30.0f);
    const auto copy = factory ("Bass/Gentle bass, mine.zpx");
    {
        // The save runs as an ordinary user, so the read-only mode holds.
        UnprivilegedUser user;
        ASSERT_TRUE (user.isActive());
        model->save();

        ASSERT_EQ (dialogs.errors.size(), 1);
        EXPECT_TRUE (dialogs.errors[0].startsWith ("Preset not saved: " + gentleBass.getFullPathName()))
            << dialogs.errors[0];
        EXPECT_TRUE (dialogs.errors[0].contains ("read-only")) << dialogs.errors[0];
        EXPECT_EQ (gentleBass.loadFileAsString(), protectedText);
        EXPECT_EQ (shownText(), "*Gentle bass");

        // Save as, still as that user, to a new file in the same folder succeeds.
        dialogs.willChoose (copy);
        model->saveAs();
    }

    struct stat info
    {
    };
    ASSERT_EQ (::stat (gentleBass.getFullPathName().toRawUTF8(), &info), 0);
    // The protected file keeps its 0444 mode.
    EXPECT_EQ (info.st_mode & 07777, 0444u);
    EXPECT_EQ (shownText(), "Gentle bass, mine");
    model->loadEntry (1);
    // Reloading the copy gives the edited -30 back.
    loadFile (copy);
    EXPECT_FLOAT_EQ (plain (THRESHOLD_ID), -30.0f);
}

TEST_F (PresetBrowser, SaveKeepsTheOwnerOfAPresetInASharedStudioFolder)
{
    // The folder and the preset belong to the studio's owner; the saver is a member of the studio's group.
    constexpr uid_t studioOwner = 1000;
    constexpr gid_t studioGroup = 2000;
    const auto bigMom = factory ("Drums/Kick/Big Mom.zpx");
    const auto kick = bigMom.getParentDirectory();
    // Sets the owner, group and mode. A failing ASSERT ends only this lambda.
    const auto give = [&] (const juce::File& file, mode_t mode)
    {
        ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), studioOwner, studioGroup), 0);
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), mode), 0);
    };
    // The group may write both the folder and the file.
    give (kick, 0775);
    give (bigMom, 0664);

    makeModel();
    loadFile (bigMom);
    edit (-30.0f);
    {
        // The save runs as a member of the group who is not the owner.
        UnprivilegedUser member (studioGroup);
        ASSERT_TRUE (member.isActive());
        model->save();
    }
    EXPECT_TRUE (dialogs.errors.isEmpty()) << dialogs.errors.joinIntoString ("\n");
    EXPECT_EQ (shownText(), "Big Mom");

    struct stat info
    {
    };
    ASSERT_EQ (::stat (bigMom.getFullPathName().toRawUTF8(), &info), 0);
    // The saved file keeps its owner, group and 0664 mode.
    EXPECT_EQ (info.st_uid, studioOwner) << "the owner can still save it";
    EXPECT_EQ (info.st_gid, studioGroup) << "the group can still write it";
    EXPECT_EQ (info.st_mode & 07777, 0664u);
    model->loadEntry (1);
    loadFile (bigMom);
    EXPECT_FLOAT_EQ (plain (THRESHOLD_ID), -30.0f);

    // Where the group may not write the folder, the file is left as it is, and the message says why.
    give (kick, 0755);
    const auto savedText = bigMom.loadFileAsString();
    edit (-35.0f);
    {
        UnprivilegedUser member (studioGroup);
        ASSERT_TRUE (member.isActive());
        model->save();
    }
    ASSERT_EQ (dialogs.errors.size(), 1);
    EXPECT_TRUE (dialogs.errors[0].contains ("folder is read-only")) << dialogs.errors[0];
    EXPECT_EQ (bigMom.loadFileAsString(), savedText);
    EXPECT_EQ (shownText(), "*Big Mom");
}

TEST_F (PresetBrowser, SaveOverALinkedPresetChangesTheFileItLeadsTo)
{
    // A preset kept in a synced folder, linked into the preset folder.
    const auto shared = home.getChildFile ("Synced/Shared.zpx");
    ASSERT_TRUE (shared.getParentDirectory().createDirectory());
    ASSERT_TRUE (factory ("Bass/Growl boy.zpx").copyFileTo (shared));
    const auto link = factory ("Bass/Shared.zpx");
    // Links the synced file into the Bass folder, so the menu lists it as Shared.
    ASSERT_TRUE (shared.createSymbolicLink (link, false));

    makeModel();
    loadFile (link);
    edit (-31.0f);
    model->save();

    EXPECT_TRUE (dialogs.errors.isEmpty()) << dialogs.errors.joinIntoString ("\n");
    // After the save the link is still a link, and the menu name stays "Shared".
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (shownText(), "Shared");
    // The new threshold lands in the file the link leads to.
    const auto saved = parseXmlFileSafely (shared);
    ASSERT_NE (saved, nullptr);
    EXPECT_NE (saved->toString().indexOf ("value=\"-31.0\""), -1);
    // Synced holds only Shared.zpx, so no temporary file was left next to it.
    EXPECT_EQ (shared.getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 1)
        << "no temporary file stays beside it";
}

TEST_F (PresetBrowser, AStateNamingAnyPathNeverOverwritesOrTrashesIt)
{
    const auto victim = ownPresetElsewhere ("victim", -44.0f);
    const auto victimText = victim.loadFileAsString();
    const auto bigMomText = factory ("Drums/Kick/Big Mom.zpx").loadFileAsString();

    // With index 7 and the victim's path, whether the file counts as outside or not, Save never
    // writes. It runs Save as, whose chooser is cancelled.
    for (const bool outside : { false, true })
    {
        // A restored host state: the index of a menu entry, the path of some other file.
        setBookkeeping ({ 7, outside, victim, false });
        makeModel();
        dialogs.log.clear();
        dialogs.willChoose ({});
        model->save();
        EXPECT_EQ (dialogs.titles(), juce::StringArray ("Save as...")) << outside;
    }

    // Delete: a menu entry's index with another path shows that file by its name, and Delete asks first,
    // naming it in full.
    setBookkeeping ({ 7, false, victim, false });
    makeModel();
    EXPECT_EQ (shownText(), "*victim");
    dialogs.log.clear();
    // Answering no leaves the victim in place. The question ends with the file's full path.
    dialogs.willAnswer (false);
    model->deleteCurrent();
    ASSERT_EQ (dialogs.log.size(), 1u);
    EXPECT_TRUE (dialogs.log[0].text.endsWith ("\n\n" + victim.getFullPathName())) << dialogs.log[0].text;
    EXPECT_TRUE (trash.trashed.isEmpty());

    // A file named as opened from outside is deleted only while it is the program's preset.
    ASSERT_TRUE (victim.replaceWithText (victimText.replace ("zanOrvoYub", "otherPlugin")));
    setBookkeeping ({ 0, true, victim, true });
    makeModel();
    dialogs.log.clear();
    model->deleteCurrent();
    EXPECT_TRUE (dialogs.log.empty());
    EXPECT_TRUE (trash.trashed.isEmpty());
    EXPECT_TRUE (victim.existsAsFile());
    // Big Mom, the file behind index 7, is untouched throughout.
    EXPECT_EQ (factory ("Drums/Kick/Big Mom.zpx").loadFileAsString(), bigMomText);
}

TEST_F (PresetBrowser, SaveAsAddsTheExtensionAsksFirstAndSelectsByFullPath)
{
    makeModel();
    loadFile (factory ("Drums/Kick/Big Mom.zpx"));
    edit (-25.0f);

    // "Big Mom" also exists under Drums/Kick: the new file is selected by its own path.
    const auto target = factory ("Guitar/Big Mom.zpx");
    // The chosen name lacks the extension, which Save as adds.
    dialogs.willChoose (factory ("Guitar/Big Mom"));
    rebuilds = 0;
    model->saveAs();
    EXPECT_EQ (dialogs.log.back().title, "Save as...");
    EXPECT_EQ (dialogs.log.back().text, "*.zpx");
    ASSERT_TRUE (target.existsAsFile());
    EXPECT_EQ (rebuilds, 1);
    // The id comes from the new file's path, not the id 7 of Drums/Kick/Big Mom.
    EXPECT_EQ (bookkeeping(), (Bookkeeping{ idOf (target), false, target, true }));
    EXPECT_EQ (shownText(), "Big Mom");
    EXPECT_TRUE (processor->presetValuesRecalled.load());

    // An existing file: asked, and Cancel keeps it.
    const auto before = target.loadFileAsString();
    // A different threshold would change the file if the replace went ahead.
    setPlain (*processor, THRESHOLD_ID, -50.0f);
    dialogs.willChoose (target);
    dialogs.willAnswer (false);
    model->saveAs();
    EXPECT_EQ (dialogs.log.back().title, "Replace preset?");
    EXPECT_EQ (target.loadFileAsString(), before);

    // Outside the preset folder: asked with the folder named, and written only after OK.
    const auto outside = home.getChildFile ("Presets2/Mine.zpx");
    // A folder outside the preset folder, answered no first.
    dialogs.willChoose (outside);
    dialogs.willAnswer (false);
    model->saveAs();
    EXPECT_EQ (dialogs.log.back().title, "Outside of presets folder");
    EXPECT_EQ (dialogs.log.back().text,
               "Are you sure you want to save preset in:\n\n" + outside.getParentDirectory().getFullPathName() +
                   "\n\nIt's outside of presets folder, so you will not see saved preset in preset browser, "
                   "until you don't change preset folder");
    EXPECT_FALSE (outside.exists());

    dialogs.willChoose (outside);
    dialogs.willAnswer (true);
    model->saveAs();
    EXPECT_TRUE (outside.existsAsFile());
    // Written after OK, and tracked as an outside file with id 0.
    EXPECT_EQ (bookkeeping(), (Bookkeeping{ 0, true, outside, true }));
    EXPECT_EQ (shownText(), "Mine");

    // A write that fails changes nothing.
    const auto blocker = home.getChildFile ("blocker");
    // A file where a folder is needed, so writing x.zpx beneath it fails.
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));
    edit (-51.0f);
    dialogs.willChoose (blocker.getChildFile ("x.zpx"));
    dialogs.willAnswer (true);
    model->saveAs();
    EXPECT_TRUE (dialogs.errors.joinIntoString ("\n").contains ("Preset not saved"));
    // The failed write keeps the previous file and the edit's false all-values field.
    EXPECT_EQ (bookkeeping(), (Bookkeeping{ 0, true, outside, false }));
    EXPECT_EQ (shownText(), "*Mine");
}

TEST_F (PresetBrowser, SaveAsDefaultWritesTheFixedFileThatEveryInstanceLoads)
{
    makeModel();
    setPlain (*processor, THRESHOLD_ID, -22.0f);

    // Answering no writes nothing.
    dialogs.willAnswer (false);
    model->saveAsDefault();
    EXPECT_EQ (dialogs.log.back().title, "Save As Default");
    EXPECT_EQ (dialogs.log.back().text, "Are you sure you want to override default preset?");
    EXPECT_FALSE (getUserDefaultPresetFile().exists());

    // Another instance's browser, built before the default existed.
    auto otherProcessor = std::make_unique<ZanOrvoAudioProcessor>();
    ScriptedPresetDialogs otherDialogs;
    // A second processor and model built before the default file exists; they share only the trash
    // with the fixture.
    PresetBrowserModel other (*otherProcessor, otherDialogs, trash);

    dialogs.willAnswer (true);
    model->saveAsDefault();
    EXPECT_TRUE (getUserDefaultPresetFile().existsAsFile());
    // Default now carries the user default file in the file field.
    EXPECT_EQ (bookkeeping(), (Bookkeeping{ 1, false, getUserDefaultPresetFile(), true }));
    juce::String recorded;
    // The fourth output slot receives the recorded default path; the null pointers skip the other
    // slots.
    getAttributeFromZanOrvoPreferences (nullptr, nullptr, nullptr, &recorded, nullptr);
    EXPECT_EQ (recorded, getUserDefaultPresetFile().getFullPathName());

    // The other model picks up the new default at load time, not when it was built.
    other.loadEntry (1);
    EXPECT_FLOAT_EQ (otherProcessor->valueTreeState.getRawParameterValue (THRESHOLD_ID)->load(), -22.0f)
        << "Default is read when it is loaded";

    // The fixed place is taken by a folder: reported, nothing changes.
    ASSERT_TRUE (getUserDefaultPresetFile().deleteFile());
    // A folder now occupies the fixed path, so the save must fail.
    ASSERT_TRUE (getUserDefaultPresetFile().getChildFile ("in the way").create());
    loadFile (factory ("Drums/Kick/Big Mom.zpx"));
    const auto before = bookkeeping();
    dialogs.willAnswer (true);
    model->saveAsDefault();
    EXPECT_TRUE (dialogs.errors.joinIntoString ("\n").contains ("Preset not saved"));
    EXPECT_EQ (bookkeeping(), before);
}

TEST_F (PresetBrowser, DeleteTrashesTheShownPresetAfterConfirmation)
{
    makeModel();
    const auto gentleBass = factory ("Bass/Gentle bass.zpx");
    loadFile (gentleBass);

    // Answering no trashes nothing.
    dialogs.willAnswer (false);
    model->deleteCurrent();
    EXPECT_EQ (dialogs.log.back().title, "Are you sure you want to remove current preset?");
    EXPECT_EQ (dialogs.log.back().text, "Current preset file will be moved to thrash.");
    EXPECT_TRUE (trash.trashed.isEmpty());

    // The trash refuses: reported, nothing changes.
    trash.refuse = true;
    dialogs.willAnswer (true);
    model->deleteCurrent();
    EXPECT_TRUE (dialogs.errors.joinIntoString ("\n").contains ("the trash is full"));
    EXPECT_TRUE (gentleBass.existsAsFile());
    EXPECT_EQ (bookkeeping(), (Bookkeeping{ 2, false, gentleBass, true }));

    trash.refuse = false;
    dialogs.willAnswer (true);
    // The file goes to the trash, the menu shrinks to 53 ids and Default with the built-in state
    // is shown.
    model->deleteCurrent();
    EXPECT_EQ (trash.trashed[trash.trashed.size() - 1], gentleBass.getFullPathName());
    EXPECT_FALSE (gentleBass.exists());
    EXPECT_EQ (model->getMenu().getLastId(), 53);
    EXPECT_EQ (bookkeeping(), (Bookkeeping{ 1, false, {}, true }));

    // Default from the built-in state: nothing to delete, nothing asked.
    dialogs.log.clear();
    // Built-in Default has no file, so nothing is asked.
    model->deleteCurrent();
    EXPECT_TRUE (dialogs.log.empty());

    // What is shown changes while the box is open: nothing is deleted.
    const auto walec = factory ("Yub/Walec.zpx");
    loadFile (walec);
    // The confirmation stays waiting while another entry is loaded. A yes given afterwards must
    // not delete the file that was shown when the box opened.
    model->deleteCurrent();
    ASSERT_EQ (dialogs.waiting.size(), 1u);
    model->loadEntry (2);
    dialogs.waiting.front().answerBox (true);
    EXPECT_TRUE (walec.existsAsFile());
}

TEST_F (PresetBrowser, DeleteNamesInFullAFileThatTheMenuDoesNotShowInItsFolder)
{
    const juce::String confirmation{ "Current preset file will be moved to thrash." };
    // The confirmation followed by the file's full path.
    auto inFull = [&confirmation] (const juce::File& file) { return confirmation + "\n\n" + file.getFullPathName(); };

    const struct
    {
        const char* what;
        // Each case also says whether the confirmation must name the file in full.
        std::function<juce::File()> show; // what the user did; returns the file that Delete offers
        bool named;
    } cases[] = {
        { "a preset of the menu",
          [&]
          {
              loadFile (factory ("Bass/Gentle bass.zpx"));
              return factory ("Bass/Gentle bass.zpx");
          },
          false },
        { "a file opened from elsewhere",
          [&]
          {
              const auto file = ownPresetElsewhere ("Opened", -20.0f);
              dialogs.willChoose (file);
              model->open();
              return file;
          },
          true },
        { "a file elsewhere that a restored host state names",
          [&]
          {
              const auto file = ownPresetElsewhere ("Restored", -21.0f);
              setBookkeeping ({ 0, true, file, true });
              makeModel();
              return file;
          },
          true },
        { "Default from the user's default preset",
          [&]
          {
              dialogs.willAnswer (true);
              model->saveAsDefault();
              return getUserDefaultPresetFile();
          },
          true },
    };

    const auto defaultFolder = getDefaultPresetFolderPath();

    for (const auto& c : cases)
    {
        // Each case resets the preferences to the default folder and starts a fresh model.
        ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, &defaultFolder, nullptr, nullptr));
        makeModel();
        const auto file = c.show();
        ASSERT_TRUE (file.existsAsFile()) << c.what;
        dialogs.log.clear();
        dialogs.willAnswer (true);
        model->deleteCurrent();

        ASSERT_EQ (dialogs.log.size(), 1u) << c.what;
        EXPECT_EQ (dialogs.log[0].title, "Are you sure you want to remove current preset?") << c.what;
        // A menu preset gets the short confirmation; files the menu does not show get their full
        // path.
        EXPECT_EQ (dialogs.log[0].text, c.named ? inFull (file) : confirmation) << c.what;
        ASSERT_FALSE (trash.trashed.isEmpty()) << c.what;
        EXPECT_EQ (trash.trashed[trash.trashed.size() - 1], file.getFullPathName()) << c.what;
        EXPECT_FALSE (file.exists()) << c.what;
        EXPECT_TRUE (dialogs.errors.isEmpty()) << c.what << "\n" << dialogs.errors.joinIntoString ("\n");
    }
}

TEST_F (PresetBrowser, DeleteSaysWhyWhenThereIsNothingToDelete)
{
    const auto mine = home.getChildFile ("Mine");
    ASSERT_TRUE (mine.createDirectory());

    // What the bookkeeping names while the drop-down shows "No preset selected" is never offered.
    const struct
    {
        const char* what;
        std::function<void()> show;
        const char* reason;
        juce::File kept;
    } cases[] = {
        { "the built-in Default", [this] { model->loadEntry (1); }, "built-in", {} },
        { "nothing, after the preset folder changed while the built-in Default was shown",
          [this]
          {
              model->loadEntry (1);
              dialogs.willChoose (home);
              model->changeFolder();
          },
          "No preset is selected",
          {} },
        { "nothing, after the preset folder changed while a preset was shown",
          [this, mine]
          {
              loadFile (factory ("Drums/Kick/Big Mom.zpx"));
              dialogs.willChoose (mine);
              model->changeFolder();
          },
          "No preset is selected", factory ("Drums/Kick/Big Mom.zpx") },
        { "the same, when the new folder holds it",
          [this]
          {
              loadFile (factory ("Yub/Walec.zpx"));
              dialogs.willChoose (factory ("Yub"));
              model->changeFolder();
          },
          "No preset is selected", factory ("Yub/Walec.zpx") },
        { "nothing, with an old session's preset elsewhere in a restored state",
          [this]
          {
              setBookkeeping ({ 0, false, home.getChildFile ("Elsewhere/Old.zpx"), true });
              ownPresetElsewhere ("Old", -20.0f);
              makeModel();
          },
          "No preset is selected", home.getChildFile ("Elsewhere/Old.zpx") },
        { "an opened file deleted since",
          [this]
          {
              const auto file = ownPresetElsewhere ("Gone", -20.0f);
              dialogs.willChoose (file);
              model->open();
              ASSERT_TRUE (file.deleteFile());
          },
          "no longer exists",
          {} },
        { "a menu entry that a state restored on another thread pairs with another file, before the strip hears of it",
          [this] {
              setBookkeeping ({ 7, false, ownPresetElsewhere ("Other", -20.0f), false });
          },
          "not loaded from",
          {} },
    };

    const auto defaultFolder = getDefaultPresetFolderPath();

    for (const auto& c : cases)
    {
        // Each case resets the preferences to the default folder and starts a fresh model.
        ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, &defaultFolder, nullptr, nullptr));
        makeModel();
        c.show();
        dialogs.log.clear();
        dialogs.errors.clear();
        model->deleteCurrent();

        EXPECT_TRUE (dialogs.log.empty()) << c.what << ": nothing to confirm";
        EXPECT_TRUE (trash.trashed.isEmpty()) << c.what;
        ASSERT_EQ (dialogs.errors.size(), 1) << c.what;
        EXPECT_TRUE (dialogs.errors[0].startsWith ("Preset not deleted: ")) << dialogs.errors[0];
        EXPECT_TRUE (dialogs.errors[0].contains (c.reason)) << c.what << "\n" << dialogs.errors[0];
        if (c.kept != juce::File())
        {
            EXPECT_TRUE (c.kept.existsAsFile()) << c.what;
            // The kept file's path must not appear in the error.
            EXPECT_FALSE (dialogs.errors[0].contains (c.kept.getFullPathName())) << c.what << ": not named";
        }
    }
}

TEST_F (PresetBrowser, ChangeFolderShowsItsPresetsAndLoadsNothing)
{
    makeModel();
    loadFile (factory ("Drums/Kick/Big Mom.zpx"));
    const auto mine = home.getChildFile ("Mine");
    ASSERT_TRUE (mine.createDirectory());
    ASSERT_TRUE (factory ("Bass/Growl boy.zpx").copyFileTo (mine.getChildFile ("Growl.zpx")));

    // A cancelled folder choice keeps the 54-id menu.
    dialogs.willChoose ({});
    model->changeFolder();
    EXPECT_EQ (dialogs.log.back().title, "Choose preset folder");
    EXPECT_EQ (model->getMenu().getLastId(), 54);

    // Choosing a file instead of a folder is refused.
    dialogs.willChoose (mine.getChildFile ("Growl.zpx"));
    model->changeFolder();
    EXPECT_TRUE (dialogs.errors.joinIntoString ("\n").contains ("not a folder"));

    dialogs.willChoose (mine);
    model->changeFolder();
    EXPECT_EQ (model->getMenu().getFolder(), mine);
    // 2 ids: Default and the copied Growl.
    EXPECT_EQ (model->getMenu().getLastId(), 2);
    EXPECT_EQ (shownText(), "No preset selected");
    // Changing the folder loads nothing, so Big Mom's -18 threshold stays.
    EXPECT_FLOAT_EQ (plain (THRESHOLD_ID), -18.0f);
    model->loadEntry (-1);
    EXPECT_EQ (shownText(), "No preset selected") << "an Options pick does not bring the old entry back";

    makeModel();
    EXPECT_EQ (model->getMenu().getFolder(), mine) << "the preferences remember the folder";
    EXPECT_EQ (shownText(), "No preset selected");

    // A relative folder in the preferences is not read against the host's working folder.
    juce::String relative ("Mine");
    // A relative folder in the preferences is ignored, and the default folder is used.
    ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, &relative, nullptr, nullptr));
    makeModel();
    EXPECT_EQ (model->getMenu().getFolder(), juce::File (getDefaultPresetFolderPath()));
}

TEST_F (PresetBrowser, RestoreRewritesTheFactoryPresetsAndLoadsTheBuiltInDefault)
{
    makeModel();
    const auto walec = factory ("Yub/Walec.zpx");
    const auto original = walec.loadFileAsString();
    // Prepares a changed preset, a deleted one, a user's own file, a user default and a changed
    // folder.
    ASSERT_TRUE (walec.replaceWithText ("changed"));
    ASSERT_TRUE (factory ("Bass/Sit down.zpx").deleteFile());
    const auto own = factory ("Bass/My own.zpx");
    ASSERT_TRUE (factory ("Bass/Growl boy.zpx").copyFileTo (own));
    ASSERT_TRUE (getUserDefaultPresetFile().replaceWithText (original));
    dialogs.willChoose (home);
    model->changeFolder();

    // Answering no restores nothing.
    dialogs.willAnswer (false);
    model->restoreFactory();
    EXPECT_EQ (dialogs.log.back().title, "Are you sure you want to restore the factory presets?");
    EXPECT_EQ (dialogs.log.back().text,
               "If you have overwritten any factory presets or the default preset, your changes will be lost.");
    EXPECT_EQ (walec.loadFileAsString(), "changed");

    setPlain (*processor, THRESHOLD_ID, -40.0f);
    dialogs.willAnswer (true);
    model->restoreFactory();
    // Factory files are rewritten or recreated, while the user's own file stays.
    EXPECT_EQ (walec.loadFileAsString(), original);
    EXPECT_TRUE (factory ("Bass/Sit down.zpx").existsAsFile());
    EXPECT_TRUE (own.existsAsFile()) << "the user's own presets in the tree are kept";
    // The user default is removed, the folder goes back to the default and the built-in Default
    // (-6) is loaded.
    EXPECT_FALSE (getUserDefaultPresetFile().exists());
    EXPECT_EQ (model->getMenu().getFolder(), juce::File (getDefaultPresetFolderPath()));
    EXPECT_EQ (bookkeeping(), (Bookkeeping{ 1, false, {}, true }));
    EXPECT_FLOAT_EQ (plain (THRESHOLD_ID), -6.0f);
}

TEST_F (PresetBrowser, OneDialogAtATimeAndNoneOutlivesTheBrowser)
{
    makeModel();
    // The Options menu's items, in order.
    auto options = model->createOptionsMenu();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (options); it.next();)
        texts.add (it.getItem().text);
    EXPECT_EQ (texts, juce::StringArray ({ "Open", "Save", "Save as...", "Save as default", "Delete",
                                           "Change preset folder", "Restore factory presets" }));

    model->saveAs();
    // While the Save as chooser is open, the other dialogs below open nothing, so the log keeps
    // one entry.
    EXPECT_TRUE (model->isDialogOpen());
    model->open();
    model->saveAsDefault();
    model->restoreFactory();
    EXPECT_EQ (dialogs.log.size(), 1u) << dialogs.titles().joinIntoString (", ");

    // The editor closes with the chooser still open; its answer and a menu item's action come later.
    model.reset();
    const auto late = factory ("Late.zpx");
    // The late answer and every menu action must neither write Late.zpx nor open another dialog.
    dialogs.waiting.front().answerChooser (late);
    for (juce::PopupMenu::MenuItemIterator it (options); it.next();)
        it.getItem().action();
    EXPECT_FALSE (late.exists());
    EXPECT_EQ (dialogs.log.size(), 1u);
}

TEST_F (PresetBrowser, SystemTrashOnLinuxWritesTheTrashInformation)
{
    const auto dataHome = home.getChildFile ("data");
    ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    const auto file = home.getChildFile ("Presets/Doomed.zpx");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<SavedParams/>"));

    SystemTrash systemTrash;
    juce::String error;
    const bool trashed = systemTrash.moveToTrash (file, error);
    ::unsetenv ("XDG_DATA_HOME");

    ASSERT_TRUE (trashed) << error;
    EXPECT_FALSE (file.exists());
    // The freedesktop trash layout: the file moves to Trash/files, and a .trashinfo beside it in
    // Trash/info records the original path.
    EXPECT_EQ (dataHome.getChildFile ("Trash/files/Doomed.zpx").loadFileAsString(), "<SavedParams/>");
    const auto info = dataHome.getChildFile ("Trash/info/Doomed.zpx.trashinfo").loadFileAsString();
    EXPECT_TRUE (info.contains ("[Trash Info]")) << info;
    EXPECT_TRUE (info.contains ("Path=" + file.getFullPathName())) << info;

    // Trashing a file that no longer exists fails and fills in an error.
    EXPECT_FALSE (systemTrash.moveToTrash (file, error)) << "a file that is not there";
    EXPECT_FALSE (error.isEmpty());
}
