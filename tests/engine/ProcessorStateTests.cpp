/*
 * Tests of the processor's state outside the audio path: the host parameter list and ranges, where
 * a new instance takes its first values, the writing of factory presets, and the byte layout of a
 * saved state. Most tests build a fresh ZanOrvoAudioProcessor and drive it through
 * getStateInformation, setStateInformation or applyPresetDocument, then read raw parameter values
 * and public members back. Tests that need a side file write it under the fixture's `home`. Later
 * tests cover bus layouts, latency notifications, the look-ahead rings after a sample-rate change,
 * and the small AudioProcessor overrides.
 */
#include "engine/ParameterCurves.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "presets/Preferences.h"
#include "presets/PresetDocument.h"
#include "support/FreshHome.h"
#include "support/ParameterNames.h"
#include "support/ProcessorControl.h"

#include <cstring>
#include <functional>

namespace
{
// Builds a state blob in the layout that ContainerIsTheFrameworkBinaryXml checks: the four tag
// bytes, a 32-bit length, the UTF-8 text and one zero byte. A `lengthField` of -1 writes the true
// text length. Any other value is written as given, so a test can make the length disagree with
// the text that follows.
juce::MemoryBlock containerFor (const juce::String& xmlText, juce::int64 lengthField = -1)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    const auto text = xmlText.toUTF8();
    // Going through uint32 keeps the low 32 bits. For example, 0x80000010 becomes a negative int
    // with the same bits, which a reader that takes the field as unsigned sees as a little over
    // 2^31.
    const auto n = (juce::uint32) (lengthField >= 0 ? lengthField : (juce::int64)std::strlen (text));
    out.writeInt ((int)n);
    // The whole text is written whatever the length field says, so the field may run past the data
    // or stop inside the text.
    out.write (text, std::strlen (text));
    // The trailing zero makes the block 9 bytes longer than the text: 4 for the tag, 4 for the
    // length and 1 for the terminator.
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Reads the parameter's plain value, in its own units such as dB or ms, not the 0..1 value that
// the host sees.
float plainValue (ZanOrvoAudioProcessor& p, const juce::String& id)
{
    return p.valueTreeState.getRawParameterValue (id)->load();
}
} // namespace

// Adds nothing to FreshHome; the tests below use its `home` member for files that must sit below
// the home folder.
class ProcessorState : public FreshHome
{
};

// Checks that there are 14 parameters in host order, each named as in hostParameterNames. For ten
// of them it also checks the range ends, the default and the value halfway along the normalised
// travel.
TEST_F (ProcessorState, ParametersAreTheFourteenInHostOrder)
{
    ZanOrvoAudioProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (params[i]->getName (64), juce::String (hostParameterNames[i]));

    // The `centre` column exposes each range's skew. Threshold is linear (-60..0 gives -30), while
    // attack 0..250 gives 30, release 0..2500 gives 300 and filter 15..20000 gives 1000 at the
    // midpoint.
    const struct
    {
        const juce::String& id;
        float start, end, def;
        float centre; // the value at the middle of the travel
    } ranges[] = {
        { INPUT_ID, -24.0f, 24.0f, 0.0f, 0.0f },
        { THRESHOLD_ID, -60.0f, 0.0f, -6.0f, -30.0f },
        { RATIO_ID, 0.0f, 9.9f, R_DEF, 4.95f },
        { KNEE_ID, 0.0f, 1.92f, 0.0f, 0.96f },
        { ATTACK_ID, 0.0f, 250.0f, 10.0f, 30.0f },
        { RELEASE_ID, 0.0f, 2500.0f, 100.0f, 300.0f },
        { HOLD_ID, 0.0f, 50.0f, 0.0f, 25.0f },
        { DIODE_ID, -1.0f, -0.4f, -0.7f, -0.7f },
        { FILTER_FREQ_ID, 15.0f, 20000.0f, 15.0f, 1000.0f },
        { DRYWET_ID, 0.0f, 100.0f, 100.0f, 50.0f },
    };
    for (const auto& r : ranges)
    {
        auto* param = p.valueTreeState.getParameter (r.id);
        const auto& range = param->getNormalisableRange();
        EXPECT_EQ (range.start, r.start) << r.id;
        EXPECT_EQ (range.end, r.end) << r.id;
        EXPECT_NEAR (range.convertFrom0to1 (param->getDefaultValue()), r.def, 1e-4f) << r.id;
        // The tolerance grows with the value: 300 ms of release allows 0.31, and a centre of 0
        // allows 0.01.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), r.centre, std::abs (r.centre) * 1e-3f + 0.01f) << r.id;
    }
}

