/*
 * Tests for the preferences reader getAttributeFromZanOrvoPreferences and the writer
 * saveZanOrvoPreferences, each run against a preferences file that the fixture writes as raw text
 * or parses back. Each pointer argument selects one value, and nullptr skips it, so every test
 * asks only for the values it checks. Table-driven tests loop over stored texts and compare the
 * values read with the expected ones. Writer tests parse the written file again to check attribute
 * names, their order and their texts, and that a failed write leaves the old file unchanged.
 */
#include "presets/DiskFullSimulation.h"
#include "presets/Preferences.h"
#include "shared/ZanConstants.h"
#include "support/FreshHome.h"

#include <optional>
#include <string>
#include <utility>

namespace
{
// The helpers bypass the code under test. They write the file's bytes directly and parse it with
// juce::XmlDocument, so a test sees exactly what the reader was given and what the writer
// produced.
class Preferences : public FreshHome
{
protected:
    /** Puts raw text where the preferences file lives. */
    void writePreferencesText (const juce::String& text)
    {
        const auto file = getPreferencesFile();
        // The parent folder is created first so that replaceWithText has a place to write in a
        // fresh home. createDirectory also succeeds when the folder already exists, so repeated
        // calls within one test are fine.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    /** A preferences file whose root carries one attribute, or none when `value` is empty. */
    void writeOneAttribute (const char* name, const std::optional<juce::String>& value)
    {
        // When `value` is nullopt the root has no attributes at all, which is how the tables
        // express an absent attribute, as distinct from an empty one.
        juce::XmlElement root{ zanOrvoPreferencesTag };
        if (value.has_value())
            root.setAttribute (name, *value);
        writePreferencesText (root.toString());
    }

    // The names are returned in the order the file holds them, which lets the writer tests check
    // attribute placement as well as presence.
    static juce::StringArray attributeNames (const juce::XmlElement& root)
    {
        juce::StringArray names;
        for (int i = 0; i < root.getNumAttributes(); ++i)
            names.add (root.getAttributeName (i));
        return names;
    }

    // Each call parses the file again. It returns nullptr when the file is not XML, which is why
    // callers assert non-null before looking at attributes.
    static std::unique_ptr<juce::XmlElement> readBack() { return juce::XmlDocument::parse (getPreferencesFile()); }
};

struct HeightCase
{
    // nullopt means the attribute is left out of the file entirely.
    std::optional<juce::String> stored;
    float expected;
};

struct SizeCase
{
    std::optional<juce::String> stored;
    PluginSize expected;
};

struct FlagCase
{
    std::optional<juce::String> stored;
    bool expected;
};
} // namespace

// The expected values mean 223 and 892 are both accepted while 200 and 900 fall back to 421. The
// same fallback applies to an absent attribute and to nan, inf and ±1e300, which are not inside
// the range.
TEST_F (Preferences, HeightIsUsedOnlyWithinItsInclusiveRange)
{
    const HeightCase cases[] = {
        { juce::String ("892"), 892.0f },    { juce::String ("900"), 421.0f }, { juce::String ("223"), 223.0f },
        { juce::String ("200"), 421.0f },    { std::nullopt, 421.0f },         { juce::String ("600.5"), 600.5f },
        { juce::String ("nan"), 421.0f },    { juce::String ("inf"), 421.0f }, { juce::String ("1e300"), 421.0f },
        { juce::String ("-1e300"), 421.0f },
    };

    for (const auto& c : cases)
    {
        writeOneAttribute ("plugin_height", c.stored);
        // Starting at 500, not 421, shows whether the reader actually wrote a value when the
        // attribute is absent or rejected.
        float height = 500.0f; // must be replaced whenever a file exists
        getAttributeFromZanOrvoPreferences (&height, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ (height, c.expected) << c.stored.value_or ("<absent>");
    }
}

// Parsing works like atoi: leading spaces are skipped, so " 3" gives 3, and parsing stops at the
// first non-digit, so "4px" gives 4. "abc" parses to 0, which is in range and therefore kept. "7",
// "-1", an absent attribute and values that overflow an int all fall back to 2.
TEST_F (Preferences, SizeIsReadLikeAtoiAndRangeTested)
{
    const SizeCase cases[] = {
        { juce::String ("6"), 6 },
        { juce::String ("7"), 2 },
        { juce::String ("-1"), 2 },
        { juce::String ("abc"), 0 },
        { std::nullopt, 2 },
        { juce::String ("0"), 0 },
        { juce::String (" 3"), 3 },
        { juce::String ("4px"), 4 },
        { juce::String ("-0"), 0 },
        { juce::String ("99999999999999999999"), 2 },
        { juce::String ("-99999999999999999999"), 2 },
    };

    for (const auto& c : cases)
    {
        writeOneAttribute ("plugin_size", c.stored);
        // The starting value 5 is neither the default nor any expected result, so a skipped write
        // is detected.
        PluginSize size = 5;
        getAttributeFromZanOrvoPreferences (nullptr, &size, nullptr, nullptr, nullptr);
        EXPECT_EQ (size, c.expected) << c.stored.value_or ("<absent>");
    }
}

// Only the first non-space character matters. '1', 't'/'T' and 'y'/'Y' mean true, so "  1" and
// "yes" are true. Anything else is false, including the empty string and an absent attribute.
TEST_F (Preferences, PresetsExistFollowsTheFirstCharacter)
{
    const FlagCase cases[] = {
        { juce::String ("1"), true },   { juce::String ("true"), true },   { juce::String ("T"), true },
        { juce::String ("yes"), true }, { juce::String ("Y"), true },      { juce::String ("  1"), true },
        { juce::String ("0"), false },  { juce::String ("false"), false }, { juce::String ("F"), false },
        { juce::String (""), false },   { juce::String ("no"), false },    { std::nullopt, false },
    };

    for (const auto& c : cases)
    {
        writeOneAttribute ("presets_exist", c.stored);
        // Starting from the opposite of the expected value makes a reader that leaves the flag
        // untouched fail the check.
        bool exist = !c.expected;
        getAttributeFromZanOrvoPreferences (nullptr, nullptr, nullptr, nullptr, &exist);
        EXPECT_EQ (exist, c.expected) << c.stored.value_or ("<absent>");
    }
}

// With no file, height is the one value left as the caller had it (500). Size becomes 2, the
// folder becomes the default folder path, the default preset becomes empty and the flag becomes
// false.
TEST_F (Preferences, MissingFileGivesDefaultsAndKeepsTheCallersHeight)
{
    ASSERT_FALSE (getPreferencesFile().exists());

    float height = 500.0f;
    PluginSize size = 5;
    juce::String folder = "x", defaultPreset = "y";
    bool exist = true;
    getAttributeFromZanOrvoPreferences (&height, &size, &folder, &defaultPreset, &exist);

    EXPECT_EQ (height, 500.0f);
    EXPECT_EQ (size, 2);
    EXPECT_EQ (folder, getDefaultPresetFolderPath());
    EXPECT_EQ (defaultPreset, "");
    EXPECT_FALSE (exist);
}

// Unlike a missing file, a file that exists but does not parse sets height to the default 421 too.
// An empty file counts as unparseable here.
TEST_F (Preferences, FileThatIsNotXmlGivesEveryRequestedDefault)
{
    for (const auto* text : { "this is not xml", "", "{ \"plugin_size\": 5 }" })
    {
        writePreferencesText (text);

        float height = 500.0f;
        PluginSize size = 5;
        juce::String folder = "x", defaultPreset = "y";
        bool exist = true;
        getAttributeFromZanOrvoPreferences (&height, &size, &folder, &defaultPreset, &exist);

        EXPECT_EQ (height, 421.0f) << text;
        EXPECT_EQ (size, 2) << text;
        EXPECT_EQ (folder, getDefaultPresetFolderPath()) << text;
        EXPECT_EQ (defaultPreset, "") << text;
        EXPECT_FALSE (exist) << text;
    }
}

// The reader takes attributes from whatever root it finds, and spaces in paths come back
// unchanged.
TEST_F (Preferences, PathsAreReadAsStoredAndRootNameIsNotTested)
{
    writePreferencesText ("<somethingElse preset_dir_path=\"/tmp/my presets\" default_preset_file=\"/tmp/d.zpx\"/>");

    juce::String folder, defaultPreset;
    getAttributeFromZanOrvoPreferences (nullptr, nullptr, &folder, &defaultPreset, nullptr);

    EXPECT_EQ (folder, "/tmp/my presets");
    EXPECT_EQ (defaultPreset, "/tmp/d.zpx");
}

TEST_F (Preferences, PathsKeepTheirBytesWhileFilesOfOlderVersionsReadAsTheyDid)
{
    // fromUTF8 keeps invalid byte sequences inside the juce::String, so these cases can carry
    // bytes that are not UTF-8.
    const auto fromBytes = [] (const std::string& bytes)
    { return juce::String::fromUTF8 (bytes.data(), (int)bytes.size()); };
    // What a reader of the XML text gets back: each sequence that is no valid UTF-8 as a replacement character.
    const auto asText = [] (const juce::String& bytes) { return juce::String (bytes.toUTF32()); };
    // Values are converted to std::string so that the comparisons check bytes exactly rather than
    // comparing as text.
    const auto read = []
    {
        juce::String folder, defaultPreset;
        getAttributeFromZanOrvoPreferences (nullptr, nullptr, &folder, &defaultPreset, nullptr);
        return std::make_pair (folder.toStdString(), defaultPreset.toStdString());
    };

    const struct
    {
        const char* what;
        std::string folder;
        bool validUtf8;
    } cases[] = {
        { "Latin-1", "/home/Jos\xe9/Pr\xe9sets", false },
        { "a Windows euro sign, percent signs, an overlong pair", "/mnt/old/\x80 50% \xc0\x80 %e9", false },
        { "a sequence cut short at the end", "/mnt/cut \xe0", false },
        { "valid UTF-8", "/home/Jos\xc3\xa9/Caf\xc3\xa9 50%", true },
    };

    // Each case starts with no file. JUCE's deleteFile also returns true when the file is already
    // absent, as in the first case.
    for (const auto& c : cases)
    {
        ASSERT_TRUE (getPreferencesFile().deleteFile()) << c.what;
        const auto folder = fromBytes (c.folder);
        auto defaultPreset = fromBytes (c.folder + "/default.zpx");
        ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, &folder, &defaultPreset, nullptr)) << c.what;

        // The round trip must give back the original bytes, including bytes that are not valid
        // UTF-8.
        EXPECT_EQ (read(), std::make_pair (c.folder, c.folder + "/default.zpx")) << c.what;

        const auto root = readBack();
        ASSERT_NE (root, nullptr) << c.what;
        // The plain attribute holds the replacement-character text, which is what a reader that
        // only knows preset_dir_path gets.
        EXPECT_EQ (root->getStringAttribute ("preset_dir_path"), asText (folder))
            << c.what << ": what older versions read";
        EXPECT_EQ (root->getStringAttribute ("default_preset_file"), asText (defaultPreset)) << c.what;
        // Only for valid UTF-8 does the attribute list stay the plain three; the other cases may
        // add a byte form.
        if (c.validUtf8)
        {
            EXPECT_EQ (attributeNames (*root),
                       juce::StringArray ({ "preset_dir_path", "default_preset_file", "PlugNameAtt" }))
                << c.what << ": written as before";
        }
    }

