#include "engine/ZanOrvoAudioProcessor.h"
#include "presets/Preferences.h"
#include "presets/PresetBrowserRig.h"
#include "presets/PresetMenu.h"
#include "support/ProcessorControl.h"

#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** A studio folder's owner and the group that the users sharing it belong to. */
constexpr uid_t studioOwner = 1000;
constexpr gid_t studioGroup = 2000;

/** A preset in a studio folder that another user owns and the saver's group may write: a Save writes into
    the file itself, so that it keeps its owner. */
class InterruptedSave : public PresetBrowserRig
{
protected:
    void SetUp() override
    {
        PresetBrowserRig::SetUp();
        ASSERT_TRUE (TracedChild::isAvailable()) << "needs to trace a child process on this machine";
        kick = juce::File (getDefaultPresetFolderPath()).getChildFile ("Drums/Kick");
        bigMom = kick.getChildFile ("Big Mom.zpx");
        copy = kick.getChildFile ("Big Mom.zpx.save-backup");
        kickNames = namesInKick();
        makeModel().loadEntry (model->getMenu().findId (bigMom));
        ASSERT_EQ (processor->getPresetFile(), bigMom);

        // Saved before with a threshold whose text is long, now changed to one whose text is short: the new
        // text is the shorter one, as after most edits that round a value.
        setPlain (*processor, THRESHOLD_ID, -17.3f);
        model->save();
        give (kick, 0775);
        give (bigMom, 0664);
        oldText = bytesOf (bigMom);
        setPlain (*processor, THRESHOLD_ID, -30.0f);
    }

    static void give (const juce::File& file, mode_t mode)
    {
        ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), studioOwner, studioGroup), 0);
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), mode), 0);
    }

    static std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        return file.loadFileAsData (data) ? data.toString().toStdString() : std::string();
    }

    static bool parses (const std::string& text)
    {
        return juce::parseXML (juce::String::fromUTF8 (text.data(), (int)text.size())) != nullptr;
    }

    /** The names in the preset's folder, hidden ones included. */
    juce::StringArray namesInKick() const
    {
        juce::StringArray names;
        for (const auto& f : kick.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    /** The preset, its permissions and the folder as they were before the save. */
    void expectOwnerAndFolderKept (const juce::String& when) const
    {
        struct stat info
        {
        };
        ASSERT_EQ (::stat (bigMom.getFullPathName().toRawUTF8(), &info), 0) << when;
        EXPECT_EQ (info.st_uid, studioOwner) << when;
        EXPECT_EQ (info.st_gid, studioGroup) << when;
        EXPECT_EQ (info.st_mode & 07777, 0664u) << when;
        EXPECT_EQ (namesInKick().joinIntoString (", "), kickNames.joinIntoString (", "))
            << when << ": the copy is gone and nothing else is left";
    }

    /** "Save" of the shown preset by a member of the studio's group, in a child process the test controls. */
    TracedChild::Outcome saveAsMember (const std::function<TracedChild::Step (int, long)>& plan,
                                       const std::function<void()>& whileHeld = {})
    {
        return saveInChild (plan, studioGroup, whileHeld);
    }

    /** What opening an editor does, by a member of the studio's group: the preset folder is read. */
    static PresetMenu scanAsMember()
    {
        UnprivilegedUser member (studioGroup);
        return PresetMenu::scan (juce::File (getDefaultPresetFolderPath()));
    }

    juce::File kick, bigMom, copy;
    juce::StringArray kickNames;
    std::string oldText;
};
} // namespace

