// Bytes from a file on disk: read as the preferences file, then read as a preset file would be and
// applied as a preset document. The preferences must come back within their ranges and the processor must go on
// producing finite output.

#include "FuzzSupport.h"
#include "presets/Preferences.h"
#include "presets/PresetDocument.h"
#include "shared/XmlParseGuard.h"

#include <cmath>

namespace
{
// Heights that the preferences may hand to an editor; anything else reads as the default.
constexpr float smallestHeight = 223.0f;
constexpr float largestHeight = 892.0f;
constexpr PluginSize largestSize = 6;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::startFramework();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t numBytes)
{
    const auto preferences = getPreferencesFile();
    fuzz::require (preferences.getParentDirectory().createDirectory().wasOk(), "no preferences folder");
    fuzz::require (preferences.replaceWithData (data, numBytes), "cannot write the preferences file");

    float height = 421.0f;
    PluginSize size = -1;
    juce::String presetFolder, defaultPreset;
    bool presetsExist = false;
    getAttributeFromZanOrvoPreferences (&height, &size, &presetFolder, &defaultPreset, &presetsExist);
    fuzz::require (height >= smallestHeight && height <= largestHeight, "preferred height out of range");
    fuzz::require (size >= 0 && size <= largestSize, "preferred size out of range");

    // Each input starts without preferences, whatever the one before left.
    preferences.deleteFile();

    if (auto document = parseXmlSafely (data, numBytes))
    {
        auto processor = fuzz::makePreparedProcessor();
        applyPresetDocument (*processor, *document);
        fuzz::requireFiniteOutput (*processor);
    }

    return 0;
}