    // A byte form goes when a path that needs none replaces the path it was written for.
    const auto latin1 = fromBytes ("/home/Jos\xe9/Pr\xe9sets");
    const juce::String plain = "/home/plain";
    // Saving a Latin-1 path writes a byte form. Replacing it with a plain path must remove that
    // form, or a stale byte form could be read back.
    ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, &latin1, nullptr, nullptr));
    ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, &plain, nullptr, nullptr));
    ASSERT_NE (readBack(), nullptr);
    EXPECT_FALSE (readBack()->hasAttribute ("preset_dir_path_bytes"));
    EXPECT_EQ (read().first, "/home/plain");

    // Files of other versions: one written before paths kept their bytes, one in which an older version
    // chose another folder and carried the byte form along unchanged, and a damaged byte form.
    ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, &latin1, nullptr, nullptr));
    // The byte form is taken from the current writer's output and reused below, paired with a
    // different text, to mimic an older version that changed the folder but copied the byte form
    // along.
    const auto current = readBack();
    ASSERT_NE (current, nullptr);
    const auto escaped = current->getStringAttribute ("preset_dir_path_bytes");
    ASSERT_TRUE (escaped.isNotEmpty());

    // The expected values show the reader using the byte form only when it belongs to the text.
    // "/home/other" wins over a stale byte form, and the invalid escapes "%E/" and "%G9" fall back
    // to the text.
    const struct
    {
        const char* what;
        juce::String text, bytes; // no byte form when empty
        std::string expected;
    } olderFiles[] = {
        { "written before", asText (latin1), {}, asText (latin1).toStdString() },
        { "the folder changed by an older version", "/home/other", escaped, "/home/other" },
        { "a damaged byte form", asText (latin1), "/home/Jos%E/Pr%G9sets", asText (latin1).toStdString() },
    };

    for (const auto& c : olderFiles)
    {
        juce::XmlElement root{ zanOrvoPreferencesTag };
        root.setAttribute ("preset_dir_path", c.text);
        if (c.bytes.isNotEmpty())
            root.setAttribute ("preset_dir_path_bytes", c.bytes);
        writePreferencesText (root.toString());
        EXPECT_EQ (read().first, c.expected) << c.what;
    }
}

