/*
 * Tests the embedded factory preset table and the restore routine that writes it as `.zpx` files,
 * each test running on the FreshHome fixture, whose `home` folder the tests also write into. The
 * tables at the top give the expected root attribute order, the PARAM child order, the range each
 * value must fall in, and hand-tabled values for eight presets, which are compared to three
 * significant digits. Each restore test calls restoreFactoryPresets on the default preset folder,
 * then reads back the files on disk, the preferences through getAttributeFromZanOrvoPreferences,
 * and any user files placed beforehand. The helper functions turn XML into string arrays, so one
 * EXPECT_EQ checks names, count and order together.
 */
#include "presets/FactoryPresets.h"
#include "presets/Preferences.h"
#include "shared/ZanConstants.h"
#include "support/FreshHome.h"

#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace
{
// Root attributes of every written factory file, in the order they must appear. The built-in
// default state checked further down has the same list except catchThresh.
const juce::StringArray factoryRootAttributes{ "INP_SLIDER_ID", "AHE_ON_OFF_ID", "AHE_ID",     "SIDECHAIN_SET_ID",
                                               "AUDITION_ID",   "zoomID",        "fZoomID",    "inpMonitorForSC",
                                               "zoomOffset",    "catchThresh",   "PlugNameAtt" };

// The PARAM children in their required order. FEEDBACK_ID and MASTER_ID come last, and they are
// the only two that the shape test allows to have no "value" attribute.
const juce::StringArray factoryParameterOrder{ "ATTACK_ID",      "AUTO_REL_ID", "DIODE_ID", "DRYWET_ID",
                                               "FILTER_FREQ_ID", "HOLD_ID",     "INPUT_ID", "KNEE_ID",
                                               "ON_OFF_ID",      "OUTPUT_ID",   "RATIO_ID", "RELEASE_ID",
                                               "THRESHOLD_ID",   "FEEDBACK_ID", "MASTER_ID" };

// A closed interval: the shape test accepts a value v when low <= v <= high, so both ends are
// valid.
struct Range
{
    double low, high;
};

// The parameter ranges every factory value must respect.
const std::map<juce::String, Range> parameterRanges{
    { "ATTACK_ID", { 0, 250 } },         { "DIODE_ID", { -1, -0.4 } },   { "DRYWET_ID", { 0, 100 } },
    { "FILTER_FREQ_ID", { 15, 20000 } }, { "HOLD_ID", { 0, 50 } },       { "INPUT_ID", { -24, 24 } },
    { "KNEE_ID", { 0, 1.92 } },          { "OUTPUT_ID", { -24, 24 } },   { "RATIO_ID", { 0, 9.9 } },
    { "RELEASE_ID", { 0, 2500 } },       { "THRESHOLD_ID", { -60, 0 } }, { "FEEDBACK_ID", { 0, 1 } },
    { "MASTER_ID", { -24, 24 } },
};

// NaN is used because it compares unequal to every number. The table test detects it with
// std::isnan and then expects the attribute to be absent. Passed as the default to
// getDoubleAttribute, it makes EXPECT_NEAR fail for a missing attribute instead of matching a real
// number.
constexpr double none = std::numeric_limits<double>::quiet_NaN(); // a PARAM child without "value"

// One row per tabled preset: the path relative to the preset folder, then eighteen numbers in the
// field order below. Row initialisers must follow this order exactly.
struct TabledPreset
{
    const char* path;
    // The thirteen PARAM values, paired with their ids in TabledPresetsCarryTheirValues. `none`
    // means the child must have no value.
    double threshold, ratio, knee, attack, release, hold, diode, filter, feedback, dryWet, input, output, master;
    // The five root attributes AHE_ON_OFF_ID, AHE_ID, INP_SLIDER_ID, inpMonitorForSC and fZoomID.
    // The switches are tabled as 0 or 1.
    double lookAheadOn, lookAheadMs, inputToDetector, meterShowsSideChain, zoom;
};

// Example: Big Mom's threshold of -18 gets the tolerance 0.05, so any file value from -18.05 to
// -17.95 passes.
const TabledPreset tabledPresets[] = {
    { "Drums/Kick/Big Mom.zpx", -18, 6.02, 0.778, 1.57, 23, 19.7, -0.65, 15, none, 74, 0, 5.4, none, 0, 0, 0, 0, -24 },
    { "Drums/Kick/Resonate.zpx", -30.8, 3.4, 0.119, 0.589, 15.9, 0, -0.65, 16, none, 73.4, 0, 1.99, 2.41, 1, 1, 0, 0,
      -24 },
    { "Drums/Do it harder.zpx", -29.2, 4.34, 0, 0, 69.9, 0, -0.45, 15, 1, 49, 0, 0, 3.6, 1, 2.86, 0, 0, -40.4 },
    { "Drums/Squeeze it.zpx", -19.8, 4.39, 0.946, 2.3, 229, 0, -0.45, 67.8, 0, 100, 5.8, 0, 3.96, 0, 2.86, 1, 0,
      -18.4 },
    { "Guitar/Acoustic/Gentle picking.zpx", -15.7, 7.44, 0.347, 0, 89.2, 0, -0.46, 147, 1, 61.4, 0, 0, 0, 1, 1.64, 0, 1,
      -23.2 },
    { "MixBus/Well fitted.zpx", -5.74, 4.21, 1.16, 0.741, 38, 0, -0.45, 15, 1, 52.8, 0, 1.42, 0, 0, 0, 0, 0, -6 },
    { "Yub/Ambientor.zpx", -29.5, 7.26, 0.979, 0, 37.9, 26.3, -0.4, 311, none, 83.9, 0, 7.94, none, 0, 20, 0, 0, -24 },
    { "Yub/Cyfrowo.zpx", -21.7, 3.98, 0, 11.1, 88.8, 0, -1, 92.1, none, 100, 0, 2.73, 0, 0, 0, 0, 0, -24 },
};

/** Half a unit in the third significant digit: the precision the values are tabled to. */
double threeDigitTolerance (double expected)
{
    // log10 of zero is minus infinity, so zero gets a fixed tiny tolerance instead. A tabled 0
    // must therefore be written as practically exact zero.
    if (expected == 0.0)
        return 1e-6;
    // Works on the magnitude, so negative values behave like positive ones. Example: 6.02 gives
    // floor(0.78) = 0, then 0.5 * 10^-2 = 0.005. 229 gives floor(2.36) = 2, then 0.5 * 10^0 = 0.5.
    return 0.5 * std::pow (10.0, std::floor (std::log10 (std::abs (expected))) - 2.0);
}

// Keeps document order, so comparing the result with a StringArray checks names, count and order
// all at once.
juce::StringArray attributeNames (const juce::XmlElement& root)
{
    juce::StringArray names;
    for (int i = 0; i < root.getNumAttributes(); ++i)
        names.add (root.getAttributeName (i));
    return names;
}

// Builds "tag:id" for each child, so a wrong tag and a wrong id both show up. A child without an
// id yields "tag:" with nothing after it.
juce::StringArray childIds (const juce::XmlElement& root)
{
    juce::StringArray ids;
    for (auto* child : root.getChildIterator())
        ids.add (child->getTagName() + ":" + child->getStringAttribute ("id"));
    return ids;
}

// Turns the bare parameter order into the "PARAM:id" form that childIds produces, for a direct
// comparison.
juce::StringArray prefixed (const juce::StringArray& ids)
{
    juce::StringArray result;
    for (const auto& id : ids)
        result.add ("PARAM:" + id);
    return result;
}

class FactoryPresets : public FreshHome
{
protected:
    // Resolved again on each call from getDefaultPresetFolderPath rather than stored.
    juce::File folder() const { return juce::File (getDefaultPresetFolderPath()); }

    static juce::Array<juce::File> presetFilesIn (const juce::File& root)
    {
        // Recursive and limited to `.zpx`, so a user's notes.txt or a folder never counts toward
        // the totals checked below.
        return root.findChildFiles (juce::File::findFiles, true, "*.zpx");
    }
};
} // namespace

