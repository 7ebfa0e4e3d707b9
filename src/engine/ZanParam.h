#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <type_traits>

/** Listens to one parameter and hands its plain value to a conversion function.

    Runs on whatever thread changed the parameter: the message thread for the editor, states and presets,
    a host thread (often the audio thread) for automation.
*/
template <typename T> class ZanParam : public juce::AudioProcessorParameter::Listener
{
public:
    using ValueType = std::remove_cv_t<std::remove_reference_t<T>>;

    ZanParam (juce::RangedAudioParameter* p, std::function<void (T)> cb) : parameter (p), callback (std::move (cb))
    {
        jassert (parameter != nullptr && callback);
        parameter->addListener (this);
    }

    ~ZanParam() override { parameter->removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        // A host can send NaN or infinity as automation: the conversions would carry it into the curve, the
        // ramps and the fast maths, so such a value is ignored and the setting stays where it was.
        const float plain = parameter->getNormalisableRange().convertFrom0to1 (parameter->getValue());
        if (!std::isfinite (plain))
            return;
        if constexpr (std::is_same_v<ValueType, bool>)
            callback (plain != 0.0f);
        else
            callback (plain);
    }

    void parameterGestureChanged (int, bool) override {}

    juce::RangedAudioParameter* parameter;
    std::function<void (T)> callback;

    JUCE_DECLARE_NON_COPYABLE (ZanParam)
};
