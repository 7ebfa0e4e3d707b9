/*
 * Toggle button that owns its look: the constructor installs it, the destructor detaches it first,
 * and `setButtonSize` forwards the size and scale to it.
 */
#include "controls/ZanToggle_Button.h"

#include "controls/ControlGeometry.h"

ZanToggle_Button::ZanToggle_Button (std::unique_ptr<ZanTooggleButton_LAF> look) : buttonLook (std::move (look))
{
    setLookAndFeel (buttonLook.get());
}

ZanToggle_Button::~ZanToggle_Button()
{
    setLookAndFeel (nullptr);
}

void ZanToggle_Button::setButtonSize (float x, float y, float w, float h, float const& scale)
{
    if (!isFiniteLayout ({ x, y, w, h, scale }))
        return;

    buttonScale = scale;
    setBounds (truncatedBounds (x, y, w, h));
    if (buttonLook != nullptr)
        buttonLook->setButtonSize (w, h, scale);
}
