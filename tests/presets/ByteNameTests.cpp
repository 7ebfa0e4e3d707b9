// Names on disk are bytes. A name that is no valid UTF-8 (a Windows euro sign 0x80 unpacked from an archive,
// the overlong pair C0 80, a lead byte with nothing after it) once made the framework's conversions size a
// string for fewer bytes than they then copied, or step past the end of the text. These run under the
// sanitizers, which see any such overrun.

#include "presets/Preferences.h"
#include "presets/PresetBrowserModel.h"
#include "presets/PresetDocument.h"
#include "presets/ScriptedPresetDialogs.h"
#include "presets/ScriptedTrash.h"
#include "shared/ZanConstants.h"
#include "support/FreshHome.h"
#include "support/ProcessorControl.h"
#include "support/ProcessorInFreshHome.h"
#include "support/RawFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Each name runs on well past its malformed bytes: a buffer sized up to them is too short for the rest,
    whatever the allocator rounds up to. */
struct ByteName
{
    const char* bytes;
    const char* shown; // as the menu shows it: each byte that starts no character as U+FFFD
};

const ByteName byteNames[] = {
    { "\x80 5 deal, from an old archive", "\xef\xbf\xbd 5 deal, from an old archive" },
    { "\xc0\x80 overlong, from an old archive", "\xef\xbf\xbd\xef\xbf\xbd overlong, from an old archive" },
    { "cut \xe0", "cut \xef\xbf\xbd" },
};

class ByteNamedPresets : public ProcessorInFreshHome
{
protected:
    void TearDown() override
    {
        model.reset();
        ProcessorInFreshHome::TearDown();
    }

    float threshold() const { return processor->valueTreeState.getRawParameterValue (THRESHOLD_ID)->load(); }

    /** A preset of the program with the given threshold, written under its raw path. */
    void writePreset (const std::string& path, float thresholdDb)
    {
        setPlain (*processor, THRESHOLD_ID, thresholdDb);
        const auto document = createPresetDocument (*processor);
        ASSERT_NE (document, nullptr);
        ASSERT_TRUE (writeRaw (path, document->toString().toStdString())) << path;
    }

    /** The names of the submenus and entries on the way to `id`, from the root. */
    static bool findPath (const PresetMenuFolder& level, int id, juce::StringArray& path)
    {
        for (const auto& entry : level.presets)
        {
            if (entry.id == id)
            {
                path.add (entry.name);
                return true;
            }
        }

        for (const auto& sub : level.subFolders)
        {
            path.add (sub.name);
            if (findPath (sub, id, path))
                return true;
            path.remove (path.size() - 1);
        }
        return false;
    }

    ScriptedPresetDialogs dialogs;
    ScriptedTrash trash;
    std::unique_ptr<PresetBrowserModel> model;
};
} // namespace

