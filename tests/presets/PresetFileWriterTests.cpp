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
    } cases[] = { { "private", 0600 }, { "group-readable", 0640 }, { "read-only for everyone", 0444 } };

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