// A fresh file gets the attributes in a fixed order with PlugNameAtt last. The flag is written as
// "1", and the values read back equal the values saved.
TEST_F (Preferences, NewFileHoldsTheGivenValuesInTableOrder)
{
    const float height = 600.0f;
    const PluginSize size = 4;
    const juce::String folder = "/some/folder/";
    juce::String defaultPreset = "/some/default.zpx";
    bool exist = true;
    ASSERT_TRUE (saveZanOrvoPreferences (&height, &size, &folder, &defaultPreset, &exist));

    const auto root = readBack();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), zanOrvoPreferencesTag);
    EXPECT_EQ (attributeNames (*root), juce::StringArray ({ "plugin_height", "plugin_size", "preset_dir_path",
                                                            "default_preset_file", "presets_exist", "PlugNameAtt" }));
    EXPECT_EQ (root->getStringAttribute ("plugin_size"), "4");
    EXPECT_EQ (root->getStringAttribute ("presets_exist"), "1");
    EXPECT_EQ (root->getStringAttribute ("PlugNameAtt"), "zanOrvoYub");

    float readHeight = 0.0f;
    PluginSize readSize = 0;
    juce::String readFolder, readDefault;
    bool readExist = false;
    getAttributeFromZanOrvoPreferences (&readHeight, &readSize, &readFolder, &readDefault, &readExist);
    EXPECT_EQ (readHeight, height);
    EXPECT_EQ (readSize, size);
    EXPECT_EQ (readFolder, folder);
    EXPECT_EQ (readDefault, defaultPreset);
    EXPECT_TRUE (readExist);
}