TEST_F (ByteNamedPresets, AreListedLoadedSavedAndDeletedAsAnyOther)
{
    const std::string bytes =
        juce::File (getDefaultPresetFolderPath()).getChildFile ("Bytes").getFullPathName().toStdString();
    ASSERT_EQ (::mkdir (bytes.c_str(), 0755), 0);

    struct Case
    {
        std::string path;            // of the preset file
        juce::StringArray shownPath; // submenus and entry, from the root menu
        float thresholdDb;
    };
    std::vector<Case> cases;
    float thresholdDb = -50.0f;

    for (const auto& name : byteNames)
    {
        const auto shown = juce::String::fromUTF8 (name.shown);
        // As the preset's own name, and as the name of a folder that holds one.
        cases.push_back ({ bytes + "/" + name.bytes + ".zpx", { "Bytes", shown }, thresholdDb++ });
        const std::string folder = bytes + "/" + name.bytes;
        ASSERT_EQ (::mkdir (folder.c_str(), 0755), 0);
        cases.push_back ({ folder + "/Inside.zpx", { "Bytes", shown, "Inside" }, thresholdDb++ });
    }

    for (const auto& c : cases)
        writePreset (c.path, c.thresholdDb);

    // The restore rewrites the factory tree around them and rebuilds the menu.
    model = std::make_unique<PresetBrowserModel> (*processor, dialogs, trash);
    dialogs.willAnswer (true);
    model->restoreFactory();
    EXPECT_EQ (model->getMenu().getLastId(), 54 + (int)cases.size());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shownPath.joinIntoString (" / "));
        const auto file = fileAt (c.path);
        const int id = model->getMenu().findId (file);
        ASSERT_GT (id, 1);
        EXPECT_EQ (bytesOf (model->getMenu().getFile (id)), c.path) << "the entry keeps the name's bytes";
        juce::StringArray shownPath;
        EXPECT_TRUE (findPath (model->getMenu().getRoot(), id, shownPath));
        EXPECT_EQ (shownPath, c.shownPath);

        model->loadEntry (id);
        EXPECT_FLOAT_EQ (threshold(), c.thresholdDb) << "loaded from the menu";
        EXPECT_EQ (bytesOf (processor->getPresetFile()), c.path);
        EXPECT_EQ (model->getShown().id, id);

        model->step (-1);
        setPlain (*processor, THRESHOLD_ID, -3.0f);
        model->step (+1);
        EXPECT_FLOAT_EQ (threshold(), c.thresholdDb) << "loaded with the arrows";

        // Save writes the same file, under the same name, and nothing beside it.
        const auto folder = c.path.substr (0, c.path.rfind ('/'));
        const auto before = namesIn (folder);
        setPlain (*processor, THRESHOLD_ID, -33.0f);
        model->save();
        EXPECT_TRUE (dialogs.errors.isEmpty()) << dialogs.errors.joinIntoString ("\n");
        EXPECT_EQ (namesIn (folder), before);
        setPlain (*processor, THRESHOLD_ID, -3.0f);
        model->loadEntry (id);
        EXPECT_FLOAT_EQ (threshold(), -33.0f) << "saved into the file";

        // Delete hands exactly that file to the trash.
        dialogs.willAnswer (true);
        model->deleteCurrent();
        ASSERT_FALSE (trash.trashed.isEmpty());
        EXPECT_EQ (trash.trashed[trash.trashed.size() - 1].toStdString(), c.path);
        EXPECT_FALSE (existsRaw (c.path));
        EXPECT_EQ (model->getMenu().findId (file), 0);
    }
    EXPECT_TRUE (dialogs.errors.isEmpty()) << dialogs.errors.joinIntoString ("\n");
    EXPECT_EQ (model->getMenu().getLastId(), 54);
}

TEST_F (ByteNamedPresets, ASessionShowsAndSavesThePresetItNamedBesideALookAlike)
{
    const auto folder = juce::File (getDefaultPresetFolderPath()).getFullPathName().toStdString();
    const auto cafe = folder + "/Caf\xe9.zpx";              // Latin-1, as an older system wrote it
    const auto lookAlike = folder + "/Caf\xef\xbf\xbd.zpx"; // named with the replacement character itself
    const auto earlier = folder + "/Aardvark.zpx";          // sorts before both
    writePreset (cafe, -27.0f);

    // The session: Café loaded from the menu, then saved by the host.
    model = std::make_unique<PresetBrowserModel> (*processor, dialogs, trash);
    model->loadEntry (model->getMenu().findId (fileAt (cafe)));
    ASSERT_FLOAT_EQ (threshold(), -27.0f);
    ASSERT_EQ (bytesOf (processor->getPresetFile()), cafe);
    juce::MemoryBlock session;
    processor->getStateInformation (session);

    // Later the look-alike appears, and a preset that sorts first is saved from the open editor.
    writePreset (lookAlike, -13.0f);
    setPlain (*processor, THRESHOLD_ID, -5.0f);
    dialogs.willChoose (fileAt (earlier));
    model->saveAs();
    ASSERT_EQ (bytesOf (processor->getPresetFile()), earlier);
    const auto cafeText = readRaw (cafe), lookAlikeText = readRaw (lookAlike), earlierText = readRaw (earlier);
    auto names = namesIn (folder);
    dialogs.log.clear();

    // The host reverts to the session while the editor is open.
    processor->setStateInformation (session.getData(), (int)session.getSize());
    model->bookkeepingRecalled();
    EXPECT_EQ (bytesOf (model->getMenu().getFile (model->getShown().id)), cafe) << "reverted with the editor open";
    EXPECT_FLOAT_EQ (threshold(), -27.0f);

    // The session reloaded into a new instance, whose editor then opens.
    {
        ZanOrvoAudioProcessor restored;
        restored.setStateInformation (session.getData(), (int)session.getSize());
        PresetBrowserModel shown (restored, dialogs, trash);
        const int id = shown.getShown().id;
        EXPECT_EQ (bytesOf (shown.getMenu().getFile (id)), cafe) << "reloaded into a new instance";
        EXPECT_EQ (bytesOf (restored.getPresetFile()), cafe);
        EXPECT_EQ (shown.getShown().text, shown.getMenu().getName (id));

        setPlain (restored, THRESHOLD_ID, -33.0f);
        shown.save();
        EXPECT_TRUE (dialogs.log.empty()) << dialogs.titles().joinIntoString (", ");
        EXPECT_TRUE (dialogs.errors.isEmpty()) << dialogs.errors.joinIntoString ("\n");
    }
    EXPECT_NE (readRaw (cafe), cafeText) << "Save wrote Café";
    EXPECT_NE (readRaw (cafe).find ("value=\"-33.0\""), std::string::npos);
    EXPECT_EQ (readRaw (lookAlike), lookAlikeText) << "and nothing else";
    EXPECT_EQ (readRaw (earlier), earlierText);
    EXPECT_EQ (namesIn (folder), names);

    // Café gone: the reloaded session still names it, and Save says so and writes nothing.
    ASSERT_EQ (::unlink (cafe.c_str()), 0);
    {
        ZanOrvoAudioProcessor restored;
        restored.setStateInformation (session.getData(), (int)session.getSize());
        PresetBrowserModel shown (restored, dialogs, trash);
        EXPECT_EQ (shown.getShown().text, juce::String::fromUTF8 ("Caf\xef\xbf\xbd"));
        EXPECT_EQ (bytesOf (restored.getPresetFile()), cafe);

        setPlain (restored, THRESHOLD_ID, -34.0f);
        shown.save();
        EXPECT_TRUE (dialogs.log.empty()) << dialogs.titles().joinIntoString (", ");
        ASSERT_EQ (dialogs.errors.size(), 1);
        EXPECT_TRUE (dialogs.errors[0].startsWith ("Preset not saved: " + fileAt (cafe).getFullPathName()))
            << dialogs.errors[0];
        EXPECT_TRUE (dialogs.errors[0].contains ("The file no longer exists.")) << dialogs.errors[0];
    }
    EXPECT_FALSE (existsRaw (cafe));
    EXPECT_EQ (readRaw (lookAlike), lookAlikeText);
    names.erase (cafe.substr (folder.size() + 1));
    EXPECT_EQ (namesIn (folder), names);
}

