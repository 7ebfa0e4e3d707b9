#pragma once

#include "presets/PresetTrash.h"

/** A trash that records what it was given, moving it aside, or refuses when told to. */
class ScriptedTrash : public PresetTrash
{
public:
    bool moveToTrash (const juce::File& file, juce::String& error) override
    {
        trashed.add (file.getFullPathName());

        if (refuse)
        {
            error = "the trash is full";
            return false;
        }

        return file.moveFileTo (file.getSiblingFile (".trashed-" + file.getFileName()));
    }

    bool refuse = false;
    juce::StringArray trashed;
};
