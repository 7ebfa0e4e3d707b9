/*
 * Lists each control kind that drives a parameter, with its parameter ID, the bounds the tests
 * place it at, and the pointer offset that raises its value: upward for the knobs and the fader,
 * rightward for the hold switch. make returns a new, unbound control on each call, so loops can
 * build a fresh one for every case.
 */
#pragma once

#include "controls/LinearSlider.h"
#include "controls/MasterSlider.h"
#include "controls/RatioSlider.h"
#include "controls/RotarySlider.h"
#include "controls/SwitchHold.h"
#include "controls/SwitchLookAH.h"
#include "controls/SwitchZoom.h"
#include "shared/ZanConstants.h"

#include <functional>
#include <memory>

/** One kind of parameter control, as the editor builds and places it, with the pointer movement that raises
    its value. */
struct SliderKind
{
    const char* name;
    std::function<std::unique_ptr<MySlider>()> make;
    juce::String parameterID;
    juce::Rectangle<float> bounds;
    juce::Point<float> raise;
};

/* The knob on THRESHOLD_ID comes first, and the gesture tests rely on that order through front(). */
inline std::vector<SliderKind> parameterSliderKinds()
{
    return {
        { "knob", [] { return std::make_unique<RotarySlider>(); }, THRESHOLD_ID, { 0, 0, 70, 70 }, { 0, -40 } },
        { "ratio", [] { return std::make_unique<RatioSlider>(); }, RATIO_ID, { 0, 0, 70, 70 }, { 0, -40 } },
        { "master", [] { return std::make_unique<MasterSlider>(); }, MASTER_ID, { 0, 0, 40, 40 }, { 0, -40 } },
        { "fader", [] { return std::make_unique<LinearSlider>(); }, INPUT_ID, { 0, 0, 30, 292 }, { 0, -40 } },
        { "hold switch", [] { return std::make_unique<SwitchHold>(); }, HOLD_ID, { 0, 0, 60, 16 }, { 20, 0 } },
    };
}
