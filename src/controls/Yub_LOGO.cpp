#include "controls/Yub_LOGO.h"

#include "controls/ControlGeometry.h"

namespace
{
// The artwork at scale 1, in a 38.3 x 20.1 plate: a dark "Y" and "u" and an orange "b".
const juce::Rectangle<float> plateArea{ 0.0f, 0.0f, 38.3f, 20.1f };

const juce::Point<float> letterY[] = { { 2.5f, 3.0f },  { 5.2f, 3.0f },  { 7.5f, 7.6f },
                                       { 9.8f, 3.0f },  { 12.5f, 3.0f }, { 8.7f, 10.2f },
                                       { 8.7f, 17.0f }, { 6.3f, 17.0f }, { 6.3f, 10.2f } };

const juce::Point<float> letterU[] = { { 13.5f, 7.0f },  { 15.9f, 7.0f },  { 15.9f, 13.6f }, { 17.1f, 14.6f },
                                       { 19.4f, 14.6f }, { 20.6f, 13.6f }, { 20.6f, 7.0f },  { 23.0f, 7.0f },
                                       { 23.0f, 17.0f }, { 16.2f, 17.0f }, { 13.5f, 14.8f } };

// Drawn in its own units and stretched to fill its box on the plate; the counter runs anticlockwise so
// that it stays open.
constexpr const char* letterBPathData =
    "M0 0 H2.6 V6.2 C3.4 5.4 4.6 4.8 6 4.8 C8.21 4.8 10 7.08 10 9.9 C10 12.72 8.21 15 6 15 "
    "C4.6 15 3.4 14.4 2.6 13.6 V15 H0 Z "
    "M5 7.2 C3.67 7.2 2.6 8.41 2.6 9.9 C2.6 11.39 3.67 12.6 5 12.6 C6.33 12.6 7.4 11.39 7.4 9.9 "
    "C7.4 8.41 6.33 7.2 5 7.2 Z";
const juce::Rectangle<float> letterBBox{ 24.9f, 1.5f, 11.75f, 17.1f };
} // namespace

Yub_LOGO::Yub_LOGO() : accentArtwork (juce::Drawable::parseSVGPath (letterBPathData)) {}

void Yub_LOGO::setLogoBounds (float x, float y, float w, float h, float const& scale)
{
    plateRect = {};
    darkPath1.clear();
    darkPath2.clear();
    accentPath.clear();

    if (!isFiniteLayout ({ x, y, w, h, scale }))
        return;

    setBounds (truncatedBounds (x, y, w, h));
    if (!isDrawableSize (w, h, scale))
        return;

    plateRect = plateArea * scale;
    darkPath1 = scaledPolyline (letterY, {}, scale, true);
    darkPath2 = scaledPolyline (letterU, {}, scale, true);
    accentPath = accentArtwork;
    accentPath.applyTransform (accentPath.getTransformToScaleToFit (letterBBox * scale, false));
}

void Yub_LOGO::paint (juce::Graphics& g)
{
    g.setColour (plateColour);
    g.fillRect (plateRect);

    g.setColour (_ZAN_BACKGROUND);
    g.fillPath (darkPath1);
    g.fillPath (darkPath2);

    // Written so that a factor that is not a number gives no accent at all.
    const auto alpha = accentAlpha > 0.0f ? (accentAlpha < 1.0f ? juce::roundToInt (accentAlpha * 255.0f) : 0xFF) : 0;
    g.setColour (YUB_ORANGE.withAlpha (static_cast<juce::uint8> (alpha)));
    g.fillPath (accentPath);
}
