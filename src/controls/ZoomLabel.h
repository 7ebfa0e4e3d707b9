#pragma once

#include "controls/ZoomLabel_LAF.h"

#include <memory>

/** The zoom value label of the level display's zoom selector; it owns and draws with a `ZoomLabel_LAF`. */
class ZoomLabel : public juce::Label
{
public:
    ZoomLabel();
    ~ZoomLabel() override;

    /** Places the label (each value truncated toward zero) and sizes its tab and font for the editor scale.
        Values that are not finite leave the label as it was. */
    void setLabelBounds (float x, float y, float w, float h, float const& scale);

    std::unique_ptr<ZoomLabel_LAF> zoomLook;
};
