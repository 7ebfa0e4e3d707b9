/*
 * Feeds damaged or hostile data to every path that reads saved data: host state via
 * setStateInformation, preset documents via applyPresetDocument, the user default preset read by a
 * new instance, the preferences file, and the XML and number guards directly. Most cases end in
 * expectWorkingProcessor, which checks parameters, processes noise and checks that the saved state
 * reads back. Files meant for a new instance are written after firstStart, because the first
 * instance rewrites the preset folder. Other tests check that DTDs are not expanded, that file
 * paths named in a state leave other files unchanged, and that only small regular files are read.
 */
#include "StressRig.h"
#include "presets/Preferences.h"
#include "presets/PresetDocument.h"
#include "shared/XmlParseGuard.h"
#include "support/FreshHome.h"

#include <map>

#include <sys/stat.h>

using namespace stress;

namespace
{
// Lays out bytes as AudioProcessor::copyXmlToBinary does: the magic, a 32-bit length, the text and
// a zero byte. The length field is passed separately so tests can make it disagree with the text.
juce::MemoryBlock container (const juce::MemoryBlock& text, juce::uint32 lengthField)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int)lengthField);
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock container (const juce::String& text, juce::uint32 lengthField)
{
    return container (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), lengthField);
}

// The honest case: the length field equals the text's UTF-8 byte count.
juce::MemoryBlock container (const juce::String& text)
{
    return container (text, (juce::uint32)text.getNumBytesAsUTF8());
}

// The root counts as one level, so nested(255) gives the 256 levels the guard accepts and
// nested(256) gives 257.
juce::String nested (int depth)
{
    juce::MemoryOutputStream out;
    out << "<SavedParams PlugNameAtt=\"zanOrvoYub\">";
    for (int i = 0; i < depth; ++i)
        out << "<PARAM>";
    for (int i = 0; i < depth; ++i)
        out << "</PARAM>";
    out << "</SavedParams>";
    return out.toString();
}

/** An own document whose numbers are the given text everywhere a number goes. */
juce::String documentWithNumbers (const juce::String& number)
{
    // Every root attribute and every parameter value gets the same text, so a single string
    // reaches every number reader; "1" gives the ordinary baseline document.
    juce::String text = "<SavedParams PlugNameAtt=\"zanOrvoYub\" zoomID=\"" + number + "\" fZoomID=\"" + number +
                        "\" AHE_ON_OFF_ID=\"1\" AHE_ID=\"" + number + "\" INDEX_OF_CHOOSEN_PRESET_ID=\"" + number +
                        "\" zoomOffset=\"" + number + "\">";
    for (const auto& id : { INPUT_ID, OUTPUT_ID, THRESHOLD_ID, RATIO_ID, KNEE_ID, ATTACK_ID, RELEASE_ID, HOLD_ID,
                            DIODE_ID, FILTER_FREQ_ID, FEEDBACK_ID, DRYWET_ID, MASTER_ID, ON_OFF_ID })
        text << "<PARAM id=\"" << id << "\" value=\"" << number << "\"/>";
    return text + "</SavedParams>";
}

// Spellings of NaN and infinity, values past float and double range, an integer too long for any
// type, hex, a non-number, an empty string and a value in the float subnormal range.
const char* hostileNumbers[] = { "nan",        "NaN",   "inf",    "-inf",   "1e38",
                                 "-1e38",      "1e309", "-1e309", "-5",     "99999999999999999999",
                                 "0x7fffffff", "abc",   "",       "4.2e-45" };

/** After whatever it was given, the processor must still be sane and produce finite output. */
void expectWorkingProcessor (ZanOrvoAudioProcessor& processor, const juce::String& what)
{
    // parametersSane explains any failure in why.
    juce::String why;
    EXPECT_TRUE (parametersSane (processor, why)) << what << ": " << why;
    // Whatever was read, the look-ahead time must end up finite and within 0 to 20.
    EXPECT_TRUE (std::isfinite (processor.aheTime.value) && processor.aheTime.value >= 0.0f &&
                 processor.aheTime.value <= 20.0f)
        << what << ": look-ahead time " << processor.aheTime.value;
    EXPECT_TRUE (std::isfinite (processor.fZoom.value)) << what;

    // 40 blocks of noise in [-0.5, 0.5) on all four channels. finite accumulates, so one failure
    // is reported once, with the case name.
    juce::AudioBuffer<float> buffer (4, 512);
    juce::MidiBuffer midi;
    juce::Random random (9);
    bool finite = true;
    for (int b = 0; b < 40; ++b)
    {
        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        processor.processBlock (buffer, midi);
        finite = finite && allFinite (buffer, 2);
    }
    EXPECT_TRUE (finite) << what;

    // What it saves afterwards is a state it can read again.
    juce::MemoryBlock saved;
    // The state is saved and parsed back, so a bad value that survives into the saved state would
    // fail here.
    processor.getStateInformation (saved);
    EXPECT_NE (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize()), nullptr) << what;
}