// Updating changes only the values passed in. The unknown attribute and the untouched texts, such
// as "700.0", stay as they were and in their places.
TEST_F (Preferences, WriterKeepsOtherAttributesAndTheirPlaces)
{
    writePreferencesText ("<zanOrvoPreferencesTag foreign=\"kept\" plugin_height=\"700.0\" plugin_size=\"5\""
                          " preset_dir_path=\"/old\" default_preset_file=\"/d.zpx\" presets_exist=\"1\""
                          " PlugNameAtt=\"zanOrvoYub\"/>");

    const juce::String folder = "/new/folder";
    ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, &folder, nullptr, nullptr));

    const auto root = readBack();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (attributeNames (*root),
               juce::StringArray ({ "foreign", "plugin_height", "plugin_size", "preset_dir_path", "default_preset_file",
                                    "presets_exist", "PlugNameAtt" }));
    EXPECT_EQ (root->getStringAttribute ("foreign"), "kept");
    EXPECT_EQ (root->getStringAttribute ("plugin_height"), "700.0");
    EXPECT_EQ (root->getStringAttribute ("plugin_size"), "5");
    EXPECT_EQ (root->getStringAttribute ("preset_dir_path"), "/new/folder");
    EXPECT_EQ (root->getStringAttribute ("default_preset_file"), "/d.zpx");
    EXPECT_EQ (root->getStringAttribute ("presets_exist"), "1");
}

// Attributes not yet in the file are appended after the existing ones, in table order, with
// PlugNameAtt still added at the end.
TEST_F (Preferences, MissingAttributesAreAppendedAfterExistingOnes)
{
    writePreferencesText ("<zanOrvoPreferencesTag presets_exist=\"1\"/>");

    const float height = 500.0f;
    const PluginSize size = 3;
    ASSERT_TRUE (saveZanOrvoPreferences (&height, &size, nullptr, nullptr, nullptr));

    const auto root = readBack();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (attributeNames (*root),
               juce::StringArray ({ "presets_exist", "plugin_height", "plugin_size", "PlugNameAtt" }));
}