TEST_F (FactoryPresets, TableNamesFiftyThreeEmbeddedTextsInWritingOrder)
{
    const auto& presets = getFactoryPresets();
    // Index 10 is pinned because later tests use it as Big Mom without searching for it.
    ASSERT_EQ (presets.size(), 53u);
    EXPECT_STREQ (presets.front().name, "Gentle bass");
    EXPECT_STREQ (presets[10].name, "Big Mom");
    EXPECT_STREQ (presets[10].subFolder, "Kick");
    EXPECT_STREQ (presets.back().name, "Walec");

    std::set<std::string> names;
    std::map<std::string, int> perCategory;

    for (const auto& p : presets)
    {
        ASSERT_NE (p.text, nullptr) << p.name << " is missing from the embedded resources";
        EXPECT_GT (p.textSize, 0) << p.name;
        // Reads one past textSize: the embedded text must end in a NUL there, because
        // createPresetFile is given `bigMom.text` as a plain C string.
        EXPECT_EQ (p.text[p.textSize], '\0') << p.name;
        names.insert (p.name);
        ++perCategory[p.category];

        // The category texts come with CR LF, the "Yub" ones with LF only.
        const juce::String text (juce::CharPointer_UTF8 (p.text), (size_t)p.textSize);
        const bool isYub = juce::String (p.category) == "Yub";
        // A category text without any CR LF, or a Yub text containing one, fails this check.
        EXPECT_EQ (text.contains ("\r\n"), !isYub) << p.name;
        // Guards the Yub case: having no CR LF must not mean having no line breaks at all.
        EXPECT_TRUE (text.contains ("\n")) << p.name;
    }

    // A set of 53 means all names are distinct. The category counts below, 5+13+7+2+5+21, also add
    // up to 53.
    EXPECT_EQ (names.size(), 53u);
    const std::map<std::string, int> expectedPerCategory{ { "Bass", 5 },   { "Drums", 13 }, { "Guitar", 7 },
                                                          { "MixBus", 2 }, { "Vocal", 5 },  { "Yub", 21 } };
    EXPECT_EQ (perCategory, expectedPerCategory);
}