// With no user default preset, the first values come from the built-in text. That is why the diode
// reads -0.45 and not the parameter default of -0.7 listed above.
TEST_F (ProcessorState, NewInstanceStartsFromTheBuiltInDefault)
{
    ZanOrvoAudioProcessor p;
    EXPECT_EQ (p.indexOfChosenPreset.load(), 1);
    EXPECT_NEAR (plainValue (p, DIODE_ID), -0.45f, 1e-6f) << "the built-in text's diode, not the parameter default";
    EXPECT_EQ (p.fZoom.value, -24.0f);
    EXPECT_EQ (p.zoomID, 1);
    EXPECT_FALSE (p.aheOnOff.value);
}

TEST_F (ProcessorState, UserDefaultPresetDecidesTheInitialState)
{
    // Recorded as a later start, so that no factory-preset restore removes the user's default preset.
    bool presetsExist = true;
    ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, nullptr, nullptr, &presetsExist));
    const auto userDefault = getUserDefaultPresetFile();

    // Three outcomes for the user default file. Our own preset applies its parameters and its
    // look-ahead switch. A preset whose PlugNameAtt names another plug-in is ignored entirely. An
    // unparsable file falls back to the built-in text, so the diode there is -0.45 and not DI_DEF.
    const struct
    {
        const char* what;
        const char* text;
        float threshold, diode;
        bool lookAhead;
    } cases[] = {
        { "own preset is applied",
          R"(<SavedParams PlugNameAtt="zanOrvoYub" AHE_ON_OFF_ID="1" AHE_ID="5.0" fZoomID="-30.0">
               <PARAM id="THRESHOLD_ID" value="-20.0"/></SavedParams>)",
          -20.0f, DI_DEF, true },
        { "foreign preset leaves every parameter at its default",
          R"(<SavedParams PlugNameAtt="other" AHE_ON_OFF_ID="1"><PARAM id="THRESHOLD_ID" value="-20.0"/></SavedParams>)",
          T_DEF, DI_DEF, false },
        { "unparsable file falls back to the built-in text", "this is not XML", T_DEF, -0.45f, false },
    };
    for (const auto& c : cases)
    {
        // The same file is rewritten before each construction, because the constructor is where it
        // is read.
        ASSERT_TRUE (userDefault.replaceWithText (c.text));
        ZanOrvoAudioProcessor p;
        EXPECT_NEAR (plainValue (p, THRESHOLD_ID), c.threshold, 1e-4f) << c.what;
        EXPECT_NEAR (plainValue (p, DIODE_ID), c.diode, 1e-4f) << c.what;
        EXPECT_EQ (p.aheOnOff.value, c.lookAhead) << c.what;
    }
}

// The first construction writes 53 .zpx files, counted recursively, and the preferences file. A
// second construction must recreate neither the deleted folder nor a newer preferences file.
TEST_F (ProcessorState, FactoryPresetsAreWrittenOnlyOnAFirstStart)
{
    const auto folder = juce::File (getDefaultPresetFolderPath());
    {
        ZanOrvoAudioProcessor first;
    }
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true, "*.zpx").size(), 53);
    ASSERT_TRUE (getPreferencesFile().existsAsFile());

    // A second start writes nothing, even when the user removed the tree.
    folder.deleteRecursively();
    // Taken after the deletion, so an equal time afterwards shows the second instance did not
    // rewrite the preferences.
    const auto prefsTime = getPreferencesFile().getLastModificationTime();
    {
        ZanOrvoAudioProcessor second;
    }
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (getPreferencesFile().getLastModificationTime(), prefsTime);
}

// A preset folder that already exists without a preferences file is left empty, and no preferences
// file is created.
TEST_F (ProcessorState, ExistingPresetFolderWithoutPreferencesWritesNothing)
{
    const auto folder = juce::File (getDefaultPresetFolderPath());
    ASSERT_TRUE (folder.createDirectory());
    ZanOrvoAudioProcessor p;
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true).size(), 0);
    EXPECT_FALSE (getPreferencesFile().exists());
}

// The saved state is a binary container. It has the "VC2!" tag, a little-endian text length at
// byte 4, the XML text from byte 8 and a final zero byte. The XML starts with the UTF-8
// declaration and has no line breaks.
TEST_F (ProcessorState, ContainerIsTheFrameworkBinaryXml)
{
    ZanOrvoAudioProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);

    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    const auto n = juce::ByteOrder::littleEndianInt (bytes + 4);
    // For example, a 300-byte block must declare 291 text bytes.
    EXPECT_EQ ((size_t)n, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), (size_t)n);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n')) << "written on a single line";

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "SavedParams");
    // Non-parameter settings are stored as attributes on the root, and every one of these must be
    // written.
    const char* tail[] = { "PlugNameAtt",
                           "zoomID",
                           "fZoomID",
                           "catchThresh",
                           "inpMonitorForSC",
                           "INP_SLIDER_ID",
                           "AHE_ON_OFF_ID",
                           "AHE_ID",
                           "SIDECHAIN_SET_ID",
                           "AUDITION_ID",
                           "IS_ALL_PRESET_VALUES_ID",
                           "INDEX_OF_CHOOSEN_PRESET_ID",
                           "IsPresetOutOfChooser",
                           "PresetFile" };
    for (auto* name : tail)
        EXPECT_TRUE (xml->hasAttribute (name)) << name;
}