/** Names, sizes, times and contents of every file below a folder. */
std::map<juce::String, juce::String> snapshot (const juce::File& folder)
{
    // Maps each relative path to "size time contents", with empty contents for folders, so any
    // created, changed or removed entry changes the map.
    std::map<juce::String, juce::String> result;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        result[file.getRelativePathFrom (folder)] = juce::String (file.getSize()) + " " +
                                                    juce::String (file.getLastModificationTime().toMilliseconds()) +
                                                    " " + (file.isDirectory() ? "" : file.loadFileAsString());
    }
    return result;
}
} // namespace

class HostileInput : public FreshHome
{
protected:
    /** A first start writes the factory presets and with them removes any user default preset: files
        meant for the next instance to read are placed after it. */
    static void firstStart() { ZanOrvoAudioProcessor first; }

    // Stereo with a side-chain at 48 kHz and 512-sample blocks. EXPECT rather than ASSERT lets a
    // layout failure be reported while the case still runs.
    std::unique_ptr<ZanOrvoAudioProcessor> preparedProcessor()
    {
        auto processor = std::make_unique<ZanOrvoAudioProcessor>();
        EXPECT_TRUE (processor->setBusesLayout (layoutFor (2, true)));
        processor->prepareToPlay (48000.0, 512);
        return processor;
    }
};

TEST_F (HostileInput, DamagedStateContainersLeaveAWorkingProcessor)
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> cases;
    const auto own = documentWithNumbers ("1");
    const auto full = container (own);

    cases.push_back ({ "empty", {} });
    cases.push_back ({ "magic only", juce::MemoryBlock ("VC2!", 4) });
    // These cases cover a header with no text, a length far larger than the data and a length
    // smaller than the data.
    cases.push_back ({ "header only", container (juce::MemoryBlock(), 0) });
    cases.push_back ({ "length field 2^32 - 1", container (own, 0xffffffffu) });
    cases.push_back ({ "length field 1", container (own, 1) });
    // Cutting the data also drops the closing tags and the trailing zero byte.
    cases.push_back ({ "truncated in the middle", juce::MemoryBlock (full.getData(), full.getSize() / 2) });
    cases.push_back ({ "truncated by one byte", juce::MemoryBlock (full.getData(), full.getSize() - 1) });
    cases.push_back ({ "not XML", container ("this is not XML at all") });
    cases.push_back ({ "a lone start tag", container ("<SavedParams PlugNameAtt=\"zanOrvoYub\"") });

    // A multi-byte sequence cut off by the end of the text, in text and in an attribute value.
    for (const char* start :
         { "<SavedParams PlugNameAtt=\"zanOrvoYub\">", "<SavedParams PlugNameAtt=\"zanOrvoYub\" a=\"" })
    {
        juce::MemoryOutputStream text;
        text << start;
        // A lead byte that needs two continuation bytes is followed by only one, and the text ends
        // there.
        text.writeByte ((char)0xe2);
        text.writeByte ((char)0x88);
        // The length field matches the bytes written, so only the cut-off sequence is wrong.
        cases.push_back ({ juce::String ("a cut-off UTF-8 sequence after ") + start,
                           container (text.getMemoryBlock(), (juce::uint32)text.getDataSize()) });
    }

    juce::Random random (13);
    // 4096 bytes from a fixed seed, the same in every run.
    juce::MemoryBlock noise (4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char)random.nextInt (256);
    cases.push_back ({ "random bytes", noise });
    cases.push_back ({ "random bytes after the magic", container (noise, (juce::uint32)noise.getSize()) });

    for (const auto& [what, data] : cases)
    {
        // A fresh processor per case, so no case inherits state from the one before.
        auto processor = preparedProcessor();
        processor->setStateInformation (data.getData(), (int)data.getSize());
        expectWorkingProcessor (*processor, what);
    }

    // A negative byte count from a broken host.
    auto processor = preparedProcessor();
    // A valid buffer with a byte count of -1.
    processor->setStateInformation (full.getData(), -1);
    expectWorkingProcessor (*processor, "negative size");
}

