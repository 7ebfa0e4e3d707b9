#pragma once

#include "controls/GlobalHeight.h"
#include "controls/MySlider.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "shared/ZanConstants.h"
#include "support/FreshHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <vector>

/** A bare processor holding the plug-in's real parameter layout, for controls to bind to. */
class ParameterHost : public juce::AudioProcessor
{
public:
    ParameterHost() : tree (*this, nullptr, "PARAMETERS", ZanOrvoAudioProcessor::createParameterLayout()) {}

    const juce::String getName() const override { return "ParameterHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

/** Records what a host hears from the parameters: gesture begins and ends and value changes, in order. */
class HostRecorder : public juce::AudioProcessorParameter::Listener
{
public:
    enum class Kind
    {
        begin,
        value,
        end
    };

    struct Event
    {
        Kind kind;
        int parameterIndex;
        float value;
    };

    void parameterValueChanged (int index, float newValue) override
    {
        events.push_back ({ Kind::value, index, newValue });
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ({ starting ? Kind::begin : Kind::end, index, 0.0f });
    }

    int count (Kind kind, int index) const
    {
        int n = 0;
        for (const auto& e : events)
            n += (e.kind == kind && e.parameterIndex == index) ? 1 : 0;
        return n;
    }

    int countAll (Kind kind) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == kind ? 1 : 0;
        return n;
    }

    /** What the parameter `index` told the host, in order. */
    std::vector<Kind> sequence (int index) const
    {
        std::vector<Kind> kinds;
        for (const auto& e : events)
            if (e.parameterIndex == index)
                kinds.push_back (e.kind);
        return kinds;
    }

    /** Every value arrived while a gesture of its parameter was open, and no gesture is left open. */
    bool valuesInsideGestures() const
    {
        std::map<int, int> open;
        for (const auto& e : events)
        {
            if (e.kind == Kind::begin)
                ++open[e.parameterIndex];
            else if (e.kind == Kind::end)
                --open[e.parameterIndex];
            else if (open[e.parameterIndex] <= 0)
                return false;
        }
        for (const auto& [index, depth] : open)
            if (depth != 0)
                return false;
        return true;
    }

    std::vector<Event> events;
};

/** A fresh HOME, a parameter tree of the real ranges with a recorder on every parameter, and the editor's
    scale restored after each test. */
class SliderTest : public FreshHome
{
protected:
    void SetUp() override
    {
        FreshHome::SetUp();
        host = std::make_unique<ParameterHost>();
        for (auto* p : host->getParameters())
            p->addListener (&recorder);
        GlobalHeight::getInstance().set (ZAN_DESIGN_HEIGHT);
    }

    void TearDown() override
    {
        for (auto* p : host->getParameters())
            p->removeListener (&recorder);
        host.reset();
        GlobalHeight::getInstance().set (ZAN_DESIGN_HEIGHT);
        FreshHome::TearDown();
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *host->tree.getParameter (id); }

    float plainValue (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    /** Sets a parameter as the host would, outside any test recording. */
    void setPlain (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        recorder.events.clear();
    }

    int indexOf (const juce::String& id) { return parameter (id).getParameterIndex(); }

    /** Binds a control as the editor does: attachment, range and default. */
    void bind (MySlider& slider, const juce::String& id)
    {
        slider.setParamAttachment (&host->tree, id);
        auto& p = parameter (id);
        slider.paramRange = &p.getNormalisableRange();
        slider.defaultValue = p.convertFrom0to1 (p.getDefaultValue());
        recorder.events.clear();
    }

    std::unique_ptr<ParameterHost> host;
    HostRecorder recorder;
};

/** Synthesised pointer input for one control: events as the framework would deliver them. */
class Pointer
{
public:
    explicit Pointer (juce::Component& c) : target (c) {}

    static constexpr auto left = juce::ModifierKeys::leftButtonModifier;
    static constexpr auto shift = juce::ModifierKeys::shiftModifier;
    static constexpr auto alt = juce::ModifierKeys::altModifier;
    static constexpr auto command = juce::ModifierKeys::commandModifier;

    void press (juce::Point<float> at, int mods = 0)
    {
        downAt = at;
        target.mouseDown (event (at, mods | left));
    }

    void dragTo (juce::Point<float> at, int mods = 0) { target.mouseDrag (event (at, mods | left)); }

    void release (juce::Point<float> at, int mods = 0) { target.mouseUp (event (at, mods)); }

    void enter() { target.mouseEnter (event ({}, 0)); }

    void exit() { target.mouseExit (event ({}, 0)); }

    void doubleClick (juce::Point<float> at) { target.mouseDoubleClick (event (at, left, 2)); }

    /** A wheel event; each one gets its own time stamp unless one is given. */
    void wheel (float deltaX, float deltaY, int mods = 0, bool reversed = false, juce::int64 timeMs = -1)
    {
        juce::MouseWheelDetails details{};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = reversed;
        details.isSmooth = false;
        details.isInertial = false;
        const auto time = juce::Time (timeMs >= 0 ? timeMs : ++clock);
        target.mouseWheelMove (event (target.getLocalBounds().getCentre().toFloat(), mods, 1, time), details);
    }

    /** Keys pressed or released without moving the pointer. */
    void keys (int mods) { target.modifierKeysChanged (juce::ModifierKeys (mods)); }

private:
    juce::MouseEvent event (juce::Point<float> at, int mods, int clicks = 1, juce::Time time = juce::Time (1))
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (mods),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, time, downAt, time, clicks,
                                 false);
    }

    juce::Component& target;
    juce::Point<float> downAt;
    juce::int64 clock = 1000;
};