// Sets parameters and non-parameter members on one instance, saves, and restores into a second
// instance. The second instance's derived atomics must agree with the restored values.
TEST_F (ProcessorState, SavedStateRestoresIntoAFreshInstance)
{
    juce::MemoryBlock block;
    {
        ZanOrvoAudioProcessor p;
        setPlain (p, THRESHOLD_ID, -33.0f);
        setPlain (p, RATIO_ID, 8.5f);
        setPlain (p, FEEDBACK_ID, 1.0f);
        setPlain (p, ON_OFF_ID, 0.0f);
        p.fZoom.value = -42.0f;
        p.aheOnOff.value = true;
        p.aheTime.value = 5.0f;
        p.sideChainSet.value = true;
        p.audition.value = true;
        p.inpSlider.value = true;
        p.zoomID = 4;
        p.catchThresh = false;
        p.inpMonitorForSCSaved = true;
        p.indexOfChosenPreset = 7;
        p.setIsPresetOutOfChooser (true);
        p.setPresetFile (home.getChildFile ("x.zpx"));
        p.getStateInformation (block);
    }

    ZanOrvoAudioProcessor q;
    // Prepared before the restore, so the look-ahead latency can be checked against 48 kHz.
    q.prepareToPlay (48000.0, 512);
    q.setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_NEAR (plainValue (q, THRESHOLD_ID), -33.0f, 1e-4f);
    EXPECT_NEAR (plainValue (q, RATIO_ID), 8.5f, 1e-4f);
    EXPECT_EQ (plainValue (q, FEEDBACK_ID), 1.0f);
    EXPECT_FALSE (q.isOn.load());
    EXPECT_EQ (q.fZoom.value, -42.0f);
    EXPECT_TRUE (q.aheOnOff.value && q.aheadOn.load());
    EXPECT_EQ (q.aheadMs.load(), 5.0f) << "applied as the exact time";
    // The snapshot keeps a look-ahead switch position, not milliseconds. Only the live `aheadMs`
    // keeps the exact 5 ms.
    EXPECT_NEAR (q.recalledValues.lookAheadSwitch, 15.92f, 1e-4f) << "snapshot holds the step with the nearest time";
    EXPECT_TRUE (q.sideChainSet.value && q.externalSideChain.load() == 1);
    EXPECT_TRUE (q.audition.value && q.auditionOn.load());
    EXPECT_TRUE (q.inpSlider.value && q.inpSliderOn.load());
    EXPECT_EQ (q.modeIndex.load(), 8);
    EXPECT_EQ (q.zoomID, 4);
    EXPECT_FALSE (q.catchThresh);
    EXPECT_TRUE (q.inpMonitorForSC.load());
    EXPECT_EQ (q.indexOfChosenPreset.load(), 7);
    EXPECT_TRUE (q.getIsPresetOutOfChooser());
    EXPECT_EQ (q.getPresetFile(), home.getChildFile ("x.zpx"));
    // Restoring only records the preset path; no file is written there.
    EXPECT_FALSE (home.getChildFile ("x.zpx").exists()) << "a named preset file is never created";
    EXPECT_EQ (q.getLatencySamples(), 1920);

    // Switched off: the signal path passes through while the restored gains wait for the next switch-on.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    q.processBlock (buffer, midi);
    EXPECT_FALSE (q.isActive.load());
    EXPECT_EQ (q.mixRamp.current, 0.0f);
    EXPECT_EQ (q.mixRamp.currentDry, 1.0f);
    EXPECT_EQ (q.masterRamp.current, 1.0f);
}

