/*
 * Tests that a processor's state survives being written to a preset document and applied again,
 * and that applying a document rejects foreign ones and brings bad values into range. Each test
 * gets a processor in a fresh home. The helpers read and set parameters in their own units,
 * snapshot the six settings kept as plain processor fields, and build documents from attribute and
 * PARAM lists, so each case states only what it varies. Most tests apply a document with
 * applyPresetDocument, then compare the processor, or a document written back with
 * createPresetDocument, against what was recorded or expected.
 */
#include "engine/ZanOrvoAudioProcessor.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetDocument.h"
#include "presets/SafeFileWriter.h"
#include "support/ProcessorControl.h"
#include "support/ProcessorInFreshHome.h"

#include <memory>
#include <optional>

namespace
{
// The six settings read straight from processor fields rather than from the value tree state,
// gathered so a before/after pair can be compared in one expression.
struct LinkedSnapshot
{
    float zoom, lookAheadMs;
    bool inputToDetector, lookAheadOn, externalSideChain, audition;

    // Compares with ==, floats included, so a restored value must equal the written one exactly
    // rather than merely be near it.
    bool operator== (const LinkedSnapshot& o) const
    {
        return zoom == o.zoom && lookAheadMs == o.lookAheadMs && inputToDetector == o.inputToDetector &&
               lookAheadOn == o.lookAheadOn && externalSideChain == o.externalSideChain && audition == o.audition;
    }
};

class PresetDocument : public ProcessorInFreshHome
{
protected:
    float plain (const juce::String& id) const { return processor->valueTreeState.getRawParameterValue (id)->load(); }

    // Qualified with :: so the call reaches the free setPlain of the test support instead of this
    // member calling itself.
    void setPlain (const juce::String& id, float v) { ::setPlain (*processor, id, v); }

    // The brace list fills LinkedSnapshot in its member order: zoom, look-ahead time, then the
    // four flags.
    LinkedSnapshot linked() const
    {
        const auto& p = *processor;
        return { p.fZoom.value,    p.aheTime.value,      p.inpSlider.value,
                 p.aheOnOff.value, p.sideChainSet.value, p.audition.value };
    }

    // The whole value tree state as XML text, so two moments can be compared as strings and any
    // change to any parameter shows.
    juce::String stateText() const { return processor->valueTreeState.copyState().toXmlString(); }

    /** A document of the program, with the given root attributes and PARAM children added to it. */
    static std::unique_ptr<juce::XmlElement>
    document (std::initializer_list<std::pair<const char*, const char*>> attributes,
              std::initializer_list<std::pair<const char*, std::optional<const char*>>> params = {})
    {
        // No PlugNameAtt is set here unless a test passes one, which the foreign-document test
        // relies on for its absent-name case.
        auto root = std::make_unique<juce::XmlElement> ("SavedParams");
        for (const auto& [name, value] : attributes)
            root->setAttribute (name, value);
        for (const auto& [id, value] : params)
        {
            auto* child = root->createNewChildElement ("PARAM");
            child->setAttribute ("id", id);
            // An empty optional leaves the PARAM with an id but no value attribute, the
            // missing-value case of the default test.
            if (value.has_value())
                child->setAttribute ("value", *value);
        }
        return root;
    }

    // Keeps the stored order, so comparing two lists checks order as well as content.
    static juce::StringArray attributeNames (const juce::XmlElement& root)
    {
        juce::StringArray names;
        for (int i = 0; i < root.getNumAttributes(); ++i)
            names.add (root.getAttributeName (i));
        return names;
    }
};
} // namespace

TEST_F (PresetDocument, RoundTripThroughAFileRestoresEverySetting)
{
    const std::pair<const juce::String*, float> values[] = {
        { &INPUT_ID, 3.5f },   { &OUTPUT_ID, -2.25f },      { &THRESHOLD_ID, -31.0f }, { &RATIO_ID, 6.5f },
        { &KNEE_ID, 0.75f },   { &ATTACK_ID, 42.0f },       { &RELEASE_ID, 640.0f },   { &HOLD_ID, 12.0f },
        { &DIODE_ID, -0.55f }, { &FILTER_FREQ_ID, 250.0f }, { &FEEDBACK_ID, 1.0f },    { &DRYWET_ID, 37.0f },
        { &MASTER_ID, 4.0f },  { &ON_OFF_ID, 0.0f },
    };
    for (const auto& [id, v] : values)
        setPlain (*id, v);

    processor->fZoom.value = -42.0f;
    processor->aheTime.value = 7.5f;
    processor->inpSlider.value = true;
    processor->aheOnOff.value = true;
    processor->sideChainSet.value = false;
    processor->audition.value = true;
    const auto written = linked();

    const auto doc = createPresetDocument (*processor);
    ASSERT_NE (doc, nullptr);
    const auto file = home.getChildFile ("presets/round trip.zpx");
    ASSERT_TRUE (writeXmlFileAtomically (*doc, file));

    // A second processor starts from its own state, so every value it ends with has to come
    // through the file.
    ZanOrvoAudioProcessor other;
    const auto parsed = juce::XmlDocument::parse (file);
    ASSERT_NE (parsed, nullptr);
    ASSERT_TRUE (applyPresetDocument (other, *parsed));

    // Compared with what the first processor holds after setting, not with the literal, so only
    // the trip through the file is measured.
    for (const auto& [id, v] : values)
        EXPECT_NEAR (other.valueTreeState.getRawParameterValue (*id)->load(), plain (*id), 1e-5f) << *id;

    const LinkedSnapshot restored{ other.fZoom.value,    other.aheTime.value,      other.inpSlider.value,
                                   other.aheOnOff.value, other.sideChainSet.value, other.audition.value };
    EXPECT_TRUE (restored == written);
    // A successful apply raises this flag; the foreign-document test checks that a rejected one
    // lowers it.
    EXPECT_TRUE (other.presetValuesRecalled.load());
}