// A root tag that matches except for case counts as the program's own. It is updated in place and
// keeps its spelling.
TEST_F (Preferences, RootNameDifferingOnlyInCaseIsUpdatedInPlace)
{
    writePreferencesText ("<ZANORVOPREFERENCESTAG plugin_size=\"5\"/>");

    const juce::String folder = "/f";
    ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, &folder, nullptr, nullptr));

    const auto root = readBack();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "ZANORVOPREFERENCESTAG");
    EXPECT_EQ (attributeNames (*root), juce::StringArray ({ "plugin_size", "preset_dir_path", "PlugNameAtt" }));
}

// A file with another root, or one that does not parse, is replaced by a new root holding only the
// values given and PlugNameAtt. Attributes from the other root are dropped even when their names
// match.
TEST_F (Preferences, OtherRootOrBrokenFileIsReplaced)
{
    for (const auto* text : { "<otherProgram plugin_size=\"5\" presets_exist=\"1\"/>", "not xml at all" })
    {
        writePreferencesText (text);

        const juce::String folder = "/f";
        ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, &folder, nullptr, nullptr)) << text;

        const auto root = readBack();
        ASSERT_NE (root, nullptr) << text;
        EXPECT_EQ (root->getTagName(), zanOrvoPreferencesTag) << text;
        EXPECT_EQ (attributeNames (*root), juce::StringArray ({ "preset_dir_path", "PlugNameAtt" })) << text;
    }
}

TEST_F (Preferences, FailedWriteIsReportedAndLeavesTheOldFile)
{
    const juce::String old = "<zanOrvoPreferencesTag plugin_size=\"5\" preset_dir_path=\"/old\"/>";
    writePreferencesText (old);

    const juce::String folder = "/a/folder/path/long/enough/to/need/more/room/than/the/disk/has/left";
    {
        // Within this scope writes cannot complete. Leaving the scope ends the simulation before
        // the checks below.
        DiskFullSimulation diskFull (16);
        ASSERT_TRUE (diskFull.isActive());
        EXPECT_FALSE (saveZanOrvoPreferences (nullptr, nullptr, &folder, nullptr, nullptr));
    }

    EXPECT_EQ (getPreferencesFile().loadFileAsString(), old);
    // The parent folder must hold exactly one file afterwards, so the writer's temporary file is
    // removed after the failure.
    EXPECT_EQ (getPreferencesFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1)
        << "the temporary file must not stay behind";

    // A folder standing where the file belongs cannot be replaced by it.
    ASSERT_TRUE (getPreferencesFile().deleteFile());
    // A folder now stands at the file's path, with a file inside it to show the folder was not
    // replaced or emptied.
    ASSERT_TRUE (getPreferencesFile().getChildFile ("inside").create());
    EXPECT_FALSE (saveZanOrvoPreferences (nullptr, nullptr, &folder, nullptr, nullptr));
    EXPECT_TRUE (getPreferencesFile().getChildFile ("inside").existsAsFile());
}

// Every path builder must join the base folder and the relative part with exactly one "/".
TEST_F (Preferences, FilePathHelperInsertsExactlyOneSeparator)
{
    // HOME is a fresh folder whose path does not end in "/"...
    EXPECT_EQ (createZanOrvoFilePath (juce::File::userHomeDirectory, "a/b.txt"), home.getFullPathName() + "/a/b.txt");
    EXPECT_EQ (getPreferencesFile().getFullPathName(),
               appData().getFullPathName() + "/Application Support/Zandrel/zanOrvo_Yub/zanOrvo_Yub.zsx");
    EXPECT_EQ (getUserDefaultPresetFile().getFullPathName(),
               appData().getFullPathName() + "/Application Support/Zandrel/zanOrvo_Yub/default.zpx");
    EXPECT_EQ (getDefaultPresetFolderPath(), appData().getFullPathName() + "/Audio/Presets/Zandrel/zanOrvo_Yub/");

    // ...while the file system root does.
    ::setenv ("HOME", "/", 1);
    // HOME is restored right after this call so that later paths in the process use the fresh home
    // again. With HOME at "/", a naive join would give "//a/b.txt".
    const auto atRoot = createZanOrvoFilePath (juce::File::userHomeDirectory, "a/b.txt");
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (atRoot, "/a/b.txt");
}