// The saved preset path must come back byte for byte, including bytes that are not valid UTF-8. It
// must also stay readable through the plain "PresetFile" attribute for code that reads only that
// attribute.
TEST_F (ProcessorState, ThePresetFileKeepsTheBytesOfItsPathThroughAState)
{
    // Builds the file from raw bytes appended to the home path. The comparisons below use
    // toStdString, so they compare bytes rather than characters.
    const auto fileAt = [this] (const std::string& relative)
    {
        const auto path = home.getFullPathName().toStdString() + "/" + relative;
        return juce::File (juce::String::fromUTF8 (path.data(), (int)path.size()));
    };
    const auto saveWith = [] (const juce::File& presetFile)
    {
        ZanOrvoAudioProcessor p;
        p.indexOfChosenPreset = 9;
        p.setPresetFile (presetFile);
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    };
    const auto xmlOf = [] (const juce::MemoryBlock& block)
    { return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize()); };
    // The text that an XML reader gets back for a path written as an attribute: each byte that is no valid
    // UTF-8 comes back as a replacement character. Sessions saved before held only this.
    const auto asXmlText = [] (const juce::File& file)
    {
        juce::XmlElement element ("e");
        element.setAttribute ("path", file.getFullPathName());
        return juce::parseXML (element.toString())->getStringAttribute ("path");
    };

    const struct
    {
        const char* what;
        std::string path; // below HOME
        // When true, the state must carry exactly as many attributes as one with a plain ASCII
        // path, so nothing is added for ordinary paths.
        bool validUtf8;
    } cases[] = {
        { "valid UTF-8", "Presets/Caf\xc3\xa9 50%.zpx", true },
        { "Latin-1", "Presets/Caf\xe9.zpx", false },
        { "a Windows euro sign", "Presets/Deep \x80.zpx", false },
        { "in a folder of such a name, beside percent signs", "old\xff disk/50% \xc0\x80%e9%.zpx", false },
        { "a sequence cut short at the end", "Presets/cut \xe0", false },
    };

    for (const auto& c : cases)
    {
        const auto file = fileAt (c.path);
        const auto block = saveWith (file);
        const auto xml = xmlOf (block);
        ASSERT_NE (xml, nullptr) << c.what;
        // "PresetFile" holds whatever an XML round trip of the path yields, matching what
        // asXmlText produces for the same file.
        EXPECT_EQ (xml->getStringAttribute ("PresetFile"), asXmlText (file)) << c.what << ": what older versions read";
        if (c.validUtf8)
        {
            EXPECT_EQ (xml->getNumAttributes(), xmlOf (saveWith (fileAt ("Presets/x.zpx")))->getNumAttributes())
                << c.what << ": written as before";
        }

        // Restoring must rebuild the exact original bytes, which "PresetFile" alone cannot hold
        // for the invalid cases.
        ZanOrvoAudioProcessor restored;
        restored.setStateInformation (block.getData(), (int)block.getSize());
        EXPECT_EQ (restored.getPresetFile().getFullPathName().toStdString(), file.getFullPathName().toStdString())
            << c.what;
        EXPECT_EQ (restored.indexOfChosenPreset.load(), 9) << c.what;

        // Saved again after another preset was shown, the state names that one alone.
        restored.setPresetFile (fileAt ("Presets/Other.zpx"));
        // Saving and restoring again shows that the replaced path is the one that survives, not
        // the earlier bytes.
        juce::MemoryBlock again;
        restored.getStateInformation (again);
        ZanOrvoAudioProcessor third;
        third.setStateInformation (again.getData(), (int)again.getSize());
        EXPECT_EQ (third.getPresetFile(), fileAt ("Presets/Other.zpx")) << c.what;
    }

    // A session saved by an older version, which wrote only "PresetFile": it loads as it did. And one that an
    // older version saved again after it had loaded a session of this one and shown another preset:
    // "PresetFile" names the file, whatever else the state carried along.
    const auto latin1 = fileAt ("Presets/Caf\xe9.zpx");
    const auto other = fileAt ("Presets/Other.zpx");
    // A state for the Latin-1 path, which carries more than "PresetFile" for that path.
    const auto current = xmlOf (saveWith (latin1));
    ASSERT_NE (current, nullptr);
    // Its attribute set serves as a template: a state holding only the attributes that a plain
    // path produces.
    const auto validPathState = xmlOf (saveWith (other)); // as older versions wrote every state
    auto olderVersion = *current;
    // Walks downwards so that removing an attribute does not shift the ones still to be visited.
    // Everything absent from the template is dropped, leaving "PresetFile" alone to name the file.
    for (int i = olderVersion.getNumAttributes(); --i >= 0;)
        if (!validPathState->hasAttribute (olderVersion.getAttributeName (i)))
            olderVersion.removeAttribute (olderVersion.getAttributeName (i));
    // Keeps the extra attributes from the Latin-1 save but points "PresetFile" elsewhere. The
    // restore must follow "PresetFile" when the two disagree.
    auto savedAgainByOlderVersion = *current;
    savedAgainByOlderVersion.setAttribute ("PresetFile", other.getFullPathName());

    const struct
    {
        const char* what;
        const juce::XmlElement& state;
        juce::String expected;
    } olderCases[] = {
        { "written by an older version", olderVersion, asXmlText (latin1) },
        { "saved again by an older version", savedAgainByOlderVersion, other.getFullPathName() },
    };

    for (const auto& c : olderCases)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (c.state, block);
        ZanOrvoAudioProcessor restored;
        restored.setStateInformation (block.getData(), (int)block.getSize());
        EXPECT_EQ (restored.getPresetFile().getFullPathName().toStdString(), c.expected.toStdString()) << c.what;
    }
}

