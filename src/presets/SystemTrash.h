#pragma once

#include "presets/PresetTrash.h"

/** The desktop's trash: on Linux through GIO, which writes the trash information file and uses the
    trash folder of the file's own device as file managers do; elsewhere through the framework. */
class SystemTrash : public PresetTrash
{
public:
    bool moveToTrash (const juce::File& file, juce::String& error) override;
};
