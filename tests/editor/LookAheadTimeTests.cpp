// The look-ahead time that states and presets store, against the switch that shows it as a position.

#include "support/ComponentTestKit.h"
#include "support/EditorRig.h"

#include "engine/ParameterCurves.h"
#include "presets/PresetDocument.h"

#include <cmath>

namespace
{
/** Times as states and presets carry them: on the switch's steps and between them, at both ends, and on the part
    of the curve above its knee that gives 0.0233 to 0.113 ms again, as the steps just below the knee do. */
const char* const storedTimes[] = { "0",    "0.01", "0.05", "0.0556", "0.1", "0.112", "0.25",
                                    "0.67", "1.86", "4",    "5.0",    "10",  "19.99", "20" };

class LookAheadTime : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        processor->prepareToPlay (48000.0, 512);
    }

    std::unique_ptr<juce::XmlElement> savedState()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
    }

    void restore (const juce::XmlElement& state)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        processor->setStateInformation (block.getData(), (int)block.getSize());
    }

    /** Restores the current state with the look-ahead time written as `text`, as an older session holds it. */
    void restoreTime (const juce::String& text)
    {
        auto state = savedState();
        ASSERT_NE (state, nullptr);
        state->setAttribute (AHE_ID, text);
        restore (*state);
    }

    /** The time a state saved now would hold, read back as a restore reads it. */
    float savedTime()
    {
        auto state = savedState();
        return state == nullptr ? -1.0f : (float)state->getDoubleAttribute (AHE_ID);
    }

    bool savedAsUnmodified()
    {
        auto state = savedState();
        return state != nullptr && state->getBoolAttribute (IS_ALL_PRESET_VALUES_ID);
    }

    /** Whether the switch shows the position whose time lies nearest to `ms`: no step beside it comes closer. */
    static ::testing::AssertionResult showsNearestPosition (const juce::Slider& lookAheadSwitch, float ms)
    {
        const auto distance = [ms] (double position)
        { return std::abs (ParameterCurves::lookAheadMsFromPosition ((float)position) - ms); };
        const double shown = lookAheadSwitch.getValue();
        for (const double neighbour : { shown - SWITCH_STEP, shown + SWITCH_STEP })
            if (neighbour >= 0.0 && neighbour <= AHEAD_MS_MAX && distance (neighbour) < distance (shown))
                return ::testing::AssertionFailure()
                       << "the switch shows " << shown << ", " << neighbour << " is nearer";
        return ::testing::AssertionSuccess();
    }
};

TEST_F (LookAheadTime, StaysAsStoredThroughEditorOpeningsStatesAndPresets)
{
    const auto presetFile = home.getChildFile ("look-ahead.zpx");

    for (const auto* text : storedTimes)
    {
        SCOPED_TRACE (text);
        const float stored = (float)juce::String (text).getDoubleValue();
        closeEditor();
        restoreTime (text);
        ASSERT_TRUE (savedAsUnmodified());

        for (int opening = 0; opening < 10; ++opening)
        {
            openEditor();
            closeEditor();
        }
        EXPECT_EQ (savedTime(), stored) << "after ten openings of the editor";
        EXPECT_TRUE (savedAsUnmodified()) << "the openings mark nothing";

        auto& lookAheadSwitch = openEditor().compGraph.lookAheadSwitch;
        EXPECT_TRUE (showsNearestPosition (lookAheadSwitch, stored));
        EXPECT_EQ (processor->aheadMs.load(), stored) << "the delay follows the stored time itself";

        // With the editor open: the state saved and restored, after another time was restored in between.
        const auto state = savedState();
        ASSERT_NE (state, nullptr);
        restoreTime ("7.5");
        restore (*state);
        EXPECT_EQ (savedTime(), stored) << "state restored";
        EXPECT_EQ (processor->aheadMs.load(), stored);
        EXPECT_TRUE (showsNearestPosition (lookAheadSwitch, stored));
        EXPECT_TRUE (savedAsUnmodified());

        // A preset written to a file and loaded back, the same way.
        auto preset = createPresetDocument (*processor);
        ASSERT_TRUE (preset->writeTo (presetFile));
        restoreTime ("7.5");
        const auto loaded = juce::parseXML (presetFile);
        ASSERT_NE (loaded, nullptr);
        ASSERT_TRUE (applyPresetDocument (*processor, *loaded));
        EXPECT_EQ (savedTime(), stored) << "preset loaded";
        EXPECT_EQ (processor->aheadMs.load(), stored);
        EXPECT_TRUE (showsNearestPosition (lookAheadSwitch, stored));
        EXPECT_TRUE (savedAsUnmodified());
    }
}

TEST_F (LookAheadTime, OnlyAMoveOfTheSwitchChangesItAndMarksThePreset)
{
    restoreTime ("0.0556");
    auto& ed = openEditor();
    ed.setVisible (true);
    auto& lookAheadSwitch = ed.compGraph.lookAheadSwitch;
    const double before = lookAheadSwitch.getValue();

    // A wheel step over the switch, where the invisible look-ahead button lies and hands it on.
    const auto centre = lookAheadSwitch.getBounds().getCentre();
    auto* hit = ed.getComponentAt (centre);
    ASSERT_NE (hit, nullptr);
    hit->mouseWheelMove (mouseEventAt (*hit, hit->getLocalPoint (&ed, centre).toFloat()),
                         juce::MouseWheelDetails{ 0.0f, 0.01f, false, false, false });

    const double after = lookAheadSwitch.getValue();
    ASSERT_GT (after, before);
    EXPECT_EQ (processor->aheTime.value.load(), ParameterCurves::lookAheadMsFromPosition ((float)after));
    EXPECT_EQ (savedTime(), ParameterCurves::lookAheadMsFromPosition ((float)after));
    EXPECT_FALSE (savedAsUnmodified());
}
} // namespace
