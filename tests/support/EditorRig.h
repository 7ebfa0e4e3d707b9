#pragma once

#include "editor/ZanOrvoAudioProcessorEditor.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "presets/Preferences.h"
#include "support/ProcessorInFreshHome.h"

#include <memory>

/** A processor under a fresh HOME and, on request, its editor, created and deleted the way a host does it
    (through the processor, so that the processor knows its active editor). */
class EditorRig : public ProcessorInFreshHome
{
protected:
    void TearDown() override
    {
        closeEditor();
        ProcessorInFreshHome::TearDown();
    }

    ZanOrvoAudioProcessorEditor& openEditor()
    {
        closeEditor();
        editor.reset (dynamic_cast<ZanOrvoAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        return *editor;
    }

    void closeEditor()
    {
        if (editor != nullptr)
        {
            processor->editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    /** Writes a window height into the preferences, as a text so that any value can be given. */
    void savePreferredHeight (const juce::String& height)
    {
        auto file = getPreferencesFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n<zanOrvoPreferencesTag plugin_height=\"" + height +
                                           "\" plugin_size=\"2\" presets_exist=\"1\"/>\n"));
    }

    /** The component of the editor that carries `id`, at any depth. */
    juce::Component* find (const juce::String& id) const { return findIn (*editor, id); }

    static juce::Component* findIn (juce::Component& parent, const juce::String& id)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == id)
                return child;
            if (auto* found = findIn (*child, id))
                return found;
        }
        return nullptr;
    }

    std::unique_ptr<ZanOrvoAudioProcessorEditor> editor;
};
