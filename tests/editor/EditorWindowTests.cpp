/*
 * These tests cover how the editor window opens, resizes and closes. They read the saved height
 * back from the preferences file and drive the resize corner with synthetic mouse events. Further
 * checks look at the flags the processor keeps about the editor and at which editor owns the links
 * to the processor's controls. One fixture puts the editor on a real desktop and drives it with
 * the display server's own pointer and keyboard; when no display exists, it skips its test.
 */
#include "support/ComponentTestKit.h"
#include "support/EditorRig.h"
#include "support/MessageLoop.h"
#include "support/RealPointer.h"

#include "engine/ParameterCurves.h"

#include "shared/ZanConstants.h"

namespace
{
// Adds reading the saved height and building mouse events for the resize corner.
class EditorWindow : public EditorRig
{
protected:
    /** The height the preferences hold, or -1 without a height. */
    double savedHeight()
    {
        float height = -1.0f;
        getAttributeFromZanOrvoPreferences (&height, nullptr, nullptr, nullptr, nullptr);
        return height;
    }

    /** A press, or a drag by `distance` from a press, on the corner. */
    static juce::MouseEvent cornerEvent (ZanCorner& corner, juce::Point<float> distance, juce::ModifierKeys mods)
    {
        // Every event presses at (5, 5), inside the corner.
        const juce::Point<float> down{ 5.0f, 5.0f };
        // A zero distance builds a plain press; any other distance makes the event a drag from
        // that press.
        return mouseEventFrom (corner, down, down + distance, mods, 1, distance != juce::Point<float>());
    }
};

TEST_F (EditorWindow, ASavedHeightThatIsNoUsableWindowOpensAValidOne)
{
    struct Case
    {
        const char* saved;
        juce::Point<int> opens;
    };
    // 600 is kept. 0, -5, 1e9 and nan fall back to the design height of 421. 250 is raised to the
    // minimum of 315 and 880 is lowered to the maximum of 842.
    const Case cases[] = {
        { "600", { 1011, 600 } }, { "421", { 710, 421 } },  { "0", { 710, 421 } },
        { "-5", { 710, 421 } },   { "1e9", { 710, 421 } },  { "nan", { 710, 421 } },
        { "250", { 532, 315 } },  { "880", { 1420, 842 } }, { "315", { 532, 315 } },
    };
    for (const auto& c : cases)
    {
        savePreferredHeight (c.saved);
        auto& ed = openEditor();
        EXPECT_EQ (ed.getBounds().getBottomRight(), c.opens) << c.saved;
        // The scale follows the height; 421 gives 1 and 842 gives 2.
        EXPECT_FLOAT_EQ (ed.editorScale, (float)c.opens.y * ZAN_SCALE_PER_PIXEL) << c.saved;

        auto* constrainer = ed.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        // The aspect ratio and the height limits are the same whatever height was saved.
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 710.0 / 421.0) << c.saved;
        EXPECT_EQ (constrainer->getMinimumHeight(), 315);
        EXPECT_EQ (constrainer->getMaximumHeight(), 842);
        // Closed each pass, so the next editor reads the newly saved height.
        closeEditor();
    }
}

TEST_F (EditorWindow, OnlyAResizedWindowWritesItsHeightOnClose)
{
    // A snapshot of the file's text, compared after an open and close without changes.
    const auto written = getPreferencesFile().loadFileAsString();
    openEditor();
    closeEditor();
    EXPECT_EQ (getPreferencesFile().loadFileAsString(), written) << "an unchanged window writes nothing";

    openEditor().setSize (1011, 600);
    closeEditor();
    EXPECT_EQ (savedHeight(), 600.0);
    // The processor keeps the height, so the next editor opens at 600 without reading the file.
    EXPECT_EQ (processor->pluginHeight, 600.0f) << "the processor keeps the size for the next editor";
    EXPECT_EQ (openEditor().getHeight(), 600);
    closeEditor();

    // The file now holds 600. Reopening at that height and closing must leave it byte for byte the
    // same.
    const auto before = getPreferencesFile().loadFileAsString();
    openEditor();
    closeEditor();
    EXPECT_EQ (getPreferencesFile().loadFileAsString(), before) << "reopened and closed unchanged";
}

