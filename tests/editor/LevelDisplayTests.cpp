/*
 * Tests that the level display paints its bars, scales and threshold line at the right levels and
 * colours for each zoom and height, and repaints only what a meter tick, zoom or threshold change
 * moves. RepaintRecorder stands in for a component's cached image and collects the areas marked
 * dirty. inkRows turns a painted image into the centres of its inked row runs, so positions can be
 * compared with values computed from the zoom. sameImages compares two paintings pixel by pixel.
 * The fixture makes display rigs at the design height by default, and meterLoudly loads peaks and
 * runs one meter tick.
 */
#include "editor/DisplayTest.h"
#include "support/ComponentTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Rigs built at other heights, such as 842 or 316, are compared with this one or scaled from it.
constexpr float designHeight = 421.0f;

/** Takes the place of a component's cached image to record the areas that repaints mark as dirty. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    // The recorder paints nothing, since only the invalidation calls it receives are used.
    void paint (juce::Graphics&) override {}
    // A full repaint only raises the flag, and returning true reports the invalidation as handled.
    bool invalidateAll() override
    {
        all = true;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        // RectangleList::add merges each dirty area into the list, which then covers the union of
        // all repaints since the last clear.
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

    bool all = false;
    juce::RectangleList<int> areas;
};

/** Centres of the runs of rows that have any opaque pixel between columns x0 and x1 (exclusive). */
std::vector<float> inkRows (const juce::Image& image, int x0, int x1)
{
    std::vector<float> centres;
    int runStart = -1;
    // The loop runs one row past the bottom, where ink is forced false, so a run that reaches the
    // last row is still closed and counted.
    for (int y = 0; y <= image.getHeight(); ++y)
    {
        bool ink = false;
        for (int x = x0; y < image.getHeight() && x < x1 && !ink; ++x)
            ink = image.getPixelAt (x, y).getAlpha() > 0x40;
        if (ink && runStart < 0)
            runStart = y;
        if (!ink && runStart >= 0)
        {
            // The centre is the mean of the first and last inked rows: rows 10 to 12 give 11.0,
            // and rows 10 to 11 give 10.5.
            centres.push_back (static_cast<float> (runStart + y - 1) / 2.0f);
            runStart = -1;
        }
    }
    return centres;
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes are unequal. Otherwise the first differing pixel ends the
    // comparison.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

class LevelDisplayTest : public DisplayTest
{
protected:
    // This hides the base version so that rigs default to the design height.
    std::unique_ptr<DisplayRig> makeRig (float height = designHeight) { return DisplayTest::makeRig (height); }

    /** Full-scale levels and a deep gain reduction on both channels, then one meter tick. */
    void meterLoudly (DisplayRig& rig)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            processor->inputPeak[ch].store (1.0f);
            processor->outputPeak[ch].store (0.25f);
            processor->gainReduction[ch].store (0.1f);
        }
        // Calling the timer callback directly gives exactly one tick without waiting for a real
        // timer.
        rig.allMonitors.timerCallback();
    }
};

// A zoom equal to the switch's start value never reaches the zoom handling, so the bars must have colours of
// their own from the start; and every zoom fills them red at 0 dB shading to green below.
TEST_F (LevelDisplayTest, LevelBarsAreFilledBeforeAndAfterAnyZoomChange)
{
    // Each zoom is checked twice: on a rig built after graphZoom was stored, and again after
    // applyZoom.
    for (float zoom : { -6.0f, -24.0f, -60.0f })
    {
        processor->graphZoom.store (zoom);
        auto rig = makeRig();
        auto& meters = rig->allMonitors.gainMonitors;
        const auto x = static_cast<int> (meters.inputMeters[0].barX);

        meterLoudly (*rig);
        // Row 2 lies near the top of the bar, at 0 dB, where the fill must be red.
        EXPECT_TRUE (pixelIs (paintedImage (meters), x, 2, ZAN_RED)) << zoom;

        rig->applyZoom (zoom);
        meterLoudly (*rig);
        const auto image = paintedImage (meters);
        EXPECT_TRUE (pixelIs (image, x, 2, ZAN_RED)) << zoom;
        // Row 274 lies near the bar's bottom, at the zoom value. Below -20 dB the fill there is
        // green, while at -6 it keeps full red with rising green.
        const auto bottom = image.getPixelAt (x, 274);
        if (zoom < -20.0f)
            EXPECT_TRUE (pixelIs (image, x, 274, ZAN_GREEN)) << zoom;
        else
            EXPECT_TRUE (bottom.getRed() == 0xFF && bottom.getGreen() > 0x80) << "6 dB of range shows no green";
    }
}

