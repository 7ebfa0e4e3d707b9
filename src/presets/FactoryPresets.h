#pragma once

#include "presets/SafeFileWriter.h"

#include <juce_core/juce_core.h>

#include <vector>

/** One embedded factory preset and where it is written under the default preset folder. */
struct FactoryPreset
{
    const char* category;
    const char* subFolder; // empty for presets directly in the category folder
    const char* name;
    const char* text; // zero-terminated; null only if the resource is missing from the build
    int textSize;
};

/** The 53 factory presets in writing order. */
const std::vector<FactoryPreset>& getFactoryPresets();

/** The built-in default state text, used when the user has no usable default preset. */
juce::String getDefaultStateText();

/** Writes the 53 factory presets under folderPath (over any files of the same names, keeping every other
    file), deletes the user's default preset file and records in the preferences that the presets exist.
    Returns true when every preset and the preferences were written; otherwise `firstFailure`, when given,
    receives why the first write that failed did. */
bool restoreFactoryPresets (const juce::String& folderPath, FileWriteResult* firstFailure = nullptr);

/** Writes one preset text to filePath in the program's text form. Returns false when it could not, with
    why in `result` when one is given. */
bool createPresetFile (const char* presetText, const juce::String& filePath, FileWriteResult* result = nullptr);
