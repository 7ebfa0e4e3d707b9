/*
 * Zoom value label that owns and installs its look, detaches it on destruction, and sizes the tab
 * after placing itself.
 */
#include "controls/ZoomLabel.h"

#include "controls/ControlGeometry.h"

ZoomLabel::ZoomLabel() : zoomLook (std::make_unique<ZoomLabel_LAF>())
{
    setLookAndFeel (zoomLook.get());
}

ZoomLabel::~ZoomLabel()
{
    setLookAndFeel (nullptr);
}

void ZoomLabel::setLabelBounds (float x, float y, float w, float h, float const& scale)
{
    if (!isFiniteLayout ({ x, y, w, h, scale }))
        return;

    setBounds (truncatedBounds (x, y, w, h));
    zoomLook->setTabBounds (w, h, scale);
}
