/*
 * Checks that a save, a change of preset folder or a factory restore that cannot write its file
 * ends in a message naming the file and the reason, and leaves no damage behind. Failures come two
 * ways: `saveInChild` takes a plan that is asked at each file-changing call of the save and can
 * make chosen writes fail with any error, even ones no local disk produces, while `SmallDisk`
 * mounts a tiny memory disk over a folder and fills it or makes it read-only. Cases are tables run
 * in a loop, each restoring what it changed.
 */
#include "engine/ZanOrvoAudioProcessor.h"
#include "presets/Preferences.h"
#include "presets/PresetBrowserRig.h"
#include "presets/PresetMenu.h"
#include "presets/SmallDisk.h"
#include "support/ProcessorControl.h"

#include <cerrno>
#include <functional>

#include <sys/stat.h>
#include <sys/syscall.h>

namespace
{
class WriteFailureMessage : public PresetBrowserRig
{
protected:
    /** Big Mom loaded and changed, ready to be saved. */
    juce::File editedBigMom()
    {
        // The preset is opened through the menu's id, as a user would, so the processor tracks it
        // as its preset file; raising the threshold to -30 gives the save new text to write.
        const auto bigMom = juce::File (getDefaultPresetFolderPath()).getChildFile ("Drums/Kick/Big Mom.zpx");
        makeModel().loadEntry (model->getMenu().findId (bigMom));
        EXPECT_EQ (processor->getPresetFile(), bigMom);
        setPlain (*processor, THRESHOLD_ID, -30.0f);
        return bigMom;
    }

    // Only plain and positioned writes count; other calls such as opening, truncating or renaming
    // are left to run.
    static bool isWrite (long number) { return number == SYS_write || number == SYS_pwrite64; }
};
} // namespace

TEST_F (WriteFailureMessage, SaveNamesTheReasonEvenWhereNoDiskHereCanProduceIt)
{
    ASSERT_TRUE (TracedChild::isAvailable());

    // Each error pairs with the sentence the message must contain; a quota or an I/O error cannot
    // be had from a test disk, hence the traced child.
    const struct
    {
        const char* what;
        int error;
        const char* says;
    } cases[] = {
        { "a used-up disk quota", EDQUOT, "Your disk quota is used up." },
        { "a full disk", ENOSPC, "The disk is full." },
        { "a failing disk", EIO, "The system reported: Input/output error." },
    };

    const auto bigMom = editedBigMom();
    const auto before = bigMom.loadFileAsString();
    const auto names = bigMom.getParentDirectory().findChildFiles (juce::File::findFiles, false);

    for (const auto& c : cases)
    {
        // Every write fails with the case's error, so no byte of new text lands, while the opens,
        // truncations and renames around it go ahead.
        const auto outcome = saveInChild (
            [&c] (int, long number)
            { return isWrite (number) ? TracedChild::Step::fail (c.error) : TracedChild::Step::proceed(); });
        ASSERT_TRUE (outcome.finished) << c.what;
        const auto said = juce::String (outcome.report);
        EXPECT_TRUE (said.startsWith ("Preset not saved: " + bigMom.getFullPathName() + "\n\n")) << said;
        EXPECT_TRUE (said.contains (c.says)) << c.what << ":\n" << said;
        // A failed save keeps the old text and leaves no stray file, such as a temporary copy, in
        // the folder.
        EXPECT_EQ (bigMom.loadFileAsString(), before) << c.what;
        EXPECT_EQ (bigMom.getParentDirectory().findChildFiles (juce::File::findFiles, false), names) << c.what;
    }
}