TEST_F (EditorWindow, AHostThatBypassesTheLimitsNeverGetsAnUnusableHeightSaved)
{
    auto& ed = openEditor();
    const auto placed = ed.compGraph.thresholdSlider.getBounds();

    // setSize bypasses the constrainer here. A zero size neither changes the stored height nor
    // moves any child.
    ed.setSize (0, 0);
    EXPECT_EQ (processor->pluginHeight, 421.0f) << "an empty window stores no height";
    EXPECT_EQ (ed.compGraph.thresholdSlider.getBounds(), placed) << "and lays nothing out";

    // The processor keeps 1779 as it is, but only 842 is written on close.
    ed.setSize (3000, 1779);
    EXPECT_EQ (processor->pluginHeight, 1779.0f);
    closeEditor();
    EXPECT_EQ (savedHeight(), 842.0) << "saved within the window's limits";
}

TEST_F (EditorWindow, TheCornerResizesWithinTheLimitsAndACommandClickRestoresTheDesignSize)
{
    auto& ed = openEditor();
    auto& corner = ed.resizeCorner;
    auto& resizing = processor->editorIsResizing;

    // A press without modifiers starts a resize gesture and raises editorIsResizing.
    corner.mouseDown (cornerEvent (corner, {}, {}));
    EXPECT_TRUE (resizing.load());
    // A drag 2000 pixels out is limited to the largest size.
    corner.mouseDrag (cornerEvent (corner, { 2000.0f, 2000.0f }, {}));
    EXPECT_EQ (ed.getBounds().getBottomRight(), juce::Point<int> (1420, 842)) << "limited to the largest size";
    // A drag 2000 pixels in is limited to the smallest height, and the ratio stays within 0.01 of
    // the design ratio.
    corner.mouseDrag (cornerEvent (corner, { -2000.0f, -2000.0f }, {}));
    EXPECT_EQ (ed.getHeight(), 315) << "and to the smallest";
    EXPECT_NEAR ((double)ed.getWidth() / ed.getHeight(), 710.0 / 421.0, 0.01);
    // Releasing ends the gesture.
    corner.mouseUp (cornerEvent (corner, { -2000.0f, -2000.0f }, {}));
    EXPECT_FALSE (resizing.load());

    const auto command = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    // A command press resets the window to 710 × 421 on the press itself.
    corner.mouseDown (cornerEvent (corner, {}, command));
    EXPECT_EQ (ed.getBounds().getBottomRight(), juce::Point<int> (710, 421));
    EXPECT_FALSE (resizing.load()) << "a reset is no resize gesture";
    // The drag and release that follow a reset press change nothing.
    corner.mouseDrag (cornerEvent (corner, { 300.0f, 300.0f }, {}));
    EXPECT_EQ (ed.getHeight(), 421) << "the rest of a reset press is ignored";
    corner.mouseUp (cornerEvent (corner, { 300.0f, 300.0f }, {}));
    EXPECT_EQ (ed.editorScale, 1.0f);
}

TEST_F (EditorWindow, ClosingTheWindowInTheMiddleOfADragLetsTheMetersMoveAgain)
{
    auto& ed = openEditor();
    ed.resizeCorner.mouseDown (cornerEvent (ed.resizeCorner, {}, {}));
    ed.resizeCorner.mouseDrag (cornerEvent (ed.resizeCorner, { 50.0f, 50.0f }, {}));
    ASSERT_TRUE (processor->editorIsResizing.load());

    // Closing in the middle of a drag must clear editorIsResizing; the test's name ties that flag
    // to the meters moving.
    closeEditor();
    EXPECT_FALSE (processor->editorIsResizing.load());
    EXPECT_FALSE (processor->editorOpen.load());

    // A new editor starts with no resize in progress.
    openEditor();
    EXPECT_TRUE (processor->editorOpen.load());
    EXPECT_FALSE (processor->editorIsResizing.load());
}

TEST_F (EditorWindow, TheCornerIsABeigeTriangleOfFifteenScaledPixels)
{
    auto& ed = openEditor();
    // At scale 2 the corner is 30 pixels square.
    ed.setSize (1420, 842);
    const auto image = paintedImage (ed.resizeCorner);
    ASSERT_EQ (image.getWidth(), 30);
    // The bottom-right and top-right samples are beige and the top-left is transparent, which is a
    // triangle filling the lower-right half.
    EXPECT_TRUE (pixelIs (image, 28, 28, ZAN_BEIGE));
    EXPECT_TRUE (pixelIs (image, 28, 2, ZAN_BEIGE));
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0) << "the upper-left half stays empty";
}

