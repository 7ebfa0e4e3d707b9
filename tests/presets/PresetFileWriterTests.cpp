#include "presets/DiskFullSimulation.h"
#include "presets/SafeFileWriter.h"
#include "presets/UnprivilegedUser.h"
#include "support/FreshHome.h"

#include <climits>

#include <sys/stat.h>

namespace
{
class PresetFileWriter : public FreshHome
{
protected:
    /** A root with enough attributes to wrap and one child, like a small preset. */
    static juce::XmlElement sampleDocument()
    {
        juce::XmlElement root{ "SavedParams" };
        for (const auto* name : { "INP_SLIDER_ID", "AHE_ON_OFF_ID", "AHE_ID", "SIDECHAIN_SET_ID", "AUDITION_ID" })
            root.setAttribute (name, 0);
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", "ATTACK_ID");
        child->setAttribute ("value", 10.0);
        return root;
    }

    static juce::StringArray hiddenAndVisibleFilesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());
        return names;
    }
};
} // namespace

TEST_F (PresetFileWriter, TextFormIsDeclarationEmptyLineAndCrLf)
{
    const auto format = zanTextFormat();
    EXPECT_TRUE (format.addDefaultHeader);
    EXPECT_TRUE (format.customHeader.isEmpty());
    EXPECT_TRUE (format.customEncoding.isEmpty());
    EXPECT_TRUE (format.dtd.isEmpty());
    EXPECT_STREQ (format.newLineChars, "\r\n");
    EXPECT_EQ (format.lineWrapLength, 60);

    const auto target = home.getChildFile ("doc.zpx");
    ASSERT_TRUE (writeXmlFileAtomically (sampleDocument(), target));

    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SavedParams ")) << text;
    EXPECT_TRUE (text.endsWith ("</SavedParams>\r\n")) << text;
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends in CR LF";
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1);
    EXPECT_TRUE (text.contains ("SIDECHAIN_SET_ID=\"0\"\r\n             AUDITION_ID=\"0\">"))
        << "attributes past 60 characters wrap under the first one:\n"
        << text;
    EXPECT_TRUE (text.contains ("\r\n  <PARAM id=\"ATTACK_ID\" value=\"10.0\"/>\r\n"));
}

TEST_F (PresetFileWriter, CreatesMissingFoldersAndReplacesAnOldFile)
{
    const auto target = home.getChildFile ("a/b/c/doc.zpx");
    ASSERT_TRUE (writeXmlFileAtomically (juce::XmlElement ("first"), target));
    ASSERT_TRUE (writeXmlFileAtomically (sampleDocument(), target));

    const auto parsed = juce::XmlDocument::parse (target);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getTagName(), "SavedParams");
    EXPECT_EQ (hiddenAndVisibleFilesIn (target.getParentDirectory()), juce::StringArray ("doc.zpx"));
}

TEST_F (PresetFileWriter, FailuresAreReportedAndTheOldFileSurvives)
{
    const auto folder = home.getChildFile ("presets");
    const auto target = folder.getChildFile ("doc.zpx");
    ASSERT_TRUE (writeXmlFileAtomically (juce::XmlElement ("old"), target));
    const auto oldText = target.loadFileAsString();

    // The disk fills up while the new text is written.
    {
        DiskFullSimulation diskFull (32);
        ASSERT_TRUE (diskFull.isActive());
        EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), target));
    }
    EXPECT_EQ (target.loadFileAsString(), oldText);
    EXPECT_EQ (hiddenAndVisibleFilesIn (folder), juce::StringArray ("doc.zpx")) << "no temporary file stays";

    // A file stands where a folder of the path must be.
    const auto fileAsFolder = home.getChildFile ("notAFolder");
    ASSERT_TRUE (fileAsFolder.replaceWithText ("keep"));
    EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), fileAsFolder.getChildFile ("x/doc.zpx")));
    EXPECT_EQ (fileAsFolder.loadFileAsString(), "keep");

    // The target itself is a folder.
    const auto folderAsTarget = home.getChildFile ("folder.zpx");
    ASSERT_TRUE (folderAsTarget.getChildFile ("inside").create());
    EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), folderAsTarget));
    EXPECT_TRUE (folderAsTarget.getChildFile ("inside").existsAsFile());

    EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), juce::File()));
}

TEST_F (PresetFileWriter, ReadOnlyFolderIsReported)
{
    const auto folder = home.getChildFile ("locked");
    const auto target = folder.getChildFile ("doc.zpx");
    ASSERT_TRUE (writeXmlFileAtomically (juce::XmlElement ("old"), target));
    const auto oldText = target.loadFileAsString();

    ASSERT_TRUE (folder.setReadOnly (true));
    {
        UnprivilegedUser notRoot; // root writes into any folder
        ASSERT_TRUE (notRoot.isActive());
        EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), target));
    }
    ASSERT_TRUE (folder.setReadOnly (false));

    EXPECT_EQ (target.loadFileAsString(), oldText);
    EXPECT_EQ (hiddenAndVisibleFilesIn (folder), juce::StringArray ("doc.zpx"));
}

