#include "editor/GraphHandles.h"

#include "controls/ControlGeometry.h"

namespace
{
// The number column inside the container, design values at scale 1; its width adds the editor's margin.
constexpr float designWindowX = 25.0f;
constexpr float designWindowY = 25.0f;
constexpr float designWindowWidth = 20.0f;
constexpr float designWindowHeight = 315.0f;
} // namespace

GraphHandles::GraphHandles (GraphWindow& window) : graphWindow (&window)
{
    setComponentID ("graphHandles");
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (window);
}

void GraphHandles::setHandlesBounds (float x, float y, float w, float h, float s, float margin)
{
    if (!isFiniteLayout ({ x, y, w, h, s, margin }))
        return;

    graphWindow->setWindowBounds (designWindowX * s, designWindowY * s, designWindowWidth * s + margin,
                                  designWindowHeight * s, s);
    setBounds (truncatedBounds (x, y, w, h));
}