TEST_F (PresetDocument, WriterAppendsTheElevenAttributesInOrder)
{
    // The document holds only the name, so the written document's first attribute comes from it
    // and the other ten are the writer's, in fixed order.
    ASSERT_TRUE (applyPresetDocument (*processor, *document ({ { "PlugNameAtt", "zanOrvoYub" } })));
    processor->audition.value = true;
    processor->sideChainSet.value = false;

    const auto doc = createPresetDocument (*processor);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (attributeNames (*doc),
               juce::StringArray ({ "PlugNameAtt", "zoomID", "fZoomID", "zoomOffset", "catchThresh", "inpMonitorForSC",
                                    "INP_SLIDER_ID", "AHE_ON_OFF_ID", "AHE_ID", "SIDECHAIN_SET_ID", "AUDITION_ID" }));
    // The two flags are written as 1 and 0.
    EXPECT_EQ (doc->getStringAttribute ("AUDITION_ID"), "1");
    EXPECT_EQ (doc->getStringAttribute ("SIDECHAIN_SET_ID"), "0");
    EXPECT_EQ (doc->getNumChildElements(), 14) << "the framework adds a child for every parameter";
}

TEST_F (PresetDocument, FactoryPresetAttributesAndInertChildTravelOn)
{
    // A factory preset's text carries its own attribute set and an AUTO_REL_ID child; after apply
    // and write, the same names in the same order and that child must come out, with ATTACK_ID as
    // the first child.
    const auto bigMom = juce::parseXML (juce::String::fromUTF8 (getFactoryPresets()[10].text));
    ASSERT_NE (bigMom, nullptr);
    ASSERT_TRUE (applyPresetDocument (*processor, *bigMom));

    const auto doc = createPresetDocument (*processor);
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (attributeNames (*doc), attributeNames (*bigMom));
    EXPECT_NE (doc->getChildByAttribute ("id", "AUTO_REL_ID"), nullptr);
    EXPECT_EQ (doc->getChildElement (0)->getStringAttribute ("id"), "ATTACK_ID");
}

TEST_F (PresetDocument, ForeignDocumentIsRejectedAndChangesNothing)
{
    setPlain (THRESHOLD_ID, -20.0f);
    processor->aheTime.value = 3.0f;
    processor->fZoom.value = -30.0f;
    const auto before = stateText();
    const auto linkedBefore = linked();

    // Absent, differing only in case, with a trailing space, empty, or another name: only the
    // exact name zanOrvoYub is accepted.
    const std::optional<const char*> names[] = { std::nullopt, "ZANORVOYUB", "zanorvoyub", "zanOrvoYub ", "", "other" };

    for (const auto& name : names)
    {
        // Built anew each pass, since the loop may add the name attribute to it.
        auto doc = document ({ { "fZoomID", "-12.0" }, { "AHE_ID", "9.0" }, { "AUDITION_ID", "1" } },
                             { { "THRESHOLD_ID", "-50.0" } });
        if (name.has_value())
            doc->setAttribute ("PlugNameAtt", *name);

        // Raised before each attempt so the check below shows that a rejected apply lowers it.
        processor->presetValuesRecalled = true;
        EXPECT_FALSE (applyPresetDocument (*processor, *doc)) << name.value_or ("<absent>");
        EXPECT_EQ (stateText(), before) << name.value_or ("<absent>");
        EXPECT_TRUE (linked() == linkedBefore) << name.value_or ("<absent>");
        EXPECT_FALSE (processor->presetValuesRecalled.load());
    }
}

