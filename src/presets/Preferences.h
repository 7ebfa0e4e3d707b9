#pragma once

#include "presets/SafeFileWriter.h"
#include "shared/PluginSize.h"

#include <juce_core/juce_core.h>

/** The editor height and size setting that the preferences fall back to. */
constexpr float defaultPluginHeight = 421.0f;

/** Joins a special location's full path, one "/" and a relative path. */
juce::String createZanOrvoFilePath (const juce::File::SpecialLocationType& location, const juce::String& relativePath);

/** Reads the preferences file; every non-null pointer receives its value (or its default). Without a
    preferences file the height is left as the caller set it; a file that is not XML gives every
    requested value its default, the height included. */
void getAttributeFromZanOrvoPreferences (float* height, PluginSize* size, juce::String* presetFolder,
                                         juce::String* defaultPresetFile, bool* presetsExist);

/** Writes every non-null value into the preferences file, keeping the file's other attributes.
    Returns false when the file could not be written, with why in `result` when one is given; the old file
    is then left as it was. */
bool saveZanOrvoPreferences (const float* height, const PluginSize* size, const juce::String* presetFolder,
                             juce::String* defaultPresetFile, bool* presetsExist, FileWriteResult* result = nullptr);

/** The preferences file, the user's default preset file and the default preset folder. */
juce::File getPreferencesFile();
juce::File getUserDefaultPresetFile();
juce::String getDefaultPresetFolderPath();