// A resize rebuilds everything that depends on the size, the bars' colours included.
TEST_F (LevelDisplayTest, ADisplayResizedPaintsAsOneLaidOutAtThatSize)
{
    // This rig is built at twice the height and then laid out at the design height. With the same
    // zoom, threshold and meters, it must paint exactly like a rig built at the design height.
    auto resized = makeRig (842.0f);
    resized->applyZoom (-30.0f);
    resized->layOut (designHeight);
    auto direct = makeRig (designHeight);
    direct->applyZoom (-30.0f);

    for (auto* rig : { resized.get(), direct.get() })
    {
        rig->thresholdThumb.setThreshold (-12.0f);
        meterLoudly (*rig);
    }
    EXPECT_TRUE (sameImages (resized->paintWindow(), direct->paintWindow()));
}

TEST_F (LevelDisplayTest, EachDisplayPaintsAtTheScaleOfItsOwnLayout)
{
    auto small = makeRig (designHeight);
    small->thresholdThumb.setThreshold (-12.0f);
    meterLoudly (*small);
    const auto before = small->paintWindow();
    const auto selectorBefore = paintedImage (small->zoomSelector);

    // Building a second display and then setting the shared GlobalHeight to 600 must not change
    // how the first display paints.
    auto large = makeRig (842.0f); // another editor's layout sets the shared scale holder to its own size
    GlobalHeight::getInstance().set (600.0f);
    EXPECT_TRUE (sameImages (small->paintWindow(), before));
    EXPECT_TRUE (sameImages (paintedImage (small->zoomSelector), selectorBefore));
}

TEST_F (LevelDisplayTest, MeterTicksAndZoomAndThresholdChangesRepaintWhatTheyMove)
{
    auto rig = makeRig();
    auto& meters = rig->allMonitors.gainMonitors;
    // setCachedComponentImage takes ownership of the recorder, and setting it to nullptr at the
    // end deletes it.
    auto* recorder = new RepaintRecorder();
    rig->window.setCachedComponentImage (recorder);
    recorder->all = false; // taking the recorder repaints the window once

    meterLoudly (*rig);
    // The allowed area is the union of the meters and the three peak readouts, and every area
    // repainted by the tick must lie inside it.
    auto readouts = meters.getBounds();
    for (auto* label : { &meters.inputPeakLabel, &meters.outputPeakLabel, &meters.grPeakLabel })
        readouts = readouts.getUnion (label->getBounds());
    EXPECT_TRUE (recorder->areas.containsRectangle (meters.getBounds()));
    EXPECT_TRUE (readouts.contains (recorder->areas.getBounds())) << "a tick repaints the meters and readouts";

    recorder->areas.clear();
    // Without a new peak the readouts keep their text, so a tick repaints only the meters.
    rig->allMonitors.timerCallback(); // no new peak
    EXPECT_EQ (recorder->areas.getBounds(), meters.getBounds()) << "a tick repaints only the meters";

    // Processing off: the ticks stop once the bars rest, but a zoom change still moves the bars, their grid
    // and the threshold line.
    rig->allMonitors.start();
    rig->allMonitors.setProcessingOn (false);
    rig->thresholdThumb.setThreshold (-18.0f);
    for (int k = 0; k < 400 && rig->allMonitors.isTimerRunning(); ++k)
        rig->allMonitors.timerCallback();
    ASSERT_FALSE (rig->allMonitors.isTimerRunning());

    const auto& thumb = rig->thresholdThumb;
    // The line's row in window coordinates is the thumb's y plus the line's start y inside the
    // thumb, truncated to a whole pixel.
    const auto oldLineY = thumb.getY() + static_cast<int> (thumb.thumbLine.getStartY());
    recorder->areas.clear();
    rig->applyZoom (-24.0f);
    const auto newLineY = thumb.getY() + static_cast<int> (thumb.thumbLine.getStartY());
    ASSERT_NE (oldLineY, newLineY);
    // A zoom change must repaint the meters, both rulers and the line's old and new rows, but must
    // leave the volume ruler alone.
    for (auto* moved :
         std::initializer_list<juce::Component*>{ &meters, &meters.gainMonitorRuler, &meters.grMonitorRuler })
        EXPECT_TRUE (recorder->areas.containsRectangle (moved->getBounds())) << moved->getComponentID();
    for (int y : { oldLineY, newLineY })
        EXPECT_TRUE (recorder->areas.containsPoint ({ thumb.getX() + 1, y })) << y;
    EXPECT_FALSE (recorder->areas.intersects (rig->volumeRuler.getBounds()));

    recorder->areas.clear();
    rig->thresholdThumb.setThreshold (-6.0f);
    const auto lineY = thumb.getY() + static_cast<int> (thumb.thumbLine.getStartY());
    EXPECT_TRUE (recorder->areas.containsPoint ({ thumb.getX() + 1, lineY }));
    EXPECT_TRUE (recorder->areas.containsPoint ({ thumb.getX() + 1, newLineY }));
    EXPECT_TRUE (thumb.getBounds().contains (recorder->areas.getBounds()));
    // A threshold move repaints only strips of at most 5 rows, at the line's old and new
    // positions, all inside the thumb.
    for (const auto& area : recorder->areas)
        EXPECT_LE (area.getHeight(), 5) << "only the line's old and new rows";

    recorder->areas.clear();
    // Setting the same threshold a second time repaints nothing, not even the whole window.
    rig->thresholdThumb.setThreshold (-6.0f);
    EXPECT_TRUE (recorder->areas.isEmpty()) << "an unchanged line repaints nothing";
    EXPECT_FALSE (recorder->all);
    rig->window.setCachedComponentImage (nullptr);
}

