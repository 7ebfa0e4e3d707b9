#pragma once

#include <juce_core/juce_core.h>

/** Where "Delete" puts a preset file. */
class PresetTrash
{
public:
    virtual ~PresetTrash() = default;

    /** Moves the file to the user's trash; false, with a reason in `error`, when it stays where it is. */
    virtual bool moveToTrash (const juce::File& file, juce::String& error) = 0;
};