TEST_F (InterruptedSave, KilledAtAnyStepThePresetIsTheOldOrTheNewTextOnceTheFolderIsReadOrSavedAgain)
{
    // The whole save once, to learn the new text and how many calls that change a file it makes.
    const auto complete = saveAsMember ([] (int, long) { return TracedChild::Step::proceed(); });
    ASSERT_TRUE (complete.finished);
    EXPECT_EQ (complete.report, "");
    const auto newText = bytesOf (bigMom);
    ASSERT_NE (newText, oldText);
    ASSERT_TRUE (parses (newText));
    expectOwnerAndFolderKept ("after a whole save");

    bool sawWindow = false;

    // Killed just before each of those calls, then dealt with by the next reading of the folder (an editor
    // opens) or by the next Save.
    for (int killAt = 1; killAt <= complete.fileCalls; ++killAt)
    {
        for (const bool savedAgain : { false, true })
        {
            const auto when = "killed before call " + juce::String (killAt) + (savedAgain ? ", saved again" : ", read");
            putText (bigMom, oldText);
            copy.deleteFile();

            const auto killed =
                saveAsMember ([killAt] (int call, long)
                              { return call == killAt ? TracedChild::Step::kill() : TracedChild::Step::proceed(); });
            ASSERT_FALSE (killed.finished) << when;

            // Right after the kill: the old text, the new text, or a beginning of the new one that does not
            // parse, beside a copy of the old text named after the preset. Never a mixture that loads.
            const auto left = bytesOf (bigMom);

            if (left != oldText && left != newText)
            {
                sawWindow = true;
                EXPECT_FALSE (parses (left)) << when << ":\n" << left;
                EXPECT_EQ (bytesOf (copy), oldText) << when;
            }

            for (const auto& name : namesInKick())
                EXPECT_TRUE (kickNames.contains (name) || name == copy.getFileName()) << when << ": " << name;

            if (savedAgain)
            {
                UnprivilegedUser member (studioGroup);
                ASSERT_TRUE (member.isActive());
                model->save();
            }
            else
            {
                const auto menu = scanAsMember();
                EXPECT_NE (menu.findId (bigMom), PRESET_NONE_ID) << when;
                EXPECT_EQ (menu.findId (copy), PRESET_NONE_ID) << when << ": the copy is no preset";
            }

            const auto settled = bytesOf (bigMom);
            EXPECT_TRUE (settled == oldText || settled == newText) << when << ":\n" << settled;
            if (savedAgain)
            {
                EXPECT_EQ (settled, newText) << when;
            }
            if (left == newText)
            {
                EXPECT_EQ (settled, newText) << when << ": a whole new text stays";
            }
            expectOwnerAndFolderKept (when);
            EXPECT_TRUE (dialogs.errors.isEmpty()) << when << "\n" << dialogs.errors.joinIntoString ("\n");
        }
    }

    EXPECT_TRUE (sawWindow) << "no kill fell between the start and the end of the preset's rewrite";
}

TEST_F (InterruptedSave, AFolderReadWhileASaveIsUnderWayLeavesTheSaveAlone)
{
    const auto complete = saveAsMember ([] (int, long) { return TracedChild::Step::proceed(); });
    ASSERT_TRUE (complete.finished);
    const auto newText = bytesOf (bigMom);

    for (int holdAt = 1; holdAt <= complete.fileCalls; ++holdAt)
    {
        const auto when = "held before call " + juce::String (holdAt);
        putText (bigMom, oldText);

        // Another user opens an editor while the save waits just before one of its steps.
        const auto held =
            saveAsMember ([holdAt] (int call, long)
                          { return call == holdAt ? TracedChild::Step::hold() : TracedChild::Step::proceed(); },
                          [&]
                          {
                              const auto preset = bytesOf (bigMom);
                              const auto copyText = bytesOf (copy);
                              scanAsMember();
                              EXPECT_EQ (bytesOf (bigMom), preset) << when;
                              EXPECT_EQ (bytesOf (copy), copyText) << when;
                          });

        ASSERT_TRUE (held.finished) << when;
        EXPECT_EQ (held.report, "") << when;
        EXPECT_EQ (bytesOf (bigMom), newText) << when;
        expectOwnerAndFolderKept (when);
    }
}

