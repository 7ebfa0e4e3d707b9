/*
 * Builds the toggle base so that its buttons never take the keyboard focus.
 */
#include "controls/MyToggle_Button.h"

MyToggle_Button::MyToggle_Button()
{
    setWantsKeyboardFocus (false);
}
