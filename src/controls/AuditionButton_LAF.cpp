#include "controls/AuditionButton_LAF.h"

#include "controls/ControlGeometry.h"
#include "shared/ZanConstants.h"

namespace
{
// Design units at scale 1, relative to the speaker's centre, which sits left of the tile's centre.
constexpr float speakerLeftOfCentre = 2.0f;
const juce::Point<float> speakerPoints[] = { { -3.0f, -2.0f }, { 0.0f, -2.0f }, { 3.0f, -5.0f },
                                             { 3.0f, 5.0f },   { 0.0f, 2.0f },  { -3.0f, 2.0f } };
constexpr float speakerCornerRadius = 1.0f;
constexpr float innerWaveRadius = 6.0f;
constexpr float outerWaveRadius = 9.0f;
// Wave arcs, clockwise from straight up: a quarter turn centred on the horizontal.
constexpr float waveStartAngle = 0.375f * dPi;
constexpr float waveEndAngle = 0.625f * dPi;
} // namespace

void AuditionButton_LAF::drawIcon (juce::Graphics& g) const
{
    g.fillPath (speakerPath);
    g.strokePath (innerWavePath, iconStroke);
    g.strokePath (outerWavePath, iconStroke);
}

void AuditionButton_LAF::buildIcon (float w, float h, float scale)
{
    const auto s = scale;
    iconStroke.setStrokeThickness (s);
    const auto cx = w * 0.5f - speakerLeftOfCentre * s;
    const auto cy = h * 0.5f;

    speakerPath =
        scaledPolyline (speakerPoints, { cx, cy }, s, true).createPathWithRoundedCorners (speakerCornerRadius * s);
    innerWavePath.clear();
    outerWavePath.clear();
    innerWavePath.addCentredArc (cx, cy, innerWaveRadius * s, innerWaveRadius * s, 0.0f, waveStartAngle, waveEndAngle,
                                 true);
    outerWavePath.addCentredArc (cx, cy, outerWaveRadius * s, outerWaveRadius * s, 0.0f, waveStartAngle, waveEndAngle,
                                 true);
}