TEST_F (LevelDisplayTest, ScaleNumbersTicksAndGridLinesSitAtTheirLevels)
{
    struct Case
    {
        float zoom;
        std::vector<float> values; // the numbers shown, 0 dB first
    };
    // At -50 the numbers stop at -48, because the step of 6 does not reach -50. At -40 the step of
    // 3 stops at -39.
    const Case cases[] = { { -48.0f, { 0, -6, -12, -18, -24, -30, -36, -42, -48 } },
                           { -50.0f, { 0, -6, -12, -18, -24, -30, -36, -42, -48 } },
                           { -6.0f, { 0, -1, -2, -3, -4, -5, -6 } },
                           { -60.0f, { 0, -6, -12, -18, -24, -30, -36, -42, -48, -54, -60 } },
                           { -40.0f, { 0, -3, -6, -9, -12, -15, -18, -21, -24, -27, -30, -33, -36, -39 } },
                           { -16.0f, { 0, -2, -4, -6, -8, -10, -12, -14, -16 } } };
    for (float height : { designHeight, 842.0f })
    {
        auto rig = makeRig (height);
        const float s = rig->scale;
        for (const auto& c : cases)
        {
            rig->applyZoom (c.zoom);
            // Where a value lies, from the top of the level bars (0 dB) down to the zoom value.
            const auto levelY = [&] (float v) { return v / c.zoom * 275.0f * s; };
            const auto expectAt = [&] (const std::vector<float>& rows, float origin, float tolerance, const char* what)
            {
                // An ASSERT inside the lambda returns only from the lambda, so a count mismatch
                // skips this comparison and the loop goes on.
                ASSERT_EQ (rows.size(), c.values.size()) << what << " at " << c.zoom << ", scale " << s;
                for (size_t i = 0; i < rows.size(); ++i)
                    EXPECT_NEAR (rows[i], origin + levelY (c.values[i]), tolerance)
                        << what << " " << c.values[i] << " at " << c.zoom << ", scale " << s;
            };

            // The number column's top lies 20 s above the bars' 0 dB; its numbers fill the last 20 s.
            const auto numbers = paintedImage (rig->graphWindow);
            // The band is the rightmost 20 s columns, and the tolerance of 3 s allows for the
            // height of the glyphs.
            expectAt (inkRows (numbers, numbers.getWidth() - static_cast<int> (20.0f * s), numbers.getWidth()),
                      20.0f * s, 3.0f * s, "number");

            // The gain-reduction ruler's top lies 10 s above 0 dB; its ticks start at 25 s.
            const auto ticks = paintedImage (rig->sideGrRuler);
            expectAt (inkRows (ticks, static_cast<int> (25.0f * s) + 1, static_cast<int> (28.0f * s)), 10.0f * s, 1.0f,
                      "tick");

            const auto grid = paintedImage (rig->allMonitors.gainMonitors.gainMonitorRuler);
            // The grid is read at column 0 of the gain monitor ruler, with its origin at 0 dB
            // itself.
            expectAt (inkRows (grid, 0, 1), 0.0f, 1.0f, "grid line");
        }
    }
}