TEST_F (FactoryPresets, DefaultStateTextIsTheBuiltInState)
{
    // The built-in state has LF line ends, ten root attributes and no FEEDBACK_ID or MASTER_ID
    // child.
    const auto text = getDefaultStateText();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<SavedParams"));
    EXPECT_FALSE (text.contains ("\r"));

    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "SavedParams");
    EXPECT_EQ (attributeNames (*root),
               juce::StringArray ({ "INP_SLIDER_ID", "AHE_ON_OFF_ID", "AHE_ID", "SIDECHAIN_SET_ID", "AUDITION_ID",
                                    "zoomID", "fZoomID", "inpMonitorForSC", "zoomOffset", "PlugNameAtt" }));
    EXPECT_EQ (root->getStringAttribute ("fZoomID"), "-24.0");
    EXPECT_EQ (root->getStringAttribute ("PlugNameAtt"), "zanOrvoYub");

    juce::StringArray values;
    for (auto* child : root->getChildIterator())
        values.add (child->getStringAttribute ("id") + "=" + child->getStringAttribute ("value"));
    // Compared as text, so the exact formatting is pinned, such as "10.0" against "0" and the full
    // digits of RATIO_ID.
    EXPECT_EQ (values, juce::StringArray ({ "ATTACK_ID=10.0", "AUTO_REL_ID=0", "DIODE_ID=-0.45", "DRYWET_ID=100.0",
                                            "FILTER_FREQ_ID=15.0", "HOLD_ID=0.0", "INPUT_ID=0.0", "KNEE_ID=0.0",
                                            "ON_OFF_ID=1", "OUTPUT_ID=0.0", "RATIO_ID=4.214420318603516",
                                            "RELEASE_ID=100.0", "THRESHOLD_ID=-6.0" }));
}

TEST_F (FactoryPresets, FirstRestoreWritesTheWholeTreeAndThePreferences)
{
    ASSERT_TRUE (restoreFactoryPresets (getDefaultPresetFolderPath()));

    EXPECT_EQ (presetFilesIn (folder()).size(), 53);

    juce::StringArray folders;
    for (const auto& f : folder().findChildFiles (juce::File::findDirectories, true))
        folders.add (f.getRelativePathFrom (folder()));
    // A case-sensitive sort, so parents come before their sub-folders, as in the list below.
    folders.sort (false);
    EXPECT_EQ (folders, juce::StringArray ({ "Bass", "Drums", "Drums/Kick", "Drums/Snare", "Guitar", "Guitar/Acoustic",
                                             "MixBus", "Vocal", "Yub" }));

    for (const auto& p : getFactoryPresets())
    {
        juce::String relative = juce::String (p.category) + "/";
        // An empty subFolder means the preset sits directly in its category folder.
        if (*p.subFolder != '\0')
            relative << p.subFolder << "/";
        EXPECT_TRUE (folder().getChildFile (relative + p.name + ".zpx").existsAsFile()) << relative << p.name;
    }

    // Start values differ from the expected ones, so each EXPECT below proves the field was
    // written. For example, "x" must be cleared to "".
    float height = 0.0f;
    PluginSize size = 0;
    juce::String presetFolder, defaultPreset = "x";
    bool exist = false;
    getAttributeFromZanOrvoPreferences (&height, &size, &presetFolder, &defaultPreset, &exist);
    EXPECT_EQ (height, 421.0f);
    EXPECT_EQ (size, 2);
    EXPECT_EQ (presetFolder, getDefaultPresetFolderPath());
    EXPECT_EQ (defaultPreset, "");
    EXPECT_TRUE (exist);
}

