#pragma once

#include "editor/GraphWindow.h"

/** Plain container of the display's decibel numbers. It draws nothing and takes no mouse events of its own,
    so the controls it overlaps stay usable. */
class GraphHandles : public juce::Component
{
public:
    /** Shows `window` as its child. */
    explicit GraphHandles (GraphWindow& window);

    /** Places the container (editor coordinates, each value truncated toward zero) and the number column
        inside it for the editor scale and the editor's scaled margin. Values that are not finite leave both
        as they were. */
    void setHandlesBounds (float x, float y, float w, float h, float scale, float margin);

    GraphWindow* graphWindow;
};
