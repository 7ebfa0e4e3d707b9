/*
 * Provides the editor's resize corner. Plain drags go to the framework's corner handling, and the
 * shared atomic resizing flag stays raised while they run. A press with the command modifier
 * instead snaps the editor back to its design size. raisedFlag remembers that this corner set the
 * flag, so the destructor can clear it. resetPressed makes the drag and release that follow a
 * reset skip the framework's handling. setCornerBounds rebuilds the triangle that paint fills.
 */
#include "editor/ZanCorner.h"

#include "controls/ControlGeometry.h"
#include "shared/ZanConstants.h"
#include "shared/ZanPalette.h"

namespace
{
// Gives the corner a visible triangle before setCornerBounds first runs.
constexpr float initialSide = 20.0f; // pixels, until the first layout
} // namespace

ZanCorner::ZanCorner (juce::Component* editor, juce::ComponentBoundsConstrainer* boundsConstrainer,
                      std::atomic<bool>* flag)
    : juce::ResizableCornerComponent (editor, boundsConstrainer), editorRef (editor), resizingFlag (flag)
{
    buildTriangle (initialSide);
}

ZanCorner::~ZanCorner()
{
    // Clears the flag only if this corner is the one that raised it.
    if (raisedFlag)
        setResizing (false);
}

void ZanCorner::setResizing (bool resizing)
{
    // A null flag pointer is tolerated; raisedFlag still records the request.
    if (resizingFlag != nullptr)
        resizingFlag->exchange (resizing);
    raisedFlag = resizing;
}

void ZanCorner::resetEditorSize()
{
    // The SafePointer is null once the editor is gone, so a late reset does nothing. Otherwise the
    // editor keeps its position and takes the design width and height.
    if (editorRef != nullptr)
        editorRef->setBounds (editorRef->getX(), editorRef->getY(), (int)ZAN_DESIGN_WIDTH, (int)ZAN_DESIGN_HEIGHT);
}

void ZanCorner::mouseExit (const juce::MouseEvent&)
{
    // Also drops a pending reset. If a drag carries on after the exit, mouseDrag raises the flag
    // again.
    setResizing (false);
    resetPressed = false;
}

void ZanCorner::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isCommandDown())
    {
        // Returns before the framework's mouseDown, so no resize drag starts and the flag stays
        // down.
        resetEditorSize();
        resetPressed = true;
        return;
    }

    setResizing (true);
    juce::ResizableCornerComponent::mouseDown (e);
}

void ZanCorner::mouseDrag (const juce::MouseEvent& e)
{
    // After a reset press, the whole drag is ignored until mouseUp clears the mark.
    if (resetPressed)
        return;

    // Holding the modifier during a drag resets the size on every move instead of resizing.
    if (e.mods.isCommandDown())
    {
        resetEditorSize();
        return;
    }

    // Raises the flag again if an exit cleared it in the middle of the drag.
    if (resizingFlag != nullptr && !resizingFlag->load())
        setResizing (true);
    juce::ResizableCornerComponent::mouseDrag (e);
}

void ZanCorner::mouseUp (const juce::MouseEvent& e)
{
    // Every release clears the flag, whether or not a reset press began it.
    setResizing (false);
    if (resetPressed)
    {
        resetPressed = false;
        return;
    }

    juce::ResizableCornerComponent::mouseUp (e);
}

void ZanCorner::paint (juce::Graphics& g)
{
    g.setColour (ZAN_BEIGE);
    g.fillPath (cornerPath);
}

void ZanCorner::setCornerBounds (float x, float y, float side)
{
    if (!isFiniteLayout ({ x, y, side }))
        return;

    buildTriangle (side);
    setBounds (truncatedBounds (x, y, side, side));
}

void ZanCorner::buildTriangle (float side)
{
    cornerPath.clear();
    // Runs bottom-left to bottom-right to top-right and closes, filling the lower-right half of
    // the square.
    cornerPath.startNewSubPath (0.0f, side);
    cornerPath.lineTo (side, side);
    cornerPath.lineTo (side, 0.0f);
    cornerPath.closeSubPath();
}