TEST_F (FactoryPresets, WrittenFilesHaveTheDocumentShape)
{
    ASSERT_TRUE (restoreFactoryPresets (getDefaultPresetFolderPath()));

    int valuelessFeedback = 0, valuelessMaster = 0, valuelessBoth = 0;

    for (const auto& file : presetFilesIn (folder()))
    {
        const auto name = file.getRelativePathFrom (folder());
        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SavedParams")) << name;
        // Removes every CR LF pair and then looks for a newline that remains: any lone LF means a
        // line was not converted.
        EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << name << ": LF texts are written with CR LF";

        const auto root = juce::parseXML (text);
        ASSERT_NE (root, nullptr) << name;
        EXPECT_EQ (root->getTagName(), "SavedParams") << name;
        EXPECT_EQ (attributeNames (*root), factoryRootAttributes) << name;
        EXPECT_EQ (childIds (*root), prefixed (factoryParameterOrder)) << name;

        const std::map<juce::String, juce::String> fixedAttributes{
            { "SIDECHAIN_SET_ID", "0" }, { "AUDITION_ID", "0" }, { "zoomID", "1" },
            { "zoomOffset", "0.0" },     { "catchThresh", "1" }, { "PlugNameAtt", "zanOrvoYub" },
        };
        for (const auto& [attribute, value] : fixedAttributes)
            EXPECT_EQ (root->getStringAttribute (attribute), value) << name << " " << attribute;

        // The default of -1 is outside 0..20, so a missing AHE_ID fails instead of passing.
        const auto lookAhead = root->getDoubleAttribute ("AHE_ID", -1.0);
        EXPECT_TRUE (lookAhead >= 0.0 && lookAhead <= 20.0) << name;
        const auto zoom = root->getDoubleAttribute ("fZoomID");
        EXPECT_TRUE (zoom >= -60.0 && zoom <= -6.0) << name;

        bool feedbackValueless = false, masterValueless = false;

        for (auto* param : root->getChildIterator())
        {
            const auto id = param->getStringAttribute ("id");

            // These two are checked as exact strings because they have no entry in
            // parameterRanges. Below, `at` would throw for them, as it would for any unexpected id
            // that has a value.
            if (id == "AUTO_REL_ID")
                EXPECT_EQ (param->getStringAttribute ("value"), "0") << name;
            else if (id == "ON_OFF_ID")
                EXPECT_EQ (param->getStringAttribute ("value"), "1.0") << name;
            else if (!param->hasAttribute ("value"))
            {
                feedbackValueless |= id == "FEEDBACK_ID";
                masterValueless |= id == "MASTER_ID";
                EXPECT_TRUE (id == "FEEDBACK_ID" || id == "MASTER_ID") << name << " " << id;
            }
            else
            {
                const auto range = parameterRanges.at (id);
                const auto value = param->getDoubleAttribute ("value");
                EXPECT_TRUE (value >= range.low && value <= range.high) << name << " " << id << " " << value;
            }
        }

        // Counted once per file. 24 files lack FEEDBACK_ID's value, 6 lack MASTER_ID's, and 5 of
        // those lack both.
        valuelessFeedback += feedbackValueless ? 1 : 0;
        valuelessMaster += masterValueless ? 1 : 0;
        valuelessBoth += feedbackValueless && masterValueless ? 1 : 0;
    }

    EXPECT_EQ (valuelessFeedback, 24);
    EXPECT_EQ (valuelessMaster, 6);
    EXPECT_EQ (valuelessBoth, 5);
}

