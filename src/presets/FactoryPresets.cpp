#include "FactoryPresets.h"

#include "presets/Preferences.h"
#include "presets/SafeFileWriter.h"
#include "shared/ZanConstants.h"

#include "ZanResources.h"

#include <cerrno>
#include <cstring>
#include <iterator>

#include <unistd.h>

namespace
{
struct PresetPlace
{
    const char* category;
    const char* subFolder;
    const char* name;
};

constexpr PresetPlace presetPlaces[] = {
    { "Bass", "", "Gentle bass" },
    { "Bass", "", "Gentle stroke" },
    { "Bass", "", "Growl boy" },
    { "Bass", "", "Like staturation" },
    { "Bass", "", "Sit down" },
    { "Drums", "", "Do it harder" },
    { "Drums", "", "Give me few dB" },
    { "Drums", "", "Squeeze it" },
    { "Drums", "", "Trans God" },
    { "Drums", "", "Whip it" },
    { "Drums", "Kick", "Big Mom" },
    { "Drums", "Kick", "Resonate" },
    { "Drums", "Kick", "Sit nice" },
    { "Drums", "Kick", "Slappy" },
    { "Drums", "Snare", "Ac snare" },
    { "Drums", "Snare", "Crash it" },
    { "Drums", "Snare", "Hit me one more time" },
    { "Drums", "Snare", "What the f" },
    { "Guitar", "", "Closer to me" },
    { "Guitar", "", "Cry blues solo" },
    { "Guitar", "", "Jam riff" },
    { "Guitar", "", "Lucky rythm" },
    { "Guitar", "Acoustic", "Gentle picking" },
    { "Guitar", "Acoustic", "Muted" },
    { "Guitar", "Acoustic", "Strumming" },
    { "MixBus", "", "Glue glue glue" },
    { "MixBus", "", "Well fitted" },
    { "Vocal", "", "Clean press" },
    { "Vocal", "", "Distorted" },
    { "Vocal", "", "Invisible" },
    { "Vocal", "", "In your face" },
    { "Vocal", "", "Nice choir" },
    { "Yub", "", "Ambientor" },
    { "Yub", "", "Analogowo" },
    { "Yub", "", "Baton" },
    { "Yub", "", "Batonik" },
    { "Yub", "", "Bogato" },
    { "Yub", "", "Brutal" },
    { "Yub", "", "Brutalek" },
    { "Yub", "", "Cukiereczek" },
    { "Yub", "", "Cyfrowo" },
    { "Yub", "", "Czule" },
    { "Yub", "", "Dziwacznie" },
    { "Yub", "", "Dziwne" },
    { "Yub", "", "Grubo" },
    { "Yub", "", "Ostro" },
    { "Yub", "", "Papryka" },
    { "Yub", "", "Pieprz" },
    { "Yub", "", "Pikatnie" },
    { "Yub", "", "Plaskacz" },
    { "Yub", "", "Rzodkiewka" },
    { "Yub", "", "Subtelnie" },
    { "Yub", "", "Walec" },
};

const juce::String defaultStateFileName{ "default_state.xml" };

struct Resource
{
    const char* data = nullptr;
    int size = 0;
};

// Looked up by the original file name: the resource compiler mangles names into identifiers and adds
// a number when two mangled names collide, so the identifiers are not a stable key.
Resource findResource (const juce::String& originalFileName)
{
    for (int i = 0; i < zanOrvo_Yub::namedResourceListSize; ++i)
    {
        const char* resourceName = zanOrvo_Yub::namedResourceList[i];

        if (originalFileName == zanOrvo_Yub::getNamedResourceOriginalFilename (resourceName))
        {
            Resource found;
            found.data = zanOrvo_Yub::getNamedResource (resourceName, found.size);
            return found;
        }
    }

    return {};
}

juce::String presetPath (const juce::String& folderPath, const FactoryPreset& preset)
{
    auto path = folderPath;

    if (!path.endsWith (dirSeparator))
        path += dirSeparator;

    path += juce::String (preset.category) + dirSeparator;

    if (*preset.subFolder != '\0')
        path += juce::String (preset.subFolder) + dirSeparator;

    return path + preset.name + PRESET_FILE_EXTENSION;
}
} // namespace

const std::vector<FactoryPreset>& getFactoryPresets()
{
    static const std::vector<FactoryPreset> presets = []
    {
        std::vector<FactoryPreset> table;
        table.reserve (std::size (presetPlaces));

        for (const auto& place : presetPlaces)
        {
            const auto resource = findResource (juce::String (place.name) + PRESET_FILE_EXTENSION);
            table.push_back ({ place.category, place.subFolder, place.name, resource.data, resource.size });
        }

        return table;
    }();

    return presets;
}

juce::String getDefaultStateText()
{
    const auto resource = findResource (defaultStateFileName);
    return juce::String::fromUTF8 (resource.data, resource.size);
}

bool createPresetFile (const char* presetText, const juce::String& filePath, FileWriteResult* result)
{
    if (presetText == nullptr || !juce::File::isAbsolutePath (filePath))
        return false;

    const auto document = juce::XmlDocument::parse (juce::String::fromUTF8 (presetText, (int)std::strlen (presetText)));

    if (document == nullptr)
        return false;

    // A link at a factory name is replaced, never followed: the file it leads to is the user's, and the
    // restore names only the factory files.
    return writeXmlFileAtomically (*document, juce::File (filePath), result, AtLink::replace);
}

bool restoreFactoryPresets (const juce::String& folderPath, FileWriteResult* firstFailure)
{
    bool allWritten = juce::File::isAbsolutePath (folderPath);
    FileWriteResult failure{ FileWriteProblem::failed, 0, {} };

    // Every write is tried; the first that fails tells why.
    auto note = [&allWritten, &failure] (bool written, const FileWriteResult& result)
    {
        if (!written && allWritten)
            failure = result;

        allWritten = written && allWritten;
    };

    // The tree is written over, never deleted first: user presets kept in it survive a restore, and
    // a folder path taken from anywhere can never cost more than the 53 factory file names.
    if (allWritten)
    {
        for (const auto& preset : getFactoryPresets())
        {
            FileWriteResult result{ FileWriteProblem::failed, 0, {} };
            note (createPresetFile (preset.text, presetPath (folderPath, preset), &result), result);
        }
    }

    // Only the file at the program's own fixed place: the preferences may name any file as the
    // default preset, and that file belongs to the user.
    const auto userDefault = getUserDefaultPresetFile();

    if (userDefault.existsAsFile())
    {
        const bool removed = ::unlink (userDefault.getFullPathName().toRawUTF8()) == 0;
        note (removed, removed ? FileWriteResult{} : writeFailureFrom (errno, true));
    }

    const float height = defaultPluginHeight;
    const PluginSize size = defaultPluginSize;
    juce::String noDefaultPreset;
    bool presetsExist = true;
    FileWriteResult result;
    note (saveZanOrvoPreferences (&height, &size, &folderPath, &noDefaultPreset, &presetsExist, &result), result);

    if (!allWritten && firstFailure != nullptr)
        *firstFailure = failure;

    return allWritten;
}