// The saved state must record whether every value still matches the preset last recalled. The flag
// must survive a restore.
TEST_F (ProcessorState, ASavedStateMarksThePresetOnceAValueMovedAwayFromTheRecalledOne)
{
    using Change = std::function<void (ZanOrvoAudioProcessor&)>;
    // Each factory returns a Change that captures the id and the amount by value, so the closures
    // stay valid after the table is built.
    const auto moveBy = [] (const juce::String& id, float delta) -> Change
    { return [id, delta] (ZanOrvoAudioProcessor& p) { setPlain (p, id, plainValue (p, id) + delta); }; };
    const auto setTo = [] (const juce::String& id, float plain) -> Change
    { return [id, plain] (ZanOrvoAudioProcessor& p) { setPlain (p, id, plain); }; };

    // The ratio cases bracket the comparison tolerance: a move of 0.0005 keeps the flag and a move
    // of 0.002 clears it. The last case sets the look-ahead time to the time of the recalled
    // switch position, which leaves the flag set.
    const struct
    {
        const char* what;
        Change change;
        bool allPresetValues; // what the saved state says
    } cases[] = {
        { "nothing moved", [] (ZanOrvoAudioProcessor&) {}, true },
        { "ratio within the tolerance", moveBy (RATIO_ID, 0.0005f), true },
        { "ratio beyond it", moveBy (RATIO_ID, 0.002f), false },
        { "threshold moved by the host", moveBy (THRESHOLD_ID, -3.0f), false },
        { "feedback switched on", setTo (FEEDBACK_ID, 1.0f), false },
        { "processing switched off", setTo (ON_OFF_ID, 0.0f), false },
        { "side-chain source switched", [] (ZanOrvoAudioProcessor& p) { p.setSideChain (true); }, false },
        { "look-ahead time changed other than by its switch, which alone marks it",
          [] (ZanOrvoAudioProcessor& p)
          { p.aheTime.value = ParameterCurves::lookAheadMsFromPosition (p.recalledValues.lookAheadSwitch); },
          true },
    };

    for (const auto& c : cases)
    {
        ZanOrvoAudioProcessor p;
        // Set before prepareToPlay, so the preparation works from a 5 ms look-ahead time.
        p.aheTime.value = 5.0f;
        p.prepareToPlay (44100.0, 256);
        c.change (p);

        juce::MemoryBlock block;
        p.getStateInformation (block);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getBoolAttribute (IS_ALL_PRESET_VALUES_ID), c.allPresetValues) << c.what;

        ZanOrvoAudioProcessor restored;
        restored.setStateInformation (block.getData(), (int)block.getSize());
        EXPECT_EQ (restored.isAllPresetValues.load(), c.allPresetValues) << c.what << ", restored";
    }
}