TEST_F (PresetDocument, LookAheadTimeAndZoomAreBroughtIntoRange)
{
    // Look-ahead is pinned to 0..20 ms: 1e30 becomes 20, -5 becomes 0, and anything not finite,
    // including 1e400, which is beyond a double's range, or no attribute at all, gives 0.
    const struct
    {
        std::optional<const char*> stored;
        float expectedMs;
    } lookAheadCases[] = {
        { "12.5", 12.5f }, { "20.0", 20.0f }, { "1e30", 20.0f }, { "1e400", 0.0f }, { "-5", 0.0f },
        { "nan", 0.0f },   { "inf", 0.0f },   { "-inf", 0.0f },  { "abc", 0.0f },   { std::nullopt, 0.0f },
    };

    for (const auto& c : lookAheadCases)
    {
        auto doc = document ({ { "PlugNameAtt", "zanOrvoYub" } });
        if (c.stored.has_value())
            doc->setAttribute ("AHE_ID", *c.stored);
        ASSERT_TRUE (applyPresetDocument (*processor, *doc));
        EXPECT_EQ (processor->aheTime.value, c.expectedMs) << c.stored.value_or ("<absent>");
        // The written document holds the corrected value, so a bad value is not carried into the
        // next save.
        EXPECT_EQ (createPresetDocument (*processor)->getDoubleAttribute ("AHE_ID"), (double)c.expectedMs);
    }

    // Zoom is pinned to -60..-6 dB when finite (0 becomes -6, -100 becomes -60), while nan and
    // both infinities give -24.
    const struct
    {
        const char* stored;
        float expectedDb;
    } zoomCases[] = {
        { "-30.0", -30.0f }, { "-6", -6.0f }, { "-60", -60.0f }, { "1e30", -6.0f },  { "-1e30", -60.0f },
        { "-100", -60.0f },  { "0", -6.0f },  { "nan", -24.0f }, { "-inf", -24.0f }, { "inf", -24.0f },
    };

    for (const auto& c : zoomCases)
    {
        ASSERT_TRUE (
            applyPresetDocument (*processor, *document ({ { "PlugNameAtt", "zanOrvoYub" }, { "fZoomID", c.stored } })));
        EXPECT_EQ (processor->fZoom.value, c.expectedDb) << c.stored;
    }
}

TEST_F (PresetDocument, MissingOrBrokenValuesGiveTheParameterDefault)
{
    // Each parameter is first moved to a value the case does not expect, so falling back to the
    // default is visible; a missing value, nan, inf or 1e99 gives the default, while 99 for
    // OUTPUT_ID is finite and is pinned to 24.
    const struct
    {
        const juce::String& id;
        float setBefore;
        std::optional<const char*> stored;
        float expected;
    } cases[] = {
        { FEEDBACK_ID, 1.0f, std::nullopt, 0.0f },
        { MASTER_ID, 5.0f, std::nullopt, MASTER_DEF },
        { THRESHOLD_ID, -40.0f, "nan", T_DEF },
        { ATTACK_ID, 100.0f, "inf", AT_DEF },
        { RELEASE_ID, 700.0f, "1e99", RE_DEF },
        { OUTPUT_ID, 5.0f, "99", 24.0f }, // finite but beyond the range: the framework pins it to the end
    };

    for (const auto& c : cases)
    {
        setPlain (c.id, c.setBefore);
        ASSERT_NEAR (plain (c.id), c.setBefore, 1e-4f) << c.id;

        ASSERT_TRUE (applyPresetDocument (
            *processor, *document ({ { "PlugNameAtt", "zanOrvoYub" } }, { { c.id.toRawUTF8(), c.stored } })));
        EXPECT_NEAR (plain (c.id), c.expected, 1e-4f) << c.id << " " << c.stored.value_or ("<no value>");
    }
}

TEST_F (PresetDocument, FilesNamedByTheDocumentAreNeverTouched)
{
    const auto existing = home.getChildFile ("Music/kept.zpx");
    ASSERT_TRUE (existing.create() && existing.replaceWithText ("precious"));
    const auto absent = home.getChildFile ("Music/never created.zpx");
    const auto folder = home.getChildFile ("Music/folder");
    ASSERT_TRUE (folder.getChildFile ("inside.txt").create());
    // Recorded so the checks after the loop can show that the document's PresetFile and index
    // attributes are not adopted.
    const auto presetFileBefore = processor->getPresetFile();
    const auto indexBefore = processor->indexOfChosenPreset.load();

    // An existing file, a path that does not exist and a folder with a file inside, so nothing is
    // written, created or removed by a name taken from a document.
    for (const auto& named : { existing, absent, folder })
    {
        const auto doc = document ({ { "PlugNameAtt", "zanOrvoYub" },
                                     { "IsPresetOutOfChooser", "1" },
                                     { "INDEX_OF_CHOOSEN_PRESET_ID", "7" } });
        doc->setAttribute ("PresetFile", named.getFullPathName());
        doc->setAttribute ("default_preset_file", named.getFullPathName());

        ASSERT_TRUE (applyPresetDocument (*processor, *doc));
        // Writing after applying too, so a save is covered as well as a load.
        ASSERT_NE (createPresetDocument (*processor), nullptr);
    }

    EXPECT_EQ (existing.loadFileAsString(), "precious");
    EXPECT_FALSE (absent.exists());
    EXPECT_TRUE (folder.getChildFile ("inside.txt").existsAsFile());
    EXPECT_EQ (processor->getPresetFile(), presetFileBefore);
    EXPECT_EQ (processor->indexOfChosenPreset.load(), indexBefore) << "bookkeeping is not read from a preset";
}
