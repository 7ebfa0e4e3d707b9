/*
 * Builds the maker's mark as seven filled paths from design coordinates and paints them in
 * `ZAN_YELLOW`. `setLogoBounds` clears every path, places the component, then rebuilds each
 * letter's loops scaled by the editor scale. The A's crossbar is added to the second path last, as
 * a separate rectangle. `paint` only fills whatever the paths hold, so nothing shows until a
 * drawable layout has been given.
 */
#include "controls/ZANDREL_LOGO.h"

#include "controls/ControlGeometry.h"
#include "shared/ZanPalette.h"

#include <array>
#include <vector>

namespace
{
// The artwork at scale 1, in an 87 x 25 box: one letter per outline. Outer loops run clockwise and the loops
// of counters anticlockwise, so the paths' non-zero fill leaves the counters open.
using Loop = std::vector<juce::Point<float>>;
using Outline = std::vector<Loop>;

// Order matters: entry i fills the path at index i of the array in `setLogoBounds`, so the second
// entry must stay the A that receives the crossbar.
const std::array<Outline, 7> letters{
    // Z
    Outline{ { { 0.0f, 2.0f },
               { 11.0f, 2.0f },
               { 11.0f, 4.6f },
               { 3.4f, 15.4f },
               { 11.0f, 15.4f },
               { 11.0f, 18.0f },
               { 0.0f, 18.0f },
               { 0.0f, 15.4f },
               { 7.6f, 4.6f },
               { 0.0f, 4.6f } } },
    // A, open at the bottom; its crossbar is added as a rectangle
    Outline{ { { 11.8f, 18.0f },
               { 15.2f, 2.0f },
               { 19.8f, 2.0f },
               { 23.2f, 18.0f },
               { 20.91f, 18.0f },
               { 18.07f, 4.6f },
               { 16.93f, 4.6f },
               { 14.09f, 18.0f } } },
    // N
    Outline{ { { 25.0f, 2.0f },
               { 27.8f, 2.0f },
               { 33.4f, 12.2f },
               { 33.4f, 2.0f },
               { 36.0f, 2.0f },
               { 36.0f, 18.0f },
               { 33.2f, 18.0f },
               { 27.6f, 7.8f },
               { 27.6f, 18.0f },
               { 25.0f, 18.0f } } },
    // D
    Outline{
        { { 38.0f, 2.0f }, { 45.0f, 2.0f }, { 49.0f, 6.0f }, { 49.0f, 14.0f }, { 45.0f, 18.0f }, { 38.0f, 18.0f } },
        { { 40.6f, 4.6f }, { 40.6f, 15.4f }, { 44.0f, 15.4f }, { 46.4f, 13.0f }, { 46.4f, 7.0f }, { 44.0f, 4.6f } } },
    // R
    Outline{ { { 51.0f, 2.0f },
               { 58.5f, 2.0f },
               { 62.0f, 5.5f },
               { 62.0f, 8.3f },
               { 59.6f, 10.7f },
               { 62.3f, 18.0f },
               { 59.5f, 18.0f },
               { 57.0f, 11.6f },
               { 53.6f, 11.6f },
               { 53.6f, 18.0f },
               { 51.0f, 18.0f } },
             { { 53.6f, 4.6f }, { 53.6f, 9.0f }, { 58.0f, 9.0f }, { 59.4f, 7.6f }, { 59.4f, 6.2f }, { 57.8f, 4.6f } } },
    // E
    Outline{ { { 64.0f, 2.0f },
               { 74.0f, 2.0f },
               { 74.0f, 4.6f },
               { 66.6f, 4.6f },
               { 66.6f, 8.7f },
               { 72.5f, 8.7f },
               { 72.5f, 11.3f },
               { 66.6f, 11.3f },
               { 66.6f, 15.4f },
               { 74.0f, 15.4f },
               { 74.0f, 18.0f },
               { 64.0f, 18.0f } } },
    // L
    Outline{
        { { 76.0f, 2.0f }, { 78.6f, 2.0f }, { 78.6f, 15.4f }, { 85.5f, 15.4f }, { 85.5f, 18.0f }, { 76.0f, 18.0f } } },
};

// In design units the crossbar spans x 16 to 19 and y 7 to 9, between the A's legs; at scale 2 it
// becomes a 6 x 4 pixel rectangle at (32, 14).
const juce::Rectangle<float> crossbar{ 16.0f, 7.0f, 3.0f, 2.0f };

// Appends one subpath per loop, so a letter with a counter, such as D or R, gets two subpaths in
// the same path.
void buildOutline (juce::Path& path, const Outline& outline, float scale)
{
    path.clear();
    for (const auto& loop : outline)
        path.addPath (scaledPolyline (loop, {}, scale, true));
}
} // namespace

void ZANDREL_LOGO::setLogoBounds (float x, float y, float w, float h, float const& scale)
{
    // The seven members sit in an array so one index can pair each path with its entry in
    // `letters`.
    const std::array<juce::Path*, 7> paths{ &logoPath1, &logoPath2, &logoPath3, &logoPath4,
                                            &logoPath5, &logoPath6, &logoPath7 };
    // Clearing comes before any check, so a rejected layout leaves the logo empty instead of
    // showing outlines from an earlier size.
    for (auto* path : paths)
        path->clear();

    // Values that are not finite return before `setBounds`, so the component keeps its old bounds
    // but paints nothing.
    if (!isFiniteLayout ({ x, y, w, h, scale }))
        return;

    setBounds (truncatedBounds (x, y, w, h));
    // A finite size that cannot be drawn, such as zero width or a scale that is not positive,
    // still moves the component but builds no outlines.
    if (!isDrawableSize (w, h, scale))
        return;

    for (size_t i = 0; i < paths.size(); ++i)
        buildOutline (*paths[i], letters[i], scale);
    // This must follow `buildOutline`, which clears the path it builds; at scale 1.5 the bar lands
    // at (24, 10.5), 4.5 x 3 pixels.
    logoPath2.addRectangle (crossbar.getX() * scale, crossbar.getY() * scale, crossbar.getWidth() * scale,
                            crossbar.getHeight() * scale);
}

void ZANDREL_LOGO::paint (juce::Graphics& g)
{
    g.setColour (ZAN_YELLOW);
    for (const auto* path : { &logoPath1, &logoPath2, &logoPath3, &logoPath4, &logoPath5, &logoPath6, &logoPath7 })
        g.fillPath (*path);
}