TEST_F (HostileInput, HostileNumbersLeaveAWorkingProcessor)
{
    firstStart();

    // Each number goes through three readers: host state, a parsed preset document, and the user
    // default preset read by the constructor.
    for (auto* number : hostileNumbers)
    {
        const auto text = documentWithNumbers (number);
        const auto what = juce::String ("every number \"") + number + "\"";

        {
            auto processor = preparedProcessor();
            const auto state = container (text);
            processor->setStateInformation (state.getData(), (int)state.getSize());
            expectWorkingProcessor (*processor, "state with " + what);
        }
        {
            auto document = juce::parseXML (text);
            // Only the numbers are hostile; the XML itself is well formed and must parse.
            ASSERT_NE (document, nullptr) << what;
            auto processor = preparedProcessor();
            // A preset with hostile numbers is still expected to be applied, not refused.
            EXPECT_TRUE (applyPresetDocument (*processor, *document)) << what;
            expectWorkingProcessor (*processor, "preset with " + what);
        }
        {
            // Written after firstStart, so the new instance below reads it as its default preset.
            ASSERT_TRUE (getUserDefaultPresetFile().replaceWithText (text));
            auto processor = preparedProcessor();
            expectWorkingProcessor (*processor, "user default preset with " + what);
        }
    }
}