TEST_F (EditorWindow, OnlyTheEditorThatLinkedTheControlsUnlinksThem)
{
    auto& first = openEditor();
    // Opening an editor points five of the processor's control links at its own components.
    EXPECT_EQ (processor->aheOnOff.control, &first.compGraph.lookAheadButton);
    EXPECT_EQ (processor->inpSlider.control, &first.compGraph.inputToSideChainButton);
    EXPECT_EQ (processor->aheTime.control, &first.compGraph.lookAheadSwitch);
    EXPECT_EQ (processor->sideChainSet.control, &first.compGraph.sideChainExtButton);
    EXPECT_EQ (processor->audition.control, &first.compGraph.auditionButton);

    // A host that builds a second window before it deletes the first.
    std::unique_ptr<ZanOrvoAudioProcessorEditor> second (
        dynamic_cast<ZanOrvoAudioProcessorEditor*> (processor->createEditor()));
    ASSERT_NE (second, nullptr);
    // Closing the first editor leaves the links with the second one, which linked them when it was
    // built, and the editor still counts as open.
    closeEditor();
    EXPECT_EQ (processor->aheOnOff.control, &second->compGraph.lookAheadButton) << "the second window keeps them";
    EXPECT_TRUE (processor->editorOpen.load());

    // Destroying the last editor clears every link and editorOpen.
    second.reset();
    EXPECT_EQ (processor->aheOnOff.control, nullptr);
    EXPECT_EQ (processor->inpSlider.control, nullptr);
    EXPECT_EQ (processor->aheTime.control, nullptr);
    EXPECT_EQ (processor->sideChainSet.control, nullptr);
    EXPECT_EQ (processor->audition.control, nullptr);
    EXPECT_FALSE (processor->editorOpen.load());

    // Without a window a recall sets the values itself.
    processor->aheOnOff.value = true;
    processor->recallAllParameters();
    EXPECT_TRUE (processor->aheadOn.load());
}

/** The editor in a real window at the top left of a virtual screen, driven by the server's own pointer and
    keyboard. */
class EditorWindowWithDisplay : public EditorRig
{
protected:
    // Order matters here: the base setup runs first, then the display check, then the pointer
    // check, and only then is the editor opened and put on screen.
    void SetUp() override
    {
        EditorRig::SetUp();
        // GTEST_SKIP in SetUp skips the test body as well.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";
        ASSERT_TRUE (pointer.isValid());

        auto& ed = openEditor();
        // At the origin, so screen coordinates are easy to predict.
        ed.setTopLeftPosition (0, 0);
        // With flags of 0 the window has no native title bar.
        ed.addToDesktop (0);
        ed.setVisible (true);
        // Gives the window time to appear before any pointer moves.
        runMessageLoopFor (200);
    }

    /** Lets the framework see what the server sent. */
    static void settle() { runMessageLoopFor (150); }

    // Checked valid in SetUp; each test moves, clicks and types through it.
    RealPointer pointer;
};

TEST_F (EditorWindowWithDisplay, ATypedValueLeavesTheValueShownWhileThePointerStaysOnTheSwitch)
{
    auto& g = editor->compGraph;
    struct Case
    {
        const char* name;
        SwitchSlider& control;
        // Read after typing to confirm that the value reached the processor.
        std::function<float()> setting; // in milliseconds
    };
    const Case cases[] = {
        { "hold", g.holdSwitch,
          [this] {
              // The raw knob value of the hold parameter is converted to milliseconds through the
              // parameter curve.
              return ParameterCurves::holdMsFromKnob (processor->valueTreeState.getRawParameterValue (HOLD_ID)->load());
          } },
        // Covered by the invisible look-ahead button, which passes the pointer's events on.
        { "look-ahead", g.lookAheadSwitch, [this] { return (float)processor->aheTime.value; } },
    };
    for (const auto& c : cases)
    {
        // Tags each failure with the case's name.
        SCOPED_TRACE (c.name);
        auto& label = c.control.valueEditLabel;
        // Screen coordinates, because the pointer moves on the real screen.
        const auto centre = c.control.getScreenBounds().getCentre();
        pointer.moveTo (centre);
        settle();
        EXPECT_TRUE (label.isVisible()) << "the pointer over the switch shows its value";

        // A double-click opens the value label for editing.
        pointer.doubleClick (centre);
        settle();
        ASSERT_TRUE (label.isBeingEdited());
        // Typing 5 and Return commits 5 ms and closes the editor.
        pointer.typeAndReturn ("5");
        settle();
        EXPECT_FALSE (label.isBeingEdited());
        // A tolerance of 0.01 ms allows for the curve's rounding.
        EXPECT_NEAR (c.setting(), 5.0f, 0.01f);
        EXPECT_TRUE (label.isVisible()) << "the pointer is still on the switch";

        // 60 pixels above the centre is outside the switch at this size, so the value label hides.
        pointer.moveTo (c.control.getScreenBounds().getCentre().translated (0, -60));
        settle();
        EXPECT_FALSE (label.isVisible()) << "the pointer has left";
    }
}
} // namespace