// Broken, truncated and foreign state blobs must leave the processor usable. Each case states
// whether the preset counts as recalled, which threshold results, and which zoomID is taken.
TEST_F (ProcessorState, BrokenOrForeignStatesAreHandledWithoutHarm)
{
    // Besides the threshold, the state carries an out-of-range AHE_ID and a nan fZoomID. The range
    // checks at the end of the loop require both to be brought back within bounds.
    const juce::String own =
        R"(<?xml version="1.0" encoding="UTF-8"?><SavedParams PlugNameAtt="zanOrvoYub" zoomID="5" AHE_ID="1e30" fZoomID="nan"><PARAM id="THRESHOLD_ID" value="-40.0"/></SavedParams>)";

    const struct
    {
        const char* what;
        juce::MemoryBlock data;
        bool recalls;    // presetValuesRecalled afterwards
        float threshold; // -40 when the tree was replaced
        // The cases differ as follows. A length running past the data is cut to the data, and
        // 0x80000010 read as unsigned is treated the same way. A length of 30 or 0 cuts the text
        // so it no longer parses, leaving the defaults. A foreign plug-in name is not recalled.
        // Another root tag takes the settings but keeps the parameters. A root name differing only
        // in case replaces the parameter tree.
        int zoomID;
    } cases[] = {
        { "own state", containerFor (own), true, -40.0f, 5 },
        { "length field longer than the data is cut to the data", containerFor (own, 100000), true, -40.0f, 5 },
        { "length field shorter than the text cuts the text", containerFor (own, 30), true, T_DEF, 1 },
        { "zero length", containerFor (own, 0), true, T_DEF, 1 },
        { "length field read as unsigned: a top bit set is cut to the data", containerFor (own, 0x80000010LL), true,
          -40.0f, 5 },
        { "foreign plug-in",
          containerFor (R"(<SavedParams PlugNameAtt="someone"><PARAM id="THRESHOLD_ID" value="-40.0"/></SavedParams>)"),
          false, T_DEF, 1 },
        { "other root keeps parameters but takes settings",
          containerFor (
              R"(<Other PlugNameAtt="zanOrvoYub" zoomID="9"><PARAM id="THRESHOLD_ID" value="-40.0"/></Other>)"),
          true, T_DEF, 9 },
        { "root name in another letter case replaces the tree",
          containerFor (
              R"(<SAVEDPARAMS PlugNameAtt="zanOrvoYub" zoomID="2"><PARAM id="THRESHOLD_ID" value="-40.0"/></SAVEDPARAMS>)"),
          true, -40.0f, 2 },
        { "garbage", juce::MemoryBlock ("\x01\x02garbage-garbage", 17), true, T_DEF, 1 },
        { "too short", juce::MemoryBlock ("VC2!\x05\x00\x00", 7), true, T_DEF, 1 },
    };

    for (const auto& c : cases)
    {
        ZanOrvoAudioProcessor p;
        p.prepareToPlay (44100.0, 256);
        // Cleared first, so each expectation reflects only what this restore set.
        p.presetValuesRecalled = false;
        p.setStateInformation (c.data.getData(), (int)c.data.getSize());
        EXPECT_EQ (p.presetValuesRecalled.load(), c.recalls) << c.what;
        EXPECT_NEAR (plainValue (p, THRESHOLD_ID), c.threshold, 1e-4f) << c.what;
        EXPECT_EQ (p.zoomID, c.zoomID) << c.what;
        EXPECT_TRUE (p.aheTime.value >= 0.0f && p.aheTime.value <= 20.0f) << c.what;
        EXPECT_TRUE (p.fZoom.value >= -60.0f && p.fZoom.value <= -6.0f) << c.what;
    }

    // A null pointer and a negative size are passed only to show they return without crashing;
    // nothing is asserted afterwards.
    ZanOrvoAudioProcessor p;
    p.setStateInformation (nullptr, 0);
    p.setStateInformation (own.toRawUTF8(), -5);
}

