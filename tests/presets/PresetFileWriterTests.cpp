#include "presets/DiskFullSimulation.h"
#include "presets/SafeFileWriter.h"
#include "support/FreshHome.h"

#include <unistd.h>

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
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root; the disk-full case covers the failure path";

    const auto folder = home.getChildFile ("locked");
    const auto target = folder.getChildFile ("doc.zpx");
    ASSERT_TRUE (writeXmlFileAtomically (juce::XmlElement ("old"), target));
    const auto oldText = target.loadFileAsString();

    ASSERT_TRUE (folder.setReadOnly (true));
    EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), target));
    folder.setReadOnly (false);

    EXPECT_EQ (target.loadFileAsString(), oldText);
}