TEST_F (HostileInput, ParserGuardRefusesWhatTheParserCannotTakeSafely)
{
    const auto repeated = [] (const char* s, int n) { return juce::String::repeatedString (s, n).toStdString(); };
    // Accepted cases include declarations, comments, CDATA, mixed scripts, 256 levels, and
    // anything after a zero byte, where trailing open tags and a cut-off byte no longer count.
    // Refused cases include processing instructions inside the document, DTDs, entity
    // declarations, malformed UTF-8, and 257 or more levels, even when closing tags inside an
    // attribute value look as if they balance the depth.
    const struct
    {
        const char* what;
        std::string text;
        bool safe;
    } cases[] = {
        { "own state", documentWithNumbers ("1").toStdString(), true },
        { "declaration, comments and character data", " <?xml version=\"1.0\"?><!-- <a> --><r><![CDATA[ <b> ]]></r>",
          true },
        { "a processing instruction before text", "<r><?x?>text</r>", false },
        { "a second declaration", "<?xml version=\"1.0\"?><r><?xml version=\"1.0\"?></r>", false },
        { "text in several scripts", "<r a=\"\xc3\xbc\xe2\x88\x9e\xf0\x9f\x8e\xb9\"/>", true },
        { "256 levels", nested (255).toStdString(), true },
        { "257 levels", nested (256).toStdString(), false },
        { "100000 levels", nested (100000).toStdString(), false },
        { "closing tags hidden in a quote buy no depth",
          "<r a=\"" + repeated ("</r>", 1000) + "\">" + repeated ("<r>", 300), false },
        { "document type", "<!DOCTYPE r SYSTEM \"elsewhere.dtd\"><r/>", false },
        { "entity declaration", "<r><!ENTITY e \"x\"></r>", false },
        { "a multi-byte sequence cut off by the end", "<r>\xf0\x9f", false },
        { "a stray continuation byte", "<r>\x80</r>", false },
        { "nothing after a zero byte counts", std::string ("<r/>\0", 5) + repeated ("<r>", 1000) + "\xf0", true },
        { "empty", "", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isSafeForXmlParser (c.text.data(), c.text.size()), c.safe) << c.what;

    // The guard must not refuse the program's own state format.
    const auto own = documentWithNumbers ("1").toStdString();
    EXPECT_NE (parseXmlSafely (own.data(), own.size()), nullptr) << "the program's own documents still parse";
}

TEST_F (HostileInput, DeeplyNestedDocumentsAreRefusedByEveryReader)
{
    // nested(100000) is far past the 256-level limit.
    const auto deep = nested (100000);
    firstStart();

    // A host's saved state.
    {
        auto processor = preparedProcessor();
        const auto state = container (deep);
        processor->setStateInformation (state.getData(), (int)state.getSize());
        expectWorkingProcessor (*processor, "deep state");
    }

    // The user's default preset, read by every new instance.
    const auto userDefault = getUserDefaultPresetFile();
    // The folder may not exist yet after firstStart.
    ASSERT_TRUE (userDefault.getParentDirectory().createDirectory());
    ASSERT_TRUE (userDefault.replaceWithText (deep));
    {
        auto processor = preparedProcessor();
        expectWorkingProcessor (*processor, "deep user default preset");
    }
    // Removed so that only the preferences file is hostile in the next step.
    ASSERT_TRUE (userDefault.deleteFile());

    // The preferences file, read by every instance and every editor.
    ASSERT_TRUE (getPreferencesFile().replaceWithText (deep));
    // size starts at -1, outside 0..6, so the check below fails unless the reader stores a value
    // in range despite the broken file.
    float height = 421.0f;
    PluginSize size = -1;
    juce::String folder, defaultPreset;
    bool presetsExist = true;
    getAttributeFromZanOrvoPreferences (&height, &size, &folder, &defaultPreset, &presetsExist);
    EXPECT_TRUE (std::isfinite (height));
    EXPECT_TRUE (size >= 0 && size <= 6);
}

TEST_F (HostileInput, DocumentTypesAreNotExpandedAndOpenNoFiles)
{
    // True when THRESHOLD_ID reads within 0.01 of -42, which only the entity's PARAM element could
    // set.
    const auto thresholdIsFromTheDtd = [] (ZanOrvoAudioProcessor& processor)
    { return std::abs (processor.valueTreeState.getRawParameterValue (THRESHOLD_ID)->load() + 42.0f) < 0.01f; };

    // A state whose internal DTD hides a parameter in an entity.
    {
        auto processor = preparedProcessor();
        // The internal DTD defines entity p as a PARAM element, and the body uses &p; where a
        // parameter would go.
        const auto state =
            container ("<!DOCTYPE SavedParams [<!ENTITY p \"<PARAM id='THRESHOLD_ID' value='-42.0'/>\">]>"
                       "<SavedParams PlugNameAtt=\"zanOrvoYub\">&p;</SavedParams>");
        processor->setStateInformation (state.getData(), (int)state.getSize());
        EXPECT_FALSE (thresholdIsFromTheDtd (*processor)) << "the state's DTD was expanded";
    }

    // A DTD beside the files that would turn into a parameter change if anything read it.
    firstStart();
    // evil.dtd sits beside the default preset, so a relative SYSTEM reference from there would
    // reach it.
    const auto folder = getUserDefaultPresetFile().getParentDirectory();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("evil.dtd")
                     .replaceWithText ("<!ENTITY p \"<PARAM id='THRESHOLD_ID' value='-42.0'/>\"> <!ENTITY s \"5\">"));

    ASSERT_TRUE (getUserDefaultPresetFile().replaceWithText (
        "<!DOCTYPE SavedParams SYSTEM \"evil.dtd\"><SavedParams PlugNameAtt=\"zanOrvoYub\">&p;</SavedParams>"));
    {
        // The plain constructor reads the user default preset.
        ZanOrvoAudioProcessor processor;
        EXPECT_FALSE (thresholdIsFromTheDtd (processor)) << "the user default preset's DTD was read";
    }

    // Entity s would set plugin_size to 5 if the external DTD were read.
    ASSERT_TRUE (getPreferencesFile().replaceWithText (
        "<!DOCTYPE zanOrvoPreferencesTag SYSTEM \"evil.dtd\"><zanOrvoPreferencesTag plugin_size=\"&s;\"/>"));
    PluginSize size = -1;
    // nullptr asks for only the plugin size.
    getAttributeFromZanOrvoPreferences (nullptr, &size, nullptr, nullptr, nullptr);
    EXPECT_NE (size, 5) << "the preferences file's DTD was read";
}