TEST_F (LevelDisplayTest, TheThresholdLineSitsAtItsLevel)
{
    auto rig = makeRig();
    auto& thumb = rig->thresholdThumb;
    struct Case
    {
        float zoom, threshold, y; // y inside the thumb, which reaches 1 pixel above 0 dB
    };
    // The expected rows follow 1 + threshold / zoom × 277: -24 at -48 gives 1 + 0.5 × 277 = 139.5,
    // and -15 at -60 gives 1 + 0.25 × 277 = 70.25.
    const Case cases[] = { { -48.0f, 0.0f, 1.0f },
                           { -48.0f, -48.0f, 278.0f },
                           { -48.0f, -24.0f, 139.5f },
                           { -6.0f, -6.0f, 278.0f },
                           { -60.0f, -15.0f, 70.25f } };
    for (const auto& c : cases)
    {
        rig->applyZoom (c.zoom);
        thumb.setThreshold (c.threshold);
        EXPECT_FLOAT_EQ (thumb.thumbLine.getStartY(), c.y);
        EXPECT_FLOAT_EQ (thumb.thumbLine.getEndX(), static_cast<float> (thumb.getWidth()));
        EXPECT_TRUE (pixelIs (paintedImage (thumb), 15, static_cast<int> (c.y), ZAN_RED)) << c.threshold;
    }

    rig->applyZoom (-24.0f); // the threshold stays -15 dB
    // The threshold of -15 dB is kept, so only the scale changes: 15 / 24 × 277 + 1.
    EXPECT_FLOAT_EQ (thumb.thumbLine.getStartY(), 15.0f / 24.0f * 277.0f + 1.0f);

    // With the thumb disabled, the line is painted red at alpha 0x66.
    thumb.thumbEnabled = false;
    const auto line = static_cast<int> (thumb.thumbLine.getStartY());
    EXPECT_TRUE (pixelIs (paintedImage (thumb), 15, line, ZAN_RED.withAlpha (static_cast<juce::uint8> (0x66))));
}

TEST_F (LevelDisplayTest, TheNumberColumnLetsThePointerThrough)
{
    auto rig = makeRig();
    // A button is placed behind the number column at its centre. A click there must reach the
    // button, so the column does not take the pointer.
    juce::TextButton beneath;
    rig->window.addAndMakeVisible (beneath);
    beneath.toBack();
    const auto column = rig->window.getLocalArea (&rig->graphWindow, rig->graphWindow.getLocalBounds());
    beneath.setBounds (column.withSizeKeepingCentre (10, 10));
    EXPECT_EQ (clickAt (rig->window, column.getCentre()), &beneath);
}

TEST_F (LevelDisplayTest, VolumeRulerNumbersSitOnTheirLongTicks)
{
    for (float height : { 316.0f, designHeight, 842.0f })
    {
        auto rig = makeRig (height);
        const float s = rig->scale;
        const auto image = paintedImage (rig->volumeRuler);
        // Ticks are read at column 0, long ticks at 4.5 s, and numbers in the band from 9 s to 26
        // s. The ruler has 25 ticks, and every second one from the top is long, giving 13 numbered
        // levels.
        const auto allTicks = inkRows (image, 0, 1);
        const auto longTicks = inkRows (image, static_cast<int> (4.5f * s), static_cast<int> (4.5f * s) + 1);
        const auto numbers = inkRows (image, static_cast<int> (9.0f * s), static_cast<int> (26.0f * s));
        ASSERT_EQ (allTicks.size(), 25u) << height;
        ASSERT_EQ (longTicks.size(), 13u) << height;
        ASSERT_EQ (numbers.size(), 13u) << height;
        for (size_t k = 0; k < 13; ++k)
        {
            EXPECT_FLOAT_EQ (allTicks[2 * k], longTicks[k]) << height;
            // The number boxes' tops are whole pixels.
            EXPECT_NEAR (numbers[k], longTicks[k], 1.0f + s) << height << " row " << k;
        }
    }
}
} // namespace