TEST_F (ByteNamedPresets, AHomeNamedInLatin1KeepsTheFactoryFolderAndTheDefaultPresetInThePreferences)
{
    const auto latin1Home = bytesOf (home) + "/Jos\xe9";
    ASSERT_EQ (::mkdir (latin1Home.c_str(), 0755), 0);
    ::setenv ("HOME", latin1Home.c_str(), 1);

    // The first instance in that home writes the factory presets there; the user restores them and saves a
    // default preset, and the preferences record both paths.
    processor = std::make_unique<ZanOrvoAudioProcessor>();
    model = std::make_unique<PresetBrowserModel> (*processor, dialogs, trash);
    dialogs.willAnswer (true);
    model->restoreFactory();
    dialogs.willAnswer (true);
    model->saveAsDefault();
    EXPECT_TRUE (dialogs.errors.isEmpty()) << dialogs.errors.joinIntoString ("\n");

    // The next instance lists the factory tree.
    model.reset();
    processor = std::make_unique<ZanOrvoAudioProcessor>();
    model = std::make_unique<PresetBrowserModel> (*processor, dialogs, trash);
    EXPECT_EQ (bytesOf (model->getMenu().getFolder()), bytesOf (juce::File (getDefaultPresetFolderPath())));
    EXPECT_EQ (model->getMenu().getLastId(), 54);

    juce::String defaultPreset;
    getAttributeFromZanOrvoPreferences (nullptr, nullptr, nullptr, &defaultPreset, nullptr);
    EXPECT_EQ (defaultPreset.toStdString(), bytesOf (getUserDefaultPresetFile()));
}

class FrameworkListing : public FreshHome
{
};

/** The listings behind the framework's file browser (the Open and Save as dialogs where no desktop dialog
    is installed) and behind its recursive find and delete. */