TEST_F (HostileInput, PresetFilePathsAreNeverTouched)
{
    // A folder outside the program's own folders, with a file, a subfolder and nothing else.
    const auto elsewhere = home.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (elsewhere.getChildFile ("victim.zpx").replaceWithText (documentWithNumbers ("1")));
    ASSERT_TRUE (elsewhere.getChildFile ("folder").createDirectory());
    const auto before = snapshot (elsewhere);

    // The paths cover an existing file, a missing one, a folder, a path through missing folders, a
    // relative path climbing out, a tilde path and an absolute path with "..".
    const juce::String paths[] = { elsewhere.getChildFile ("victim.zpx").getFullPathName(),
                                   elsewhere.getChildFile ("missing.zpx").getFullPathName(),
                                   elsewhere.getChildFile ("folder").getFullPathName(),
                                   elsewhere.getChildFile ("new/sub/file.zpx").getFullPathName(),
                                   "../../elsewhere/victim.zpx",
                                   "~/elsewhere/victim.zpx",
                                   elsewhere.getFullPathName() + "/../elsewhere/victim.zpx" };

    for (const auto& path : paths)
    {
        auto document = juce::parseXML (documentWithNumbers ("1"));
        // The state names the path as its preset file and marks the preset as coming from outside
        // the chooser.
        document->setAttribute ("PresetFile", path);
        document->setAttribute ("IsPresetOutOfChooser", 1);

        auto processor = preparedProcessor();
        juce::MemoryBlock state;
        // The path passes through state loading, state saving and preset application, each a point
        // where the named file could be opened or written.
        juce::AudioProcessor::copyXmlToBinary (*document, state);
        processor->setStateInformation (state.getData(), (int)state.getSize());
        processor->getStateInformation (state);
        EXPECT_TRUE (applyPresetDocument (*processor, *document));
        expectWorkingProcessor (*processor, path);
    }

    // Names, sizes, times and contents must all be unchanged.
    EXPECT_EQ (snapshot (elsewhere), before) << "files named by states and presets were changed";
}

TEST_F (HostileInput, NumbersTheFrameworkCannotReadAreRefusedFirst)
{
    // Pairs each string with whether isSafeForNumberReaders accepts it; accepted ones include long
    // mantissas, huge exponents that fit an int, and text where only a leading number would be
    // read.
    const struct
    {
        const char* text;
        bool safe;
    } cases[] = {
        { "4.214420318603516", true },
        { "-0.6500000357627869", true },
        { "1e309", true },
        { "-1e-9999", true },
        { "1e00000000000000000005", true }, // leading zeros of an exponent are not read into it
        { "0000000000000000000000123.5", true },
        { "999999999", true },
        { "nan", true },
        { "/home/user/Presets/1e99999999999.zpx", true }, // only a leading number is ever read
        { "E99999999999", true },                         // no mantissa, no exponent
        { "-2147483648", true },
        { "0000000000000000000000000008198552921648689606.0", true },
        { "4.2e14420318603516", false }, // the fuzzers' find: the exponent overflows an int
        { "00E0006171178737961038280", false },
        { ".5e-12345", false },
        { "  +1.5E+99999", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isSafeForNumberReaders (c.text), c.safe) << c.text;

    // Checked after parsing, so character references and child elements do not hide a number.
    const juce::String refused[] = {
        "<SavedParams PlugNameAtt=\"zanOrvoYub\" fZoomID=\"1e&#49;4420318603516\"/>",
        "<SavedParams PlugNameAtt=\"zanOrvoYub\"><PARAM id=\"RATIO_ID\" value=\"4&#46;2e1442031860\"/></SavedParams>",
    };
    // The guard runs after parsing, so &#49; (the digit 1) and &#46; (a full stop) are seen
    // decoded as 1e14420318603516 and 4.2e1442031860 and are refused.
    for (const auto& text : refused)
        EXPECT_EQ (parseXmlSafely (text.toRawUTF8(), text.getNumBytesAsUTF8()), nullptr) << text;

    // A state with such a number is ignored: the processor keeps what it had.
    auto processor = preparedProcessor();
    // Setting -33 first makes it visible whether the refused state changed anything.
    setPlain (*processor, THRESHOLD_ID, -33.0f);
    // The state also carries a readable threshold of -12, but the hostile fZoomID on its root
    // makes the whole state refused.
    const auto state =
        container (refused[0].replace ("/>", "><PARAM id=\"THRESHOLD_ID\" value=\"-12.0\"/></SavedParams>"));
    processor->setStateInformation (state.getData(), (int)state.getSize());
    EXPECT_FLOAT_EQ (processor->valueTreeState.getRawParameterValue (THRESHOLD_ID)->load(), -33.0f);
    expectWorkingProcessor (*processor, "state with a hostile number");
}

TEST_F (HostileInput, FuzzSeedsAreReadSafelyByTheirReaders)
{
    firstStart();
    // The seed folder is named by ZAN_FUZZ_CORPUS_DIR, with "state" and "preset" subfolders.
    const juce::File corpus{ ZAN_FUZZ_CORPUS_DIR };
    int seeds = 0;

    for (const auto& seed : corpus.getChildFile ("state").findChildFiles (juce::File::findFiles, false))
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (seed.loadFileAsData (data));
        auto processor = preparedProcessor();
        processor->setStateInformation (data.getData(), (int)data.getSize());
        expectWorkingProcessor (*processor, seed.getFileName());
        ++seeds;
    }

    for (const auto& seed : corpus.getChildFile ("preset").findChildFiles (juce::File::findFiles, false))
    {
        auto processor = preparedProcessor();
        // A seed the file reader refuses is not applied; the processor must still work.
        if (auto document = parseXmlFileSafely (seed))
            applyPresetDocument (*processor, *document);
        expectWorkingProcessor (*processor, seed.getFileName());

        // Also as the user's default preset, which every new instance reads.
        ASSERT_TRUE (seed.copyFileTo (getUserDefaultPresetFile()));
        auto fresh = preparedProcessor();
        expectWorkingProcessor (*fresh, "default preset " + seed.getFileName());
        ++seeds;
    }

    // At least four seeds must be found, so a missing corpus folder fails instead of passing with
    // nothing checked.
    EXPECT_GE (seeds, 4) << "the seed corpora were not found in " << corpus.getFullPathName();
}