// Parameters missing from a document keep the values they had, whether those came from the user or
// from the user default preset. This holds both through setStateInformation and through
// applyPresetDocument.
TEST_F (ProcessorState, AParameterMissingFromAStateOrPresetKeepsItsValue)
{
    // Master +6 dB and feedback on, set by the user or by the user's default preset; then a state or a
    // preset that has no child for either. Both keep their values, the others take the document's.
    bool presetsExist = true;
    ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, nullptr, nullptr, &presetsExist));

    // Takes the element by value and deletes the MASTER and FEEDBACK children from that copy.
    auto withoutMasterAndFeedback = [] (juce::XmlElement xml)
    {
        for (const auto* id : { &MASTER_ID, &FEEDBACK_ID })
            xml.removeChildElement (xml.getChildByAttribute ("id", *id), true);
        return xml;
    };
    // A full state from another instance, with threshold -20, parsed back to XML.
    const auto frameworkWritten = []
    {
        ZanOrvoAudioProcessor other;
        setPlain (other, THRESHOLD_ID, -20.0f);
        juce::MemoryBlock block;
        other.getStateInformation (block);
        return *juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
    }();
    const auto handWritten = *juce::parseXML (
        R"(<SavedParams PlugNameAtt="zanOrvoYub"><PARAM id="THRESHOLD_ID" value="-20.0"/></SavedParams>)");

    struct Document
    {
        const char* what;
        juce::XmlElement xml;
    };
    const Document documents[] = { { "a state the framework wrote", withoutMasterAndFeedback (frameworkWritten) },
                                   { "a hand-written document", handWritten } };

    enum class Start
    {
        setByTheUser,
        userDefaultPreset
    };
    enum class Route
    {
        state,
        preset
    };

    // Eight runs in all: two documents, two ways of reaching master +6 dB with feedback on, and
    // two routes.
    for (const auto& document : documents)
        for (const auto start : { Start::setByTheUser, Start::userDefaultPreset })
            for (const auto route : { Route::state, Route::preset })
            {
                const auto what =
                    juce::String (document.what) + (route == Route::state ? " as a state" : " as a preset") +
                    (start == Start::setByTheUser ? ", values set by the user" : ", values from the user default");
                const auto userDefault = getUserDefaultPresetFile();
                // Written or deleted before the processor is built, since the constructor reads
                // the user default.
                if (start == Start::userDefaultPreset)
                    ASSERT_TRUE (userDefault.replaceWithText (
                        R"(<SavedParams PlugNameAtt="zanOrvoYub"><PARAM id="MASTER_ID" value="6.0"/><PARAM id="FEEDBACK_ID" value="1.0"/></SavedParams>)"));
                else
                    userDefault.deleteFile();

                ZanOrvoAudioProcessor p;
                p.prepareToPlay (48000.0, 512);
                if (start == Start::setByTheUser)
                {
                    setPlain (p, MASTER_ID, 6.0f);
                    setPlain (p, FEEDBACK_ID, 1.0f);
                }
                // A precondition for both starts; otherwise a kept value could not be told apart
                // from a default.
                ASSERT_EQ (plainValue (p, MASTER_ID), 6.0f) << what;

                if (route == Route::state)
                {
                    juce::MemoryBlock block;
                    juce::AudioProcessor::copyXmlToBinary (document.xml, block);
                    p.setStateInformation (block.getData(), (int)block.getSize());
                }
                else
                {
                    ASSERT_TRUE (applyPresetDocument (p, document.xml)) << what;
                }

                EXPECT_NEAR (plainValue (p, THRESHOLD_ID), -20.0f, 1e-4f) << what;
                EXPECT_EQ (plainValue (p, MASTER_ID), 6.0f) << what;
                EXPECT_EQ (plainValue (p, FEEDBACK_ID), 1.0f) << what;
                // The derived gain must follow the kept value: 6 dB gives a linear gain of about
                // 1.995.
                EXPECT_NEAR (p.masterGain.load(), std::pow (10.0f, 6.0f / 20.0f), 1e-5f)
                    << what << ": the gain applied";
                EXPECT_EQ (p.feedbackOn.load(), 1) << what;

                juce::MemoryBlock saved;
                p.getStateInformation (saved);
                const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
                // A state saved afterwards still holds the kept master value.
                EXPECT_EQ (xml->getChildByAttribute ("id", MASTER_ID)->getDoubleAttribute ("value"), 6.0) << what;
            }

    // A child that is there without a "value" still gives the parameter its default.
    ZanOrvoAudioProcessor p;
    // Separately from the loop above, a child that is present but has no "value" resets the
    // parameter to MASTER_DEF rather than keeping 6 dB.
    setPlain (p, MASTER_ID, 6.0f);
    const auto valueless =
        juce::parseXML (R"(<SavedParams PlugNameAtt="zanOrvoYub"><PARAM id="MASTER_ID"/></SavedParams>)");
    ASSERT_TRUE (applyPresetDocument (p, *valueless));
    EXPECT_EQ (plainValue (p, MASTER_ID), MASTER_DEF);
}

// Every mono and stereo combination passes the check. Only those whose input and output width
// match are applied; 5.1 in any position is rejected.
TEST_F (ProcessorState, BusLayouts)
{
    // Mono beside stereo passes the support check, so that the VST3 wrapper never swaps a host's request for a
    // layout of its own, and is never applied: the processor keeps the layout it had.
    ZanOrvoAudioProcessor p;
    using Set = juce::AudioChannelSet;
    const struct
    {
        const char* what;
        Set in, out, sideChain;
        bool supported, applied;
    } cases[] = {
        { "mono", Set::mono(), Set::mono(), Set::disabled(), true, true },
        { "stereo", Set::stereo(), Set::stereo(), Set::disabled(), true, true },
        { "mono, mono side-chain", Set::mono(), Set::mono(), Set::mono(), true, true },
        { "stereo to mono", Set::stereo(), Set::mono(), Set::disabled(), true, false },
        { "stereo, mono side-chain", Set::stereo(), Set::stereo(), Set::mono(), true, true },
        { "mono to stereo", Set::mono(), Set::stereo(), Set::disabled(), true, false },
        { "mono, stereo side-chain", Set::mono(), Set::mono(), Set::stereo(), true, true },
        { "stereo to mono, stereo side-chain", Set::stereo(), Set::mono(), Set::stereo(), true, false },
        { "stereo, stereo side-chain", Set::stereo(), Set::stereo(), Set::stereo(), true, true },
        { "mono to stereo, mono side-chain", Set::mono(), Set::stereo(), Set::mono(), true, false },
        { "5.1", Set::create5point1(), Set::create5point1(), Set::disabled(), false, false },
        { "stereo to 5.1", Set::stereo(), Set::create5point1(), Set::disabled(), false, false },
    };
    for (const auto& c : cases)
    {
        // Input bus 0 is the main input and bus 1 is the side-chain; there is one output bus.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.inputBuses.add (c.sideChain);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.supported) << c.what;

        const auto before = p.getBusesLayout();
        EXPECT_EQ (p.setBusesLayout (layout), c.applied) << c.what;
        // A refused layout must leave the previous layout fully in place.
        EXPECT_TRUE (p.getBusesLayout() == (c.applied ? layout : before)) << c.what;
    }
}