TEST_F (PresetFileWriter, AFailedRenameNeverCopiesOverTheOldFile)
{
    // A file on another file system cannot be renamed into place; copying it instead would first delete
    // the old file and could leave half of the new one.
    const juce::File otherFileSystem ("/dev/shm");
    struct stat homeInfo
    {
    }, otherInfo{};
    ASSERT_EQ (::stat (home.getFullPathName().toRawUTF8(), &homeInfo), 0);
    ASSERT_EQ (::stat (otherFileSystem.getFullPathName().toRawUTF8(), &otherInfo), 0) << "no /dev/shm";
    ASSERT_NE (homeInfo.st_dev, otherInfo.st_dev) << "the test needs HOME and /dev/shm on different file systems";

    const auto source = otherFileSystem.getNonexistentChildFile ("zan-new", ".zpx", false);
    ASSERT_TRUE (source.replaceWithText ("new"));
    const auto target = home.getChildFile ("doc.zpx");
    ASSERT_TRUE (target.replaceWithText ("old"));

    EXPECT_FALSE (renameFileOver (source, target));
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (source.loadFileAsString(), "new");
    source.deleteFile();
}

TEST_F (PresetFileWriter, AReplacedFileKeepsItsPermissionsAndAnyNameFits)
{
    const struct
    {
        const char* what;
        mode_t mode;
    } cases[] = { { "private", 0600 }, { "group-readable", 0640 }, { "readable by everyone", 0644 } };

    for (const auto& c : cases)
    {
        const auto target = home.getChildFile (juce::String (c.what) + ".zpx");
        ASSERT_TRUE (writeXmlFileAtomically (juce::XmlElement ("old"), target));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), c.mode), 0);

        EXPECT_TRUE (writeXmlFileAtomically (sampleDocument(), target)) << c.what;
        struct stat info
        {
        };
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, c.mode) << c.what;
    }

    // The temporary name does not grow with the target's: a name at the file system's limit still saves.
    const auto longName = home.getChildFile (juce::String::repeatedString ("n", NAME_MAX - 4) + ".zpx");
    EXPECT_TRUE (writeXmlFileAtomically (juce::XmlElement ("old"), longName));
    EXPECT_TRUE (writeXmlFileAtomically (sampleDocument(), longName));
    EXPECT_TRUE (longName.loadFileAsString().contains ("SavedParams"));
}

TEST_F (PresetFileWriter, AFileTheUserMayNotWriteIsLeftAsItIs)
{
    // The user's own folder, which they may write, holding files they may not.
    const auto folder = home.getChildFile ("presets");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);

    const struct
    {
        const char* what;
        mode_t mode;
    } cases[] = { { "made read-only", 0444 }, { "another user's", 0644 } };

    for (const auto& c : cases)
    {
        const auto target = folder.getChildFile (juce::String (c.what) + ".zpx");
        ASSERT_TRUE (target.replaceWithText ("old"));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), c.mode), 0);

        auto problem = FileWriteProblem::none;
        {
            UnprivilegedUser notRoot; // root may write any file
            ASSERT_TRUE (notRoot.isActive());
            EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), target, &problem)) << c.what;
        }
        EXPECT_EQ (problem, FileWriteProblem::readOnly) << c.what;
        EXPECT_EQ (target.loadFileAsString(), "old") << c.what;

        struct stat info
        {
        };
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, c.mode) << c.what;
        EXPECT_EQ (info.st_uid, 0u) << c.what;
    }

    EXPECT_EQ (hiddenAndVisibleFilesIn (folder).size(), 2) << "no temporary file stays";
}

TEST_F (PresetFileWriter, ALinkIsWrittenThroughToItsTargetInTheTargetsFolder)
{
    // A preset kept in a synced folder and linked into the preset folder, directly and through a second link.
    const auto synced = home.getChildFile ("Synced");
    const auto shared = synced.getChildFile ("Shared.zpx");
    ASSERT_TRUE (synced.createDirectory());
    const auto presets = home.getChildFile ("presets");
    const auto direct = presets.getChildFile ("Shared.zpx");
    const auto chained = presets.getChildFile ("Again.zpx");
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (shared.create());
    ASSERT_TRUE (shared.createSymbolicLink (direct, false));
    ASSERT_EQ (::symlink ("Shared.zpx", chained.getFullPathName().toRawUTF8()), 0);

    for (const auto& link : { direct, chained })
    {
        ASSERT_TRUE (shared.replaceWithText ("old"));
        ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 0640), 0);
        EXPECT_TRUE (writeXmlFileAtomically (sampleDocument(), link)) << link.getFileName();
        EXPECT_TRUE (link.isSymbolicLink()) << link.getFileName();
        EXPECT_TRUE (shared.loadFileAsString().contains ("SavedParams")) << link.getFileName();

        struct stat info
        {
        };
        ASSERT_EQ (::stat (shared.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, 0640u);
    }

    EXPECT_EQ (hiddenAndVisibleFilesIn (synced), juce::StringArray ("Shared.zpx")) << "no temporary file stays";

    // A link that leads nowhere: nothing is made where it points, and the link stays.
    const auto gone = home.getChildFile ("Gone/Lost.zpx");
    const auto dangling = presets.getChildFile ("Lost.zpx");
    ASSERT_TRUE (gone.createSymbolicLink (dangling, false));
    auto problem = FileWriteProblem::none;
    EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), dangling, &problem));
    EXPECT_EQ (problem, FileWriteProblem::brokenLink);
    EXPECT_TRUE (dangling.isSymbolicLink());
    EXPECT_FALSE (gone.getParentDirectory().exists());
}
