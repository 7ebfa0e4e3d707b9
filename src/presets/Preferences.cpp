#include "Preferences.h"

#include "presets/SafeFileWriter.h"
#include "shared/EscapedBytes.h"
#include "shared/XmlParseGuard.h"
#include "shared/ZanConstants.h"

#include <cmath>

namespace
{
const juce::Identifier heightAttribute{ "plugin_height" };
const juce::Identifier sizeAttribute{ "plugin_size" };
const juce::Identifier presetFolderAttribute{ "preset_dir_path" };
const juce::Identifier defaultPresetAttribute{ "default_preset_file" };
const juce::Identifier presetsExistAttribute{ "presets_exist" };

// A path that is no valid UTF-8 would come back from XML with replacement characters in place of its bytes,
// naming another folder or none: such a path keeps its bytes in these besides the text that older versions
// read (see setBytesAttribute).
const juce::Identifier presetFolderBytesAttribute{ "preset_dir_path_bytes" };
const juce::Identifier defaultPresetBytesAttribute{ "default_preset_file_bytes" };

constexpr float minHeight = 223.0f;
constexpr float maxHeight = 892.0f;
constexpr PluginSize maxSize = 6;

float heightFrom (const juce::XmlElement& root)
{
    if (!root.hasAttribute (heightAttribute))
        return defaultPluginHeight;

    const double stored = root.getDoubleAttribute (heightAttribute);

    // Tested as a double first: narrowing an out-of-range or non-finite double to float is undefined.
    if (!std::isfinite (stored) || stored > (double)maxHeight + 1.0 || stored < (double)minHeight - 1.0)
        return defaultPluginHeight;

    const auto height = (float)stored;
    return height > maxHeight || height < minHeight ? defaultPluginHeight : height;
}

// C atoi reading (leading blanks, a sign, leading digits, 0 without digits), but stopping as soon as the
// number has left the size range, so that a long digit string cannot overflow.
PluginSize sizeFrom (const juce::XmlElement& root)
{
    if (!root.hasAttribute (sizeAttribute))
        return defaultPluginSize;

    const auto text = root.getStringAttribute (sizeAttribute);
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    int magnitude = 0;

    for (; juce::CharacterFunctions::isDigit (*p); ++p)
    {
        magnitude = magnitude * 10 + (int)(*p - '0');

        if (magnitude > maxSize)
            return defaultPluginSize;
    }

    // The stored number is tested as unsigned: any negative value is out of range.
    return negative && magnitude > 0 ? defaultPluginSize : magnitude;
}
} // namespace

juce::String createZanOrvoFilePath (const juce::File::SpecialLocationType& location, const juce::String& relativePath)
{
    auto path = juce::File::getSpecialLocation (location).getFullPathName();

    if (path.getLastCharacter() == dirSeparator[0])
        return path + relativePath;

    return path + dirSeparator + relativePath;
}

juce::File getPreferencesFile()
{
    return juce::File (createZanOrvoFilePath (juce::File::userApplicationDataDirectory,
                                              ZANORVO_APP_SUPPORT + ZANORVO_APP_SUPPORT_FILE));
}

juce::File getUserDefaultPresetFile()
{
    return juce::File (createZanOrvoFilePath (juce::File::userApplicationDataDirectory,
                                              ZANORVO_APP_SUPPORT + ZANORVO_DEF_PRESET_FILE));
}

juce::String getDefaultPresetFolderPath()
{
    return createZanOrvoFilePath (juce::File::userApplicationDataDirectory, ZANORVO_DEF_PRESETS_PATH);
}

void getAttributeFromZanOrvoPreferences (float* height, PluginSize* size, juce::String* presetFolder,
                                         juce::String* defaultPresetFile, bool* presetsExist)
{
    const auto file = getPreferencesFile();

    if (!file.existsAsFile())
    {
        // The height stays as the caller set it: only an existing file can say otherwise.
        if (size != nullptr)
            *size = defaultPluginSize;
        if (presetFolder != nullptr)
            *presetFolder = getDefaultPresetFolderPath();
        if (defaultPresetFile != nullptr)
            *defaultPresetFile = {};
        if (presetsExist != nullptr)
            *presetsExist = false;
        return;
    }

    // A damaged file reads like a root without attributes, so every requested value still gets one.
    auto parsed = parseXmlFileSafely (file);
    const juce::XmlElement empty{ zanOrvoPreferencesTag };
    const auto& root = parsed != nullptr ? *parsed : empty;

    if (height != nullptr)
        *height = heightFrom (root);
    if (size != nullptr)
        *size = sizeFrom (root);
    if (presetFolder != nullptr)
        *presetFolder = root.hasAttribute (presetFolderAttribute)
                            ? getBytesAttribute (root, presetFolderAttribute, presetFolderBytesAttribute)
                            : getDefaultPresetFolderPath();
    if (defaultPresetFile != nullptr)
        *defaultPresetFile = getBytesAttribute (root, defaultPresetAttribute, defaultPresetBytesAttribute);
    if (presetsExist != nullptr)
        *presetsExist = root.getBoolAttribute (presetsExistAttribute, false);
}

bool saveZanOrvoPreferences (const float* height, const PluginSize* size, const juce::String* presetFolder,
                             juce::String* defaultPresetFile, bool* presetsExist, FileWriteResult* result)
{
    const auto file = getPreferencesFile();
    std::unique_ptr<juce::XmlElement> root;

    if (file.existsAsFile())
    {
        root = parseXmlFileSafely (file);

        // Another program's file (or a damaged one) is replaced, not merged into.
        if (root != nullptr && !root->getTagName().equalsIgnoreCase (zanOrvoPreferencesTag))
            root.reset();
    }

    const bool isNewRoot = root == nullptr;

    if (isNewRoot)
        root = std::make_unique<juce::XmlElement> (zanOrvoPreferencesTag);

    if (height != nullptr)
        root->setAttribute (heightAttribute, (double)*height);
    if (size != nullptr)
        root->setAttribute (sizeAttribute, *size);
    if (presetFolder != nullptr)
        setBytesAttribute (*root, presetFolderAttribute, presetFolderBytesAttribute, *presetFolder);
    if (defaultPresetFile != nullptr)
        setBytesAttribute (*root, defaultPresetAttribute, defaultPresetBytesAttribute, *defaultPresetFile);
    if (presetsExist != nullptr)
        root->setAttribute (presetsExistAttribute, *presetsExist ? 1 : 0);

    const bool anyValueGiven = height != nullptr || size != nullptr || presetFolder != nullptr ||
                               defaultPresetFile != nullptr || presetsExist != nullptr;

    if (isNewRoot || anyValueGiven)
        root->setAttribute (PLUGIN_NAME_ATTRIBUTE, ZAN_ORVO_YUB_NAME);

    return writeXmlFileAtomically (*root, file, result);
}