TEST_F (InterruptedSave, TheNextReadingOfTheFolderPutsBackOrRemovesWhatACrashLeft)
{
    // What a crash of the whole machine can leave, beyond what a killed process leaves: any beginning of the
    // new text, or space the disk had not yet filled. Anything but a whole document of the program's own
    // counts as damaged while a copy of the old text lies beside it.
    const auto complete = saveAsMember ([] (int, long) { return TracedChild::Step::proceed(); });
    ASSERT_TRUE (complete.finished);
    const auto newText = bytesOf (bigMom);
    const auto cutAt = [&newText] (const char* marker, int past)
    { return newText.substr (0, newText.find (marker) + (size_t)past); };
    const std::string foreign = "<?xml version=\"1.0\"?>\n<Other PlugNameAtt=\"another\"/>\n";

    enum class Copy
    {
        whole,
        cutShort,
        none
    };

    const struct
    {
        const char* what;
        std::optional<std::string> preset; // none: the user removed the preset
        Copy copyHolds;
        std::optional<std::string> presetAfter;
        bool copyStays;
    } cases[] = {
        { "emptied", std::string(), Copy::whole, oldText, false },
        { "cut in the root's attributes", cutAt ("AHE_ID", 3), Copy::whole, oldText, false },
        { "cut after a parameter", cutAt ("<PARAM", 0), Copy::whole, oldText, false },
        { "cut inside the closing tag, every value written", cutAt ("</SavedParams", 7), Copy::whole,
          cutAt ("</SavedParams", 7), false },
        { "space the disk had not filled yet", std::string (newText.size(), '\0'), Copy::whole, oldText, false },
        { "the new text whole", newText, Copy::whole, newText, false },
        { "the old text, the copy cut short", oldText, Copy::cutShort, oldText, false },
        { "another program's document", foreign, Copy::whole, oldText, false },
        { "damaged, the copy cut short too", std::string(), Copy::cutShort, std::string(), true },
        { "removed by the user", std::nullopt, Copy::whole, std::nullopt, true },
    };

    for (const auto& c : cases)
    {
        if (c.preset.has_value())
        {
            if (!bigMom.existsAsFile())
            {
                ASSERT_TRUE (bigMom.create());
                give (bigMom, 0664);
            }
            putText (bigMom, *c.preset);
        }
        else
        {
            ASSERT_TRUE (bigMom.deleteFile());
        }

        // The copy is the saver's, as readable as the preset.
        const auto copyText = c.copyHolds == Copy::whole ? oldText : oldText.substr (0, oldText.size() / 2);
        ASSERT_TRUE (copy.replaceWithData (copyText.data(), copyText.size()));
        ASSERT_EQ (::chown (copy.getFullPathName().toRawUTF8(), UnprivilegedUser::nobody, UnprivilegedUser::nogroup),
                   0);
        ASSERT_EQ (::chmod (copy.getFullPathName().toRawUTF8(), 0664), 0);

        const auto menu = scanAsMember();

        EXPECT_EQ (bigMom.existsAsFile(), c.presetAfter.has_value()) << c.what;
        if (c.presetAfter.has_value())
        {
            EXPECT_EQ (bytesOf (bigMom), *c.presetAfter) << c.what;
            EXPECT_NE (menu.findId (bigMom), PRESET_NONE_ID) << c.what;
        }
        EXPECT_EQ (copy.existsAsFile(), c.copyStays) << c.what;
        if (c.copyStays)
        {
            EXPECT_EQ (bytesOf (copy), copyText) << c.what;
        }
        EXPECT_EQ (menu.findId (copy), PRESET_NONE_ID) << c.what;
        copy.deleteFile();
    }

    // A preset put back keeps its owner, and loads as it was before the interrupted save.
    ASSERT_TRUE (bigMom.create());
    give (bigMom, 0664);
    putText (bigMom, cutAt ("AHE_ID", 3));
    ASSERT_TRUE (copy.replaceWithData (oldText.data(), oldText.size()));
    scanAsMember();
    expectOwnerAndFolderKept ("put back");
    model->loadEntry (model->getMenu().findId (bigMom));
    EXPECT_FLOAT_EQ (processor->valueTreeState.getRawParameterValue (THRESHOLD_ID)->load(), -17.3f);
    EXPECT_TRUE (dialogs.errors.isEmpty()) << dialogs.errors.joinIntoString ("\n");
}
