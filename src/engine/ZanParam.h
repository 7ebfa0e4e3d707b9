#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <type_traits>

/** Listens to one parameter and hands its plain value to a conversion function.

    Runs on whatever thread changed the parameter: the message thread for the editor, states and presets,
    a host thread (often the audio thread) for automation.
*/
template <typename T>
class ZanParam : public juce::AudioProcessorParameter::Listener
{
public:
    using ValueType = std::remove_cv_t<std::remove_reference_t<T>>;

    ZanParam (juce::RangedAudioParameter* p, std::function<void (T)> cb)
        : parameter (p), callback (std::move (cb))
    {
        jassert (parameter != nullptr && callback);
        parameter->addListener (this);
    }

    ~ZanParam() override { parameter->removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        const float plain = parameter->getNormalisableRange().convertFrom0to1 (parameter->getValue());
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