TEST_F (WriteFailureMessage, ASharedPresetThatCannotBeRewrittenWholeIsPutBackOrItsCopyIsNamed)
{
    ASSERT_TRUE (TracedChild::isAvailable());
    // Another owner and a group make the folder and preset writable only through the group (0775,
    // 0664); the same group is given to the save and to the rescan below.
    constexpr uid_t studioOwner = 1000;
    constexpr gid_t studioGroup = 2000;
    const auto bigMom = editedBigMom();
    const auto kick = bigMom.getParentDirectory();
    const auto copy = kick.getChildFile ("Big Mom.zpx.save-backup");
    for (const auto& [file, mode] : { std::pair (kick, 0775), std::pair (bigMom, 0664) })
    {
        ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), studioOwner, studioGroup), 0);
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), (mode_t)mode), 0);
    }
    const auto before = bigMom.loadFileAsString();

    // The disk fills up once the preset has been emptied for its new text: the old text goes back in, or,
    // when even that finds no room, stays in the copy, and the message says where. A preset that an earlier
    // save left damaged beside its copy starts with the putting back of that copy, which may fail as well.
    const struct
    {
        const char* what;
        bool leftDamaged;
        int failingWrites;
        bool copyKept;
    } cases[] = {
        { "room for the old text", false, 1, false },
        { "no room at all", false, 1000, true },
        { "left damaged before, no room to put its copy back, then room for the new text", true, 1, false },
        { "left damaged before, no room at all", true, 1000, true },
    };

    for (const auto& c : cases)
    {
        // Stands in for an earlier interrupted save: the copy holds the old text and the preset is
        // empty.
        if (c.leftDamaged)
        {
            ASSERT_TRUE (copy.replaceWithText (before));
            putText (bigMom, {});
        }

        bool emptied = false;
        int failed = 0;
        const auto outcome = saveInChild (
            [&] (int, long number)
            {
                // `emptied` turns true at the first ftruncate and stays so; from then on the first
                // `failingWrites` writes fail. With 1 only the next write fails and later ones
                // have room; with 1000 every write fails.
                emptied = emptied || number == SYS_ftruncate;
                if (emptied && isWrite (number) && failed < c.failingWrites)
                {
                    ++failed;
                    return TracedChild::Step::fail (ENOSPC);
                }
                return TracedChild::Step::proceed();
            },
            studioGroup);
        ASSERT_TRUE (outcome.finished) << c.what;
        ASSERT_TRUE (emptied) << c.what;

        const auto said = juce::String (outcome.report);
        // Only the third case saves: its one failing write is the putting back of the copy, and
        // the new text then finds room. The first case fails but its old text goes back, so no
        // copy is kept.
        const bool saved = c.leftDamaged && !c.copyKept;
        EXPECT_EQ (said.isEmpty(), saved) << c.what << ":\n" << said;
        if (!saved)
        {
            EXPECT_TRUE (said.startsWith ("Preset not saved: " + bigMom.getFullPathName() + "\n\n")) << said;
            EXPECT_TRUE (said.contains ("The disk is full.")) << c.what << ":\n" << said;
            EXPECT_EQ (said.contains ("\"Big Mom.zpx.save-backup\""), c.copyKept) << c.what << ":\n" << said;
        }
        EXPECT_EQ (copy.existsAsFile(), c.copyKept) << c.what;
        if (c.copyKept)
        {
            EXPECT_EQ (copy.loadFileAsString(), before) << c.what;
        }
        // The preset holds exactly its old text only where it was put back and nothing new was
        // saved, which is the first case.
        EXPECT_EQ (bigMom.loadFileAsString() == before, !c.copyKept && !saved) << c.what;

        // The next reading of the folder puts the old text back, and leaves a saved one.
        const auto settled = saved ? bigMom.loadFileAsString() : before;
        {
            // The rescan runs as a member of the studio group rather than as root, so the
            // permissions set above apply to it; root comes back when the block ends.
            UnprivilegedUser member (studioGroup);
            ASSERT_TRUE (member.isActive());
            PresetMenu::scan (juce::File (getDefaultPresetFolderPath()));
        }
        EXPECT_EQ (bigMom.loadFileAsString(), settled) << c.what;
        // The settled text must be a whole preset, not the emptied file.
        EXPECT_TRUE (settled.contains ("PlugNameAtt")) << c.what;
        EXPECT_FALSE (copy.exists()) << c.what;
        // Resets the preset for the next case, which starts from the old text.
        putText (bigMom, before.toStdString());
    }
}

TEST_F (WriteFailureMessage, PreferencesAndFactoryPresetsThatCannotBeWrittenSayWhy)
{
    const auto preferences = getPreferencesFile();
    const juce::File factoryFolder (getDefaultPresetFolderPath());

    const struct
    {
        const char* what;
        juce::File disk;
        bool readOnly; // else full
        std::function<void()> action;
        juce::String says;
    } cases[] = {
        { "the preferences on a disk that has become read-only: the new preset folder is not remembered",
          preferences.getParentDirectory(), true,
          [this]
          {
              dialogs.willChoose (home);
              model->changeFolder();
          },
          "Preset folder not remembered: " + preferences.getFullPathName() +
              "\n\nThe preferences could not be written. The disk it is on is read-only. The next window will show "
              "the previous folder again." },
        { "the factory presets on a full disk", factoryFolder, false,
          [this]
          {
              dialogs.willAnswer (true);
              model->restoreFactory();
          },
          "Factory presets not restored: " + factoryFolder.getFullPathName() +
              "\n\nSome factory presets or the preferences could not be written. The disk is full." },
    };

    for (const auto& c : cases)
    {
        // Each case mounts its own 64 KiB disk over the folder, hiding what the folder held until
        // the disk goes at the end of the iteration.
        SmallDisk disk (c.disk, 64 * 1024);
        if (!disk.isActive())
            GTEST_SKIP() << "needs to mount a small disk (root)";

        // The disk starts with the preferences the plug-in wrote, then becomes read-only or fills up.
        const auto defaultFolder = factoryFolder.getFullPathName();
        // The preferences are written while the disk still accepts them, so the action below meets
        // the failure on rewriting, not on a missing file.
        ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, &defaultFolder, nullptr, nullptr)) << c.what;
        ASSERT_TRUE (c.readOnly ? disk.makeReadOnly() : disk.fill()) << c.what;

        // Errors from the previous case are cleared so the joined text must equal exactly one
        // message.
        dialogs.errors.clear();
        makeModel();
        c.action();
        EXPECT_EQ (dialogs.errors.joinIntoString ("\n"), c.says) << c.what;
        // The model is dropped before the disk is unmounted at the end of the iteration.
        model.reset();
    }
}