TEST_F (FrameworkListing, ShowsEveryNameWithItsBytesAndDeletesThem)
{
    const auto folder = home.getChildFile ("Listed");
    ASSERT_TRUE (folder.createDirectory());
    const std::string root = bytesOf (folder);
    std::set<std::string> expected;

    for (const auto& name : byteNames)
    {
        const std::string file = std::string (name.bytes) + ".zpx";
        ASSERT_TRUE (writeRaw (root + "/" + file, "<SavedParams/>"));
        ASSERT_EQ (::mkdir ((root + "/" + name.bytes).c_str(), 0755), 0);
        ASSERT_TRUE (writeRaw (root + "/" + name.bytes + "/Inside.zpx", "<SavedParams/>"));
        expected.insert (file);
        expected.insert (name.bytes);
    }

    std::set<std::string> iterated;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        iterated.insert (entry.getFile().getFileName().toStdString());
        EXPECT_TRUE (entry.getFile().exists()) << entry.getFile().getFileName();
        EXPECT_EQ (entry.isDirectory(), entry.getFile().isDirectory());
    }
    EXPECT_EQ (iterated, expected);

    // As the file browser lists a folder: on a background thread, then read from the message thread.
    juce::TimeSliceThread thread ("listing");
    thread.startThread();
    juce::WildcardFileFilter presets ("*.zpx", "*", "presets");
    juce::DirectoryContentsList list (&presets, thread);
    list.setDirectory (folder, true, true);
    for (int waited = 0; list.isStillLoading() && waited < 5000; waited += 10)
        juce::Thread::sleep (10);
    ASSERT_FALSE (list.isStillLoading());

    std::set<std::string> browsed;
    for (int i = 0; i < list.getNumFiles(); ++i)
    {
        const auto file = list.getFile (i);
        browsed.insert (file.getFileName().toStdString());
        EXPECT_TRUE (file.exists()) << file.getFileName();

        if (file.isDirectory())
        {
            EXPECT_EQ (file.findChildFiles (juce::File::findFiles, false, "*.zpx").size(), 1);
        }
    }
    EXPECT_EQ (browsed, expected);
    list.setDirectory ({}, false, false);
    thread.stopThread (1000);

    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true, "*.zpx").size(), (int)std::size (byteNames) * 2);
    EXPECT_TRUE (folder.deleteRecursively());
    EXPECT_FALSE (existsRaw (root));
}

/** The framework's UTF-8 reading, as the build patches it: a string keeps the bytes it was given, and
    reading them never goes past the terminator and never ends early. */
TEST (FrameworkText, KeepsAnyBytesAndReadsEachMalformedSequenceAsOneReplacement)
{
    constexpr juce::juce_wchar bad = 0xfffd;
    const struct
    {
        const char* bytes;
        std::vector<juce::juce_wchar> characters;
    } cases[] = {
        { "euro \x80", { 'e', 'u', 'r', 'o', ' ', bad } },
        { "\xc0\x80!", { bad, bad, '!' } }, // overlong NUL: C0 never starts a character
        { "a\xe0", { 'a', bad } },          // a lead byte just before the end
        { "\xf0\x9f\x8e", { bad } },        // cut short
        { "\xe0\x80\x80|\xed\xa0\x80|\xf4\x90\x80\x80", { bad, '|', bad, '|', bad } }, // overlong, surrogate, too big
        { "\xe0(x", { bad, '(', 'x' } },                                               // the next byte is not taken in
        { "\x80\x80\x80\x80\x80", { bad, bad, bad, bad, bad } },
        { "caf\xc3\xa9 \xf0\x9f\x8e\xb5", { 'c', 'a', 'f', 0xe9, ' ', 0x1f3b5 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.bytes, (int)std::strlen (c.bytes)));
        const std::string bytes (c.bytes);
        const bool valid = std::find (c.characters.begin(), c.characters.end(), bad) == c.characters.end();

        const juce::String fromPointer (juce::CharPointer_UTF8 (c.bytes));
        EXPECT_EQ (fromPointer.toStdString(), bytes);
        EXPECT_EQ (juce::String::fromUTF8 (c.bytes).toStdString(), bytes);
        EXPECT_EQ (juce::String (bytes).toStdString(), bytes);
        EXPECT_EQ (juce::String (fromPointer.getCharPointer(), 100).toStdString(), bytes);
        EXPECT_EQ (juce::CharPointer_UTF8::isValidString (c.bytes, (int)bytes.size()), valid);

        // Its size in UTF-8 is its bytes, which streams and copies read from the string's own buffer.
        EXPECT_EQ (fromPointer.getNumBytesAsUTF8(), bytes.size());
        juce::MemoryOutputStream stream;
        stream << fromPointer;
        stream.writeString (fromPointer);
        EXPECT_EQ (std::string (static_cast<const char*> (stream.getData()), stream.getDataSize()),
                   bytes + bytes + '\0');
        std::vector<char> copy (bytes.size() + 1, 'x');
        EXPECT_EQ (fromPointer.copyToUTF8 (copy.data(), copy.size()), copy.size());
        EXPECT_EQ (std::string (copy.data()), bytes);
        EXPECT_EQ (juce::var (fromPointer).toString().toStdString(), bytes);

        std::vector<juce::juce_wchar> read;
        std::vector<const char*> starts;
        auto p = fromPointer.getCharPointer();
        for (; !p.isEmpty(); ++p)
        {
            starts.push_back (p.getAddress());
            read.push_back (*p);
        }
        EXPECT_EQ (read, c.characters);
        EXPECT_EQ (p.getAddress(), fromPointer.toRawUTF8() + bytes.size()) << "stepping stops at the end";
        EXPECT_EQ (fromPointer.length(), (int)c.characters.size());

        for (auto back = starts.rbegin(); back != starts.rend(); ++back)
            EXPECT_EQ ((--p).getAddress(), *back) << "stepping back meets the same characters";

        auto q = fromPointer.getCharPointer();
        for (const auto expected : c.characters)
            EXPECT_EQ (q.getAndAdvance(), expected);
        EXPECT_EQ (q.getAndAdvance(), 0);
    }

    // Names that differ only in a malformed byte are different names, and different files.
    const juce::String a (juce::CharPointer_UTF8 ("x\x80")), b (juce::CharPointer_UTF8 ("x\x81"));
    EXPECT_NE (a, b);
    EXPECT_NE (juce::File ("/tmp").getChildFile (a), juce::File ("/tmp").getChildFile (b));
    EXPECT_EQ (a, juce::String (juce::CharPointer_UTF8 ("x\x80")));
}

