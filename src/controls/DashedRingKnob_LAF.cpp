/*
 * Builds and paints the dashed-ring knob. buildShapes turns a drawing area and the start and end
 * angles into the dots, the dashed ring outlines, the body, the inner disc and the pointer, and
 * keeps them all as members. drawRotarySlider paints only when the base's prepareFor returns true,
 * and at paint time its one piece of value-dependent work is turning the pointer. The ring is cut
 * at the two fractions given to the constructor. The second part is built and drawn only when it
 * starts before the end of the sweep.
 */
#include "controls/DashedRingKnob_LAF.h"

#include "controls/KnobFrame.h"
#include "shared/ZanPalette.h"

namespace
{
// Design sizes at scale 1, in pixels unless said otherwise.
constexpr float bodyMargin = 16.0f; // the body's diameter is the smaller side less this
constexpr float ringGap = 4.0f;     // ring radius beyond the body's
constexpr float dotDiameter = 5.0f; // the dots at both ends of the ring
constexpr float dashOn = 1.0f;
constexpr float dashOff = 2.5f;
constexpr float dashOutlineWidth = 0.5f;  // the dashes are outlined this wide
constexpr float innerDiscShare = 0.541f;  // of the body's diameter
constexpr float pointerHalfBase = 0.125f; // of the body's diameter
// Below this dash period the dashed ring would take too long to build; such a knob is too small to see.
constexpr float minimumDashPeriod = 0.01f;
} // namespace

DashedRingKnob_LAF::DashedRingKnob_LAF (float firstEnd, float secondStart)
    : primaryColour (ZAN_RED), secondaryColour (ZAN_BEIGE), firstPartEnd (firstEnd), secondPartStart (secondStart)
{
}

bool DashedRingKnob_LAF::buildShapes (juce::Rectangle<int> area, float startAngle, float endAngle)
{
    const auto s = drawScale;
    const KnobFrame frame (area, bodyMargin * s);
    // Returns false and builds nothing when the scale or the area cannot be drawn, or when the
    // dash period at this scale, 3.5 × s, falls below 0.01: at s = 0.002 it is 0.007.
    if (!scaleIsDrawable() || !frame.isDrawable() || (dashOn + dashOff) * s < minimumDashPeriod)
        return false;

    centreX = frame.centreX;
    centreY = frame.centreY;
    const auto d = frame.diameter;
    const auto r = frame.radius();
    // The ring sits 4 design pixels outside the body: a 100 × 80 area at s = 1 gives a 64-pixel
    // body, r = 32 and a ring radius of 36.
    const auto ringRadius = r + ringGap * s;
    const auto sweep = endAngle - startAngle;

    // Dash and gap scale with the drawing so the pattern keeps its proportions; createDashedStroke
    // reads this member array through its data pointer.
    dashLengths = { dashOn * s, dashOff * s };

    const auto dotAt = [&] (float angle) {
        return juce::Rectangle<float> (dotDiameter * s, dotDiameter * s).withCentre (frame.pointAt (angle, ringRadius));
    };
    startDot = dotAt (startAngle);
    endDot = dotAt (endAngle);

    // Each part is cleared, then started at its own first point, so addCentredArc joins it with a
    // zero-length line rather than from a leftover position.
    const auto ringPart = [&] (juce::Path& arc, float from, float to)
    {
        arc.clear();
        arc.startNewSubPath (frame.pointAt (from, ringRadius));
        arc.addCentredArc (centreX, centreY, ringRadius, ringRadius, 0.0f, from, to);
    };
    // The first part covers the first firstPartEnd of the sweep: with a sweep of 4 radians and
    // firstPartEnd 0.5, it ends 2 radians after the start.
    ringPart (arcPath, startAngle, startAngle + firstPartEnd * sweep);
    dashStroke.createDashedStroke (dashedPath, arcPath, dashLengths.data(), (int)dashLengths.size(), {}, s);
    const juce::PathStrokeType outlineStroke (dashOutlineWidth * s, juce::PathStrokeType::mitered,
                                              juce::PathStrokeType::butt);
    // The dashes become filled outlines 0.5 × s wide, so paint fills stored paths instead of
    // stroking them.
    outlineStroke.createStrokedPath (firstRingOutline, dashedPath);

    // These are cleared on every build, so a knob whose second part starts at 1 keeps nothing from
    // an earlier layout.
    secondRingOutline.clear();
    arcPath2.clear();
    dashedPath2.clear();
    if (secondPartStart < 1.0f)
    {
        ringPart (arcPath2, startAngle + secondPartStart * sweep, endAngle);
        dashStroke2.createDashedStroke (dashedPath2, arcPath2, dashLengths.data(), (int)dashLengths.size(), {}, s);
        outlineStroke.createStrokedPath (secondRingOutline, dashedPath2);
    }

    body = frame.centredSquare (d);
    innerDisc = frame.centredSquare (innerDiscShare * d);

    pointer.clear();
    // The pointer points up from the origin with its tip at the body's edge, -r, and paint rotates
    // it and moves it to the centre.
    pointer.addTriangle (pointerHalfBase * d, 0.0f, -pointerHalfBase * d, 0.0f, 0.0f, -r);
    return true;
}

void DashedRingKnob_LAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float startAngle, float endAngle, juce::Slider&)
{
    if (!prepareFor ({ x, y, width, height }, startAngle, endAngle))
        return;

    // Without a second part the end dot belongs to the first ring; otherwise it is painted after
    // the second outline, in the secondary colour.
    const bool splitRing = secondPartStart < 1.0f;

    g.setColour (primaryColour);
    g.fillEllipse (startDot);
    if (!splitRing)
        g.fillEllipse (endDot);
    g.fillPath (firstRingOutline);

    if (splitRing)
    {
        g.setColour (secondaryColour);
        g.fillPath (secondRingOutline);
        g.fillEllipse (endDot);
    }

    // Set again because the split-ring branch leaves the secondary colour current.
    g.setColour (primaryColour);
    g.fillEllipse (body);

    g.setColour (secondaryColour);
    g.fillEllipse (innerDisc);
    // sliderPos runs from 0 to 1 over the sweep: 0.25 of a sweep from -2 to 2 radians gives -1.
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centreX, centreY));
}