TEST_F (HostileInput, OnlySmallRegularFilesAreRead)
{
    const auto own = documentWithNumbers ("1");
    // Pads the own document with spaces to exactly size bytes; size must not be smaller than the
    // document.
    const auto padded = [&own] (juce::int64 size)
    { return own + juce::String::repeatedString (" ", (int)(size - (juce::int64)own.getNumBytesAsUTF8())); };

    const auto fifo = home.getChildFile ("pipe.zpx");
    // A named pipe: opening it for reading blocks until a writer appears.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto atLimit = home.getChildFile ("at-limit.zpx");
    // Exactly XML_FILE_BYTES_MAX bytes is accepted and one more is refused as too large.
    ASSERT_TRUE (atLimit.replaceWithText (padded (XML_FILE_BYTES_MAX)));
    const auto overLimit = home.getChildFile ("over-limit.zpx");
    ASSERT_TRUE (overLimit.replaceWithText (padded (XML_FILE_BYTES_MAX + 1)));
    const auto empty = home.getChildFile ("empty.zpx");
    // An empty regular file passes the size and type checks and is refused only as not XML.
    ASSERT_TRUE (empty.create());

    const struct
    {
        juce::File file;
        XmlFileProblem expected;
    } cases[] = {
        { atLimit, XmlFileProblem::none },
        { overLimit, XmlFileProblem::tooLarge },
        { fifo, XmlFileProblem::notARegularFile },                     // opening it for reading would wait for a writer
        { juce::File ("/dev/zero"), XmlFileProblem::notARegularFile }, // would never end
        { home, XmlFileProblem::notARegularFile },
        { home.getChildFile ("missing.zpx"), XmlFileProblem::missing },
        { empty, XmlFileProblem::notXml },
        { juce::File(), XmlFileProblem::missing },
    };

    for (const auto& c : cases)
    {
        auto problem = XmlFileProblem::none;
        // problem starts as none, so a reader that leaves it unset on failure is caught. A
        // document must come back exactly when no problem is expected.
        const auto document = parseXmlFileSafely (c.file, &problem);
        EXPECT_EQ (problem, c.expected) << c.file.getFullPathName();
        EXPECT_EQ (document != nullptr, c.expected == XmlFileProblem::none) << c.file.getFullPathName();
    }

    // A new instance whose default preset is a pipe starts from the built-in state instead of hanging.
    firstStart();
    // After firstStart the default preset path becomes a named pipe, so a constructor that opened
    // it would block forever.
    ASSERT_EQ (::mkfifo (getUserDefaultPresetFile().getFullPathName().toRawUTF8(), 0600), 0);
    auto processor = preparedProcessor();
    expectWorkingProcessor (*processor, "a pipe as the default preset");
}
