#pragma once

#include "controls/MySlider.h"
#include "controls/SwitchSlider_LAF.h"

#include <memory>

/** Base of the small horizontal sliders drawn as switches (hold, look-ahead and zoom). It owns the switch's
    look and is placed through `setSwitchBounds`. */
class SwitchSlider : public MySlider
{
public:
    ~SwitchSlider() override;

    /** Refreshes the value label only while `labelFollowsValue` is set. */
    void valueChanged() override;

    /** Forwards to `setSwitchBounds`. */
    void setSliderBounds (const float& x, const float& y, const float& width, const float& height,
                          const PluginSize& size) override;

    /** Places the switch in editor pixels (already scaled) and lays its look out. */
    virtual void setSwitchBounds (float const& x, float const& y, float const& w, float const& h,
                                  PluginSize const& size) = 0;

    /** A plain (non-command) press is in progress; drags move the value only while it is set. */
    bool switchDragging = false;
    /** While set, the value label shows while the pointer is over the switch and follows every change. */
    bool labelFollowsValue = false;
    std::unique_ptr<SwitchSlider_LAF> switchLook;

protected:
    explicit SwitchSlider (std::unique_ptr<SwitchSlider_LAF> look);
};
