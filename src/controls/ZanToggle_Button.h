#pragma once

#include "controls/MyToggle_Button.h"
#include "controls/ZanTooggleButton_LAF.h"

/** An icon toggle button that owns and draws with a toggle look. */
class ZanToggle_Button : public MyToggle_Button
{
public:
    /** Takes ownership of `look` and draws with it; a button without a look uses the framework's. */
    explicit ZanToggle_Button (std::unique_ptr<ZanTooggleButton_LAF> look);
    ~ZanToggle_Button() override;

    /** Places the button and has its look build the icon for the new size. */
    void setButtonSize (float x, float y, float w, float h, float const& scale) override;

    std::unique_ptr<ZanTooggleButton_LAF> buttonLook;
};
