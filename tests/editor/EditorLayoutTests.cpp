/*
 * These tests check where the editor places its children at the four window sizes, by comparing
 * each child's bounds with hand-computed tables. Controls are looked up by name through the rig's
 * find. Labels that belong to composite controls are reached through an explicit map instead.
 * Further tests check that a layout pass gives the same result whenever the size is the same, and
 * that the look-ahead button, its title and the resize corner keep their relations at every size.
 */
#include "support/EditorRig.h"

#include <map>

namespace
{
using Bounds = juce::Rectangle<int>;

/** The window sizes the layout is checked at: smallest, design, a saved 600 pixels, largest. */
const juce::Point<int> windowSizes[] = { { 532, 315 }, { 710, 421 }, { 1011, 600 }, { 1420, 842 } };

// Expected bounds, indexed like windowSizes. For example, inputSlider's design x of 25 becomes 25
// × 315 / 421 ≈ 18.7 at the smallest size, truncated to 18; 25 × 600 / 421 ≈ 35.6 gives 35; the
// largest size doubles it to 50.
struct Placement
{
    const char* name;
    Bounds bounds[4]; // at each of windowSizes
};

// Each value is its design value at 710 x 421 times the scale (height / 421) in single precision, truncated
// toward zero; the hold switch is laid out one line width narrower than 2 pixels wider than designed.
const Placement controls[] = {
    { "inputSlider", { { 18, 57, 22, 220 }, { 25, 78, 30, 292 }, { 35, 110, 42, 417 }, { 50, 156, 60, 584 } } },
    { "outputSlider", { { 67, 57, 22, 220 }, { 90, 78, 30, 292 }, { 129, 110, 42, 417 }, { 180, 156, 60, 584 } } },
    { "inputToSideChainButton",
      { { 18, 284, 22, 11 }, { 25, 380, 30, 16 }, { 35, 541, 42, 22 }, { 50, 760, 60, 32 } } },
    { "feedbackButton", { { 67, 284, 22, 11 }, { 90, 380, 30, 16 }, { 129, 541, 42, 22 }, { 180, 760, 60, 32 } } },
    { "thresholdSlider", { { 127, 59, 52, 52 }, { 170, 80, 70, 70 }, { 242, 114, 99, 99 }, { 340, 160, 140, 140 } } },
    { "ratioSlider", { { 209, 59, 52, 52 }, { 280, 80, 70, 70 }, { 399, 114, 99, 99 }, { 560, 160, 140, 140 } } },
    { "kneeSlider", { { 291, 59, 52, 52 }, { 390, 80, 70, 70 }, { 555, 114, 99, 99 }, { 780, 160, 140, 140 } } },
    { "attackSlider", { { 127, 142, 52, 52 }, { 170, 190, 70, 70 }, { 242, 270, 99, 99 }, { 340, 380, 140, 140 } } },
    { "releaseSlider", { { 209, 142, 52, 52 }, { 280, 190, 70, 70 }, { 399, 270, 99, 99 }, { 560, 380, 140, 140 } } },
    { "scFilterSlider", { { 127, 224, 52, 52 }, { 170, 300, 70, 70 }, { 242, 427, 99, 99 }, { 340, 600, 140, 140 } } },
    { "dryWetSlider", { { 291, 224, 52, 52 }, { 390, 300, 70, 70 }, { 555, 427, 99, 99 }, { 780, 600, 140, 140 } } },
    { "diodeSlider", { { 299, 142, 37, 37 }, { 400, 190, 50, 50 }, { 570, 270, 71, 71 }, { 800, 380, 100, 100 } } },
    { "holdSwitch", { { 295, 185, 45, 12 }, { 395, 247, 61, 16 }, { 562, 352, 86, 23 }, { 790, 494, 120, 32 } } },
    { "sideChainExtButton",
      { { 212, 229, 45, 15 }, { 283, 306, 60, 20 }, { 403, 436, 86, 29 }, { 566, 612, 120, 40 } } },
    { "auditionButton", { { 212, 245, 45, 25 }, { 283, 327, 60, 34 }, { 403, 466, 86, 48 }, { 566, 654, 120, 68 } } },
    { "lookAheadSwitch", { { 295, 284, 44, 12 }, { 395, 380, 60, 16 }, { 562, 541, 85, 23 }, { 790, 760, 120, 32 } } },
    { "lookAheadButton", { { 295, 284, 44, 12 }, { 395, 380, 60, 16 }, { 562, 541, 85, 23 }, { 790, 760, 120, 32 } } },
    { "masterSlider", { { 483, 282, 14, 14 }, { 645, 378, 20, 20 }, { 918, 538, 28, 28 }, { 1290, 756, 40, 40 } } },
    { "nameLabel", { { 49, 8, 59, 26 }, { 66, 11, 80, 36 }, { 94, 15, 114, 51 }, { 132, 22, 160, 72 } } },
    { "editionLogo", { { 102, 13, 28, 15 }, { 137, 18, 38, 20 }, { 195, 26, 54, 28 }, { 274, 37, 76, 40 } } },
    { "bypassButton", { { 18, 8, 26, 26 }, { 25, 11, 36, 36 }, { 35, 15, 51, 51 }, { 50, 22, 72, 72 } } },
    { "makerLogo", { { 458, 11, 65, 18 }, { 611, 15, 87, 25 }, { 870, 21, 123, 35 }, { 1223, 30, 174, 50 } } },
    { "volumeRuler", { { 40, 57, 26, 220 }, { 55, 78, 35, 292 }, { 77, 110, 49, 417 }, { 110, 156, 70, 584 } } },
    { "graphHandles", { { 347, 37, 89, 273 }, { 465, 50, 120, 365 }, { 662, 71, 171, 520 }, { 930, 100, 240, 730 } } },
    { "zoomSelector", { { 396, 284, 202, 12 }, { 529, 380, 272, 16 }, { 755, 541, 387, 23 }, { 1059, 760, 544, 32 } } },
    { "scMonitorButton", { { 391, 284, 22, 11 }, { 522, 380, 30, 16 }, { 743, 541, 42, 22 }, { 1044, 760, 60, 32 } } },
    { "gainMonitors",
      { { 391, 70, 110, 207 }, { 522, 94, 148, 277 }, { 743, 133, 210, 394 }, { 1044, 188, 296, 554 } } },
    { "gainMonitorRuler",
      { { 391, 71, 44, 205 }, { 522, 95, 60, 275 }, { 743, 135, 85, 391 }, { 1044, 190, 120, 550 } } },
    { "grMonitorRuler", { { 479, 71, 22, 205 }, { 640, 95, 30, 275 }, { 911, 135, 42, 391 }, { 1280, 190, 60, 550 } } },
    { "inCaption", { { 391, 45, 22, 10 }, { 522, 61, 30, 14 }, { 743, 86, 42, 19 }, { 1044, 122, 60, 28 } } },
    { "outCaption", { { 413, 45, 22, 10 }, { 552, 61, 30, 14 }, { 785, 86, 42, 19 }, { 1104, 122, 60, 28 } } },
    { "grCaption", { { 457, 45, 67, 10 }, { 610, 61, 90, 14 }, { 868, 86, 128, 19 }, { 1220, 122, 180, 28 } } },
    { "sideGrRuler", { { 458, 63, 20, 220 }, { 612, 85, 28, 295 }, { 871, 121, 39, 420 }, { 1224, 170, 56, 590 } } },
    { "inputPeakLabel", { { 391, 56, 22, 14 }, { 522, 75, 30, 20 }, { 743, 106, 42, 28 }, { 1044, 150, 60, 40 } } },
    { "outputPeakLabel", { { 413, 56, 22, 14 }, { 552, 75, 30, 20 }, { 785, 106, 42, 28 }, { 1104, 150, 60, 40 } } },
    { "zoomLabel2", { { 413, 281, 22, 17 }, { 552, 376, 30, 24 }, { 785, 535, 42, 34 }, { 1104, 752, 60, 48 } } },
    { "grPeakLabel", { { 479, 56, 22, 14 }, { 640, 75, 30, 20 }, { 911, 106, 42, 28 }, { 1280, 150, 60, 40 } } },
    { "thresholdThumb", { { 391, 70, 22, 209 }, { 522, 94, 30, 279 }, { 743, 134, 42, 396 }, { 1044, 189, 60, 556 } } },
    { "presetComboBox", { { 191, 11, 149, 14 }, { 255, 16, 200, 20 }, { 362, 22, 285, 28 }, { 510, 32, 400, 40 } } },
    { "resizeCorner", { { 520, 303, 11, 11 }, { 695, 406, 15, 15 }, { 989, 578, 21, 21 }, { 1390, 812, 30, 30 } } },
};

// Labels inside the threshold slider, the look-ahead switch and the master slider. For example,
// threshold.descLabel is 70 pixels wide at the design size and 140 at the largest.
const Placement labels[] = {
    { "threshold.descLabel", { { 127, 49, 52, 10 }, { 170, 66, 70, 14 }, { 242, 94, 99, 19 }, { 340, 132, 140, 28 } } },
    { "threshold.leftLabel",
      { { 123, 106, 29, 8 }, { 165, 143, 40, 11 }, { 235, 203, 57, 15 }, { 330, 286, 80, 22 } } },
    { "threshold.rightLabel",
      { { 152, 106, 29, 8 }, { 204, 143, 40, 11 }, { 290, 203, 57, 15 }, { 409, 286, 80, 22 } } },
    { "threshold.valueEditLabel",
      { { 127, 111, 52, 14 }, { 170, 150, 70, 20 }, { 242, 213, 99, 28 }, { 340, 300, 140, 40 } } },
    { "lookAhead.descLabel",
      { { 284, 297, 67, 10 }, { 380, 398, 90, 14 }, { 541, 567, 128, 19 }, { 760, 796, 180, 28 } } },
    { "masterSlider.descLabel",
      { { 472, 301, 37, 10 }, { 630, 403, 50, 14 }, { 896, 574, 71, 19 }, { 1260, 806, 100, 28 } } },
};

// Adds name-based access to labels that sit inside composite controls.
class EditorLayout : public EditorRig
{
protected:
    juce::Component* label (const juce::String& name)
    {
        // Reads the rig's current editor, so openEditor must come first.
        auto& g = editor->compGraph;
        // The map is rebuilt on every call from the live editor, so it never holds addresses from
        // an editor that has been closed.
        const std::map<juce::String, juce::Component*> byName = {
            { "threshold.descLabel", &g.thresholdSlider.descLabel },
            { "threshold.leftLabel", &g.thresholdSlider.leftLabel },
            { "threshold.rightLabel", &g.thresholdSlider.rightLabel },
            { "threshold.valueEditLabel", &g.thresholdSlider.valueEditLabel },
            { "lookAhead.descLabel", &g.lookAheadSwitch.descLabel },
            { "masterSlider.descLabel", &g.masterSlider.descLabel },
        };
        // at throws for a name missing from the map, which fails the test instead of returning
        // null.
        return byName.at (name);
    }
};

// Each pass saves a height and opens a fresh editor, so the layout under test is the one built
// from a saved preference, not one reached by resizing.
TEST_F (EditorLayout, EveryControlSitsAtItsDesignBoundsTimesTheScale)
{
    for (size_t i = 0; i < std::size (windowSizes); ++i)
    {
        const auto size = windowSizes[i];
        savePreferredHeight (juce::String (size.y));
        auto& ed = openEditor();
        // Comparing the bottom-right corner with the size also checks that the editor's top-left
        // is at the origin.
        ASSERT_EQ (ed.getBounds().getBottomRight(), size) << "opened from a saved height of " << size.y;

        for (const auto& c : controls)
        {
            // A null result stops the test through ASSERT rather than crashing on getBounds.
            auto* component = find (c.name);
            ASSERT_NE (component, nullptr) << c.name;
            // i indexes windowSizes and bounds alike, so table order and size order must match.
            EXPECT_EQ (component->getBounds(), c.bounds[i]) << c.name << " at " << size.toString();
        }
        for (const auto& l : labels)
            EXPECT_EQ (label (l.name)->getBounds(), l.bounds[i]) << l.name << " at " << size.toString();
    }
}

TEST_F (EditorLayout, ALayoutPassDependsOnlyOnTheSize)
{
    auto& ed = openEditor();
    // Keyed by child pointer. Resizing neither adds nor removes children, so the same keys are
    // looked up again after the second pass.
    std::map<juce::Component*, Bounds> first;
    for (auto* child : ed.getChildren())
        first[child] = child->getBounds();

    // A round trip through the largest size back to the design size, followed by an explicit
    // resized, gives two layout passes at 710 × 421.
    ed.setSize (1420, 842);
    ed.setSize (710, 421);
    ed.resized();
    for (auto* child : ed.getChildren())
        EXPECT_EQ (child->getBounds(), first[child]) << child->getComponentID();
}

TEST_F (EditorLayout, TheLookAheadButtonCoversItsSwitchAndTheTitleLiesBelow)
{
    auto& ed = openEditor();
    auto& g = ed.compGraph;
    for (const auto size : windowSizes)
    {
        ed.setSize (size.x, size.y);
        // The button covers the switch exactly at every size.
        EXPECT_EQ (g.lookAheadButton.getBounds(), g.lookAheadSwitch.getBounds()) << size.toString();
        // The look-ahead title starts at or below the switch's bottom edge.
        EXPECT_GE (g.lookAheadSwitch.descLabel.getY(), g.lookAheadSwitch.getBottom()) << size.toString();
        // 15s square from (width - 15s, height - 15s), each truncated: within a pixel of the corner.
        const auto gap = size - ed.resizeCorner.getBounds().getBottomRight();
        // At 1420 × 842 the corner is 1390, 812, 30, 30, so the gap is 0 in both directions. At
        // 532 × 315 it is 520, 303, 11, 11, which ends at 531, 314, so the gap is 1 in both
        // directions.
        EXPECT_TRUE (gap.x >= 0 && gap.x <= 1 && gap.y >= 0 && gap.y <= 1) << size.toString();
    }
}
} // namespace