TEST_F (FactoryPresets, TabledPresetsCarryTheirValues)
{
    ASSERT_TRUE (restoreFactoryPresets (getDefaultPresetFolderPath()));

    for (const auto& t : tabledPresets)
    {
        const auto root = juce::XmlDocument::parse (folder().getChildFile (t.path));
        ASSERT_NE (root, nullptr) << t.path;

        const std::pair<const char*, double> parameters[] = {
            { "THRESHOLD_ID", t.threshold }, { "RATIO_ID", t.ratio },        { "KNEE_ID", t.knee },
            { "ATTACK_ID", t.attack },       { "RELEASE_ID", t.release },    { "HOLD_ID", t.hold },
            { "DIODE_ID", t.diode },         { "FILTER_FREQ_ID", t.filter }, { "FEEDBACK_ID", t.feedback },
            { "DRYWET_ID", t.dryWet },       { "INPUT_ID", t.input },        { "OUTPUT_ID", t.output },
            { "MASTER_ID", t.master },
        };

        for (const auto& [id, expected] : parameters)
        {
            // Takes the first child whose id matches. A missing child stops this preset with
            // ASSERT_NE.
            const auto* param = root->getChildByAttribute ("id", id);
            ASSERT_NE (param, nullptr) << t.path << " " << id;

            if (std::isnan (expected))
                EXPECT_FALSE (param->hasAttribute ("value")) << t.path << " " << id;
            else
                EXPECT_NEAR (param->getDoubleAttribute ("value", none), expected, threeDigitTolerance (expected))
                    << t.path << " " << id;
        }

        const std::pair<const char*, double> settings[] = {
            { "AHE_ON_OFF_ID", t.lookAheadOn },
            { "AHE_ID", t.lookAheadMs },
            { "INP_SLIDER_ID", t.inputToDetector },
            { "inpMonitorForSC", t.meterShowsSideChain },
            { "fZoomID", t.zoom },
        };

        // Settings have no NaN rows: each attribute must exist, since the `none` default fails
        // EXPECT_NEAR.
        for (const auto& [attribute, expected] : settings)
            EXPECT_NEAR (root->getDoubleAttribute (attribute, none), expected, threeDigitTolerance (expected))
                << t.path << " " << attribute;
    }
}

TEST_F (FactoryPresets, RestoreKeepsUserFilesAndRewritesFactoryOnes)
{
    const auto userPreset = folder().getChildFile ("Drums/My own kit.zpx");
    const auto userFolderFile = folder().getChildFile ("Mine/Deep/notes.txt");
    const auto damagedFactory = folder().getChildFile ("Bass/Gentle bass.zpx");
    // A user preset placed next to factory ones in a factory category folder.
    ASSERT_TRUE (userPreset.create() && userPreset.replaceWithText ("<SavedParams PlugNameAtt=\"zanOrvoYub\"/>"));
    ASSERT_TRUE (userFolderFile.create() && userFolderFile.replaceWithText ("mine"));
    // Sits under a factory name but is not XML. The restore must overwrite it with a parsable
    // preset.
    ASSERT_TRUE (damagedFactory.create() && damagedFactory.replaceWithText ("damaged"));

    // A factory name that the user made a link to a file of their own elsewhere: the link is replaced, and
    // the file it led to, which the restore never names, stays as it was.
    const auto linkedFactory = folder().getChildFile ("Vocal/Invisible.zpx");
    const auto linkedOwn = home.getChildFile ("Music/my vocal.zpx");
    ASSERT_TRUE (linkedOwn.create() && linkedOwn.replaceWithText ("mine too"));
    ASSERT_TRUE (linkedFactory.getParentDirectory().createDirectory());
    // The link is created at linkedFactory and points to linkedOwn. False means it does not
    // replace an existing file.
    ASSERT_TRUE (linkedOwn.createSymbolicLink (linkedFactory, false));

    ASSERT_TRUE (restoreFactoryPresets (getDefaultPresetFolderPath()));

    EXPECT_EQ (userPreset.loadFileAsString(), "<SavedParams PlugNameAtt=\"zanOrvoYub\"/>");
    EXPECT_EQ (userFolderFile.loadFileAsString(), "mine");
    EXPECT_NE (juce::XmlDocument::parse (damagedFactory), nullptr);
    EXPECT_EQ (linkedOwn.loadFileAsString(), "mine too");
    EXPECT_FALSE (linkedFactory.isSymbolicLink());
    EXPECT_NE (juce::XmlDocument::parse (linkedFactory), nullptr);
    // The 53 factory files plus "My own kit". notes.txt is not counted because it is not a `.zpx`
    // file.
    EXPECT_EQ (presetFilesIn (folder()).size(), 54);
}

