#include "controls/BYPASS_Button.h"

#include "controls/ControlGeometry.h"

namespace
{
// Design units at scale 1: the clickable square sits 4 pixels in from the top-left corner.
constexpr float hitInset = 4.0f;
constexpr float hitSide = 28.0f;
} // namespace

BYPASS_Button::BYPASS_Button() : ZanToggle_Button (nullptr)
{
    setLookAndFeel (&bypassLook);
}

BYPASS_Button::~BYPASS_Button()
{
    // The look is a member and goes before the base destructor could detach it.
    setLookAndFeel (nullptr);
}

bool BYPASS_Button::hitTest (int x, int y)
{
    return hitArea.contains (x, y);
}

void BYPASS_Button::setButtonSize (float x, float y, float w, float h, float const& scale)
{
    if (!isFiniteLayout ({ x, y, w, h, scale }))
        return;

    bypassScale = scale;
    buttonScale = scale;
    setBounds (truncatedBounds (x, y, w, h));
    bypassLook.setButtonSize (w, h, scale);

    const auto inset = static_cast<int> (hitInset * scale);
    const auto side = static_cast<int> (hitSide * scale);
    hitArea = { inset, inset, side, side };
    bypassLook.setIconRect (hitArea.toFloat());
}