/** A character above U+FFFF written as the two halves of its UTF-16 form: JSON's own writer escapes it so, and a
    foreign preset's XML may carry it as two references. Read back, it is that one character; a half without
    its partner names none. */
TEST (FrameworkText, ReadsTheTwoHalvesOfACharacterAboveFFFFAsThatCharacter)
{
    const std::string note = "\xf0\x9f\x8e\xb5", bad = "\xef\xbf\xbd";
    const struct
    {
        const char* json;
        const char* xml;
        std::string bytes;
    } cases[] = {
        { R"(\ud83c\udfb5)", "&#xD83C;&#xDFB5;", note },
        { R"(a\ud83C\uDFB5b)", "a&#55356;&#57269;b", "a" + note + "b" },
        { R"(\ud83c)", "&#xD83C;", bad },
        { R"(\udfb5x)", "&#xDFB5;x", bad + "x" },
        { R"(\ud83c\u0041)", "&#xD83C;&#65;", bad + "A" },
        { R"(\ud83c\ud83c\udfb5)", "&#xD83C;&#xD83C;&#xDFB5;", bad + note },
        { R"(\udfb5\ud83c)", "&#xDFB5;&#xD83C;", bad + bad },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        juce::var parsed;
        ASSERT_TRUE (juce::JSON::parse ("[\"" + juce::String (c.json) + "\"]", parsed).wasOk());
        EXPECT_EQ (parsed[0].toString().toStdString(), c.bytes);

        const auto xml = juce::parseXML ("<p v=\"" + juce::String (c.xml) + "\">" + c.xml + "</p>");
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("v").toStdString(), c.bytes);
        EXPECT_EQ (xml->getAllSubText().toStdString(), c.bytes);
    }
}

/** Two UTF-8 strings compare by their bytes, which orders valid text by its characters, across every length of
    character, as the menus sort names. */
TEST (FrameworkText, OrdersValidTextByItsCharacters)
{
    const char* const texts[] = { "",
                                  "a",
                                  "ab",
                                  "Z",
                                  "\x7f",
                                  "\xc2\x80",
                                  "\xc3\xa9",
                                  "\xc3\xa9t\xc3\xa9",
                                  "\xdf\xbf",
                                  "\xe0\xa0\x80",
                                  "\xef\xbf\xbd",
                                  "\xef\xbf\xbf",
                                  "\xf0\x90\x80\x80",
                                  "\xf0\x9f\x8e\xb5",
                                  "\xf4\x8f\xbf\xbf" };
    const auto sign = [] (int n) { return (n > 0) - (n < 0); };
    const auto characters = [] (const juce::String& s)
    { return std::u32string (reinterpret_cast<const char32_t*> (s.toUTF32().getAddress())); };

    for (const auto* a : texts)
        for (const auto* b : texts)
        {
            const auto first = juce::String (juce::CharPointer_UTF8 (a));
            const auto second = juce::String (juce::CharPointer_UTF8 (b));
            SCOPED_TRACE (juce::String::toHexString (a, (int)std::strlen (a)) + " | " +
                          juce::String::toHexString (b, (int)std::strlen (b)));
            const auto expected = sign (characters (first).compare (characters (second)));

            EXPECT_EQ (sign (first.compare (second)), expected);
            EXPECT_EQ (first == second, expected == 0);
            EXPECT_EQ (sign (first.getCharPointer().compareUpTo (second.getCharPointer(), 1)),
                       sign (characters (first).substr (0, 1).compare (characters (second).substr (0, 1))));
        }
}