TEST_F (FactoryPresets, RestoreDeletesOnlyTheUserDefaultAtItsFixedPlace)
{
    const auto fixedDefault = getUserDefaultPresetFile();
    const auto namedElsewhere = home.getChildFile ("Music/my favourite.zpx");
    ASSERT_TRUE (fixedDefault.create() && fixedDefault.replaceWithText ("fixed"));
    ASSERT_TRUE (namedElsewhere.create() && namedElsewhere.replaceWithText ("elsewhere"));

    const float height = 700.0f;
    const PluginSize size = 5;
    juce::String named = namedElsewhere.getFullPathName();
    // Only height, size and the default preset path are passed; the other arguments are null.
    ASSERT_TRUE (saveZanOrvoPreferences (&height, &size, nullptr, &named, nullptr));

    ASSERT_TRUE (restoreFactoryPresets (getDefaultPresetFolderPath()));

    // The file at getUserDefaultPresetFile's place is removed, while the path saved as the default
    // preset is only cleared from the preferences.
    EXPECT_FALSE (fixedDefault.exists());
    EXPECT_EQ (namedElsewhere.loadFileAsString(), "elsewhere");

    float readHeight = 0.0f;
    PluginSize readSize = 0;
    juce::String readDefault = "x";
    getAttributeFromZanOrvoPreferences (&readHeight, &readSize, nullptr, &readDefault, nullptr);
    // The restore resets the preferences to 421, size 2 and no default, overwriting the values
    // saved above.
    EXPECT_EQ (readHeight, 421.0f);
    EXPECT_EQ (readSize, 2);
    EXPECT_EQ (readDefault, "");
}

TEST_F (FactoryPresets, BlockedCategoryIsReportedWhileTheRestIsWritten)
{
    // A file where the "Bass" folder belongs: its five presets cannot be written.
    const auto blocker = folder().getChildFile ("Bass");
    ASSERT_TRUE (blocker.create() && blocker.replaceWithText ("not a folder"));

    // Returns false, yet the blocked category does not stop the others: 53 - 5 = 48 files get
    // written.
    EXPECT_FALSE (restoreFactoryPresets (getDefaultPresetFolderPath()));

    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
    EXPECT_EQ (presetFilesIn (folder()).size(), 48);

    bool exist = false;
    getAttributeFromZanOrvoPreferences (nullptr, nullptr, nullptr, nullptr, &exist);
    // The preferences are still written even though the restore reported a failure.
    EXPECT_TRUE (exist);
}

TEST_F (FactoryPresets, CreatePresetFileReportsWhatItCouldNotWrite)
{
    const auto& bigMom = getFactoryPresets()[10];
    const auto target = home.getChildFile ("out/Big Mom.zpx");

    ASSERT_TRUE (createPresetFile (bigMom.text, target.getFullPathName()));
    const auto written = target.loadFileAsString();

    const auto fileAsFolder = home.getChildFile ("plain file");
    ASSERT_TRUE (fileAsFolder.replaceWithText ("x"));

    // The cases are text that is not XML, null text, a relative path, a parent that is a plain
    // file, and a path that is an existing directory.
    const std::pair<const char*, juce::String> failures[] = {
        { "not xml", target.getFullPathName() },
        { nullptr, target.getFullPathName() },
        { bigMom.text, "relative/path.zpx" },
        { bigMom.text, fileAsFolder.getChildFile ("inside.zpx").getFullPathName() },
        { bigMom.text, target.getParentDirectory().getFullPathName() },
    };

    for (const auto& [text, path] : failures)
    {
        EXPECT_FALSE (createPresetFile (text, path)) << (text == nullptr ? "<null>" : text) << " -> " << path;
        // The first two cases aim at the already written target. The check shows that a rejected
        // call leaves that file's contents exactly as they were.
        EXPECT_EQ (target.loadFileAsString(), written);
    }
}