namespace
{
// Counts audioProcessorChanged notifications that report a latency change and ignores every other
// notification.
struct ChangeCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++latencyChanges;
    }
    int latencyChanges = 0;
};
} // namespace

// With look-ahead on, the latency is 40 ms at each rate whatever the look-ahead time, for example
// 44100 × 0.04 = 1764. Switching look-ahead must notify only when the latency really changes.
TEST_F (ProcessorState, LatencyFollowsTheLookAheadSwitchAndTheSampleRate)
{
    ZanOrvoAudioProcessor p;
    ChangeCounter counter;
    p.addListener (&counter);

    const struct
    {
        double rate;
        int latency;
    } rates[] = { { 44100.0, 1764 }, { 48000.0, 1920 }, { 96000.0, 3840 }, { 192000.0, 7680 } };

    p.aheOnOff.value = true;
    for (const auto& r : rates)
    {
        for (float ms : { 0.0f, 20.0f })
        {
            p.aheTime.value = ms;
            p.prepareToPlay (r.rate, 512);
            EXPECT_EQ (p.getLatencySamples(), r.latency) << r.rate << " Hz, " << ms << " ms";
        }
    }

    // Off notifies once and the first switch-on notifies once. The repeated switch-on changes
    // nothing, which gives the expected count of 2.
    counter.latencyChanges = 0;
    p.setOnOff_AHEAD (false);
    EXPECT_EQ (p.getLatencySamples(), 0);
    p.setOnOff_AHEAD (true);
    p.setOnOff_AHEAD (true);
    EXPECT_EQ (counter.latencyChanges, 2) << "switching on twice notifies once";
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    p.removeListener (&counter);
}

// After a prepare at a lower rate, the delay state and every ring position must fit the smaller
// ring. The ring must also stay within bounds while blocks are processed.
TEST_F (ProcessorState, LowerSampleRateLeavesNoPositionBeyondTheRings)
{
    ZanOrvoAudioProcessor p;
    p.prepareToPlay (192000.0, 512);
    p.setOnOff_AHEAD (true);
    const int big = p.lookAheadLength;
    for (int ch = 0; ch < 2; ++ch)
    {
        // Every position sits at the far end of the 7680-sample ring at 192 kHz, so a prepare that
        // kept them would leave them outside the 320-sample ring at 8 kHz.
        p.writeIndex[ch] = p.readIndex[ch] = (unsigned)big - 1;
        p.queueActive[ch] = true;
        p.queueHead[ch] = big - 2;
        p.queueTail[ch] = big - 1;
        p.rampEndPos[ch][(size_t)big - 1] = big - 1;
    }
    p.aheadDelay.current = p.aheadDelay.target = big - 1;
    p.aheadDelay.exact = (float)(big - 1);

    p.prepareToPlay (8000.0, 64);
    const int small = p.lookAheadLength;
    ASSERT_EQ (small, 320);
    EXPECT_LT (p.aheadDelay.current, small);
    EXPECT_LT (p.aheadDelay.target, small);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 64);
        p.processBlock (buffer, midi);
    }
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_LT (p.writeIndex[ch], (unsigned)small);
        EXPECT_LT (p.readIndex[ch], (unsigned)small);
        EXPECT_LT (p.queueHead[ch], small);
        EXPECT_LT (p.queueTail[ch], small);
        EXPECT_EQ (p.audioRing[ch].size(), (size_t)small);
    }
}

// The processor has a fixed name and no MIDI. It exposes one program called "Default" at index 0,
// ignores requests to change program, and returns an empty name for any other index.
TEST_F (ProcessorState, SmallOverrides)
{
    ZanOrvoAudioProcessor p;
    EXPECT_EQ (p.getName(), "zanOrvo_Yub");
    EXPECT_FALSE (p.acceptsMidi() || p.producesMidi() || p.isMidiEffect());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.setCurrentProgram (5);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default") << "hosts list the one program as a preset";
    for (int outside : { -1, 1, 3 })
        EXPECT_TRUE (p.getProgramName (outside).isEmpty()) << outside;
}
