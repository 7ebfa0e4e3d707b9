#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The editor's resize corner: the framework's corner drag through the editor's constrainer, drawn as a beige
    triangle. While a drag is under way it raises the processor's `editorIsResizing`, which keeps the audio
    thread from storing meter values; a command-click (Ctrl-click on Linux) puts the window back to its design
    size. Message thread only. */
class ZanCorner : public juce::ResizableCornerComponent
{
public:
    /** `editor` is the window to resize; `resizingFlag` the processor's `editorIsResizing`. */
    ZanCorner (juce::Component* editor, juce::ComponentBoundsConstrainer* boundsConstrainer,
               std::atomic<bool>* resizingFlag);

    /** Clears the flag when the window closes in the middle of a drag, or no later meter would move. */
    ~ZanCorner() override;

    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** Rebuilds the triangle for a corner `side` pixels square and places the corner at (x, y) in the
        editor. Values that are not finite leave the corner as it was. */
    void setCornerBounds (float x, float y, float side);

    juce::Path cornerPath;
    juce::Component::SafePointer<juce::Component> editorRef;
    bool resetPressed = false;
    std::atomic<bool>* resizingFlag = nullptr;

private:
    /** This corner raised the flag and has not cleared it since. */
    bool raisedFlag = false;

    void setResizing (bool resizing);
    void resetEditorSize();
    void buildTriangle (float side);
};
