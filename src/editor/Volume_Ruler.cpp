/*
 * Draws a fixed dB ruler whose ticks and numbers are laid out from stored geometry. setRulerBounds
 * scales the design constants by the editor scale and derives the span of the number rows and the
 * tick spacing from the height. paint only reads those fields. Until the first setRulerBounds
 * call, tickSpacing and textSpan are zero, so every tick and number lands on one row.
 */
#include "editor/Volume_Ruler.h"

#include "controls/ControlGeometry.h"
#include "shared/ZanFont.h"

namespace
{
// Design values at scale 1.
constexpr float designFontHeight = 11.0f;
constexpr float designSpanMargin = 20.0f; // height less the span of the number rows
constexpr float designTextBoxWidth = 21.0f;
constexpr float designTextBoxHeight = 16.0f;
constexpr float designTextTop = 2.0f;
constexpr float designTickTop = 10.0f;
constexpr float designRightTickStart = 29.0f;
constexpr float designRightTickEnd = 35.0f;
constexpr float designTextX = 7.0f;
constexpr float designLongLeftTick = 6.0f;
constexpr float designShortLeftTick = 3.0f;
constexpr float designShortRightInset = 2.0f;

constexpr int topDb = 24;
constexpr int tickStepDb = 2;
constexpr int numberStepDb = 4;
constexpr int rangeDb = 2 * topDb;
// Makes 48 tick steps of tickSpacing equal the number span: at h = 260 and scale 1 the span is
// 240, so ticks fall every 5 px from y = 10 to y = 250.
constexpr float tickSpacingPerSpan = 0.020833334f; // one forty-eighth: the span covers 48 dB
} // namespace

Volume_Ruler::Volume_Ruler()
{
    setComponentID ("volumeRuler");
}

void Volume_Ruler::setRulerBounds (float x, float y, float w, float h, float s)
{
    // A NaN or infinite value returns before any field or the bounds change, so the last good
    // layout stays in place.
    if (!isFiniteLayout ({ x, y, w, h, s }))
        return;

    scale = s;
    textSpan = h - designSpanMargin * s;
    textBoxWidth = designTextBoxWidth * s;
    textBoxHeight = designTextBoxHeight * s;
    textTop = designTextTop * s;
    tickTop = designTickTop * s;
    // Uses the same span as textSpan, so tick i = 48 lands exactly textSpan below tickTop, level
    // with the last number row.
    tickSpacing = (h - designSpanMargin * s) * tickSpacingPerSpan;
    rightTickStart = designRightTickStart * s;
    rightTickEnd = designRightTickEnd * s;
    setBounds (truncatedBounds (x, y, w, h));
    repaint();
}

void Volume_Ruler::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    g.setFont (zanFontPlain().withHeight (designFontHeight * scale));

    // i counts dB down from the top, 0 to 48 in steps of 2, giving 25 tick rows.
    for (int i = 0; i <= rangeDb; i += tickStepDb)
    {
        const float y = tickTop + static_cast<float> (i) * tickSpacing;
        const bool numbered = i % numberStepDb == 0;
        // Unnumbered rows start their right tick 2 px (scaled) further in and get a 3 px left tick
        // instead of 6, so the 4 dB rows stand out.
        const float rightStart = numbered ? rightTickStart : rightTickStart + designShortRightInset * scale;
        const float leftEnd = (numbered ? designLongLeftTick : designShortLeftTick) * scale;
        g.drawLine (rightStart, y, rightTickEnd, y, scale);
        g.drawLine (0.0f, y, leftEnd, y, scale);
    }

    // 48 / 4 = 12, so 13 numbers run from +24 at k = 0 to -24 at k = 12.
    constexpr int rows = rangeDb / numberStepDb;
    const auto textX = static_cast<int> (designTextX * scale);
    for (int k = 0; k <= rows; ++k)
    {
        // Row k sits k/12 of the span below textTop, matching tick 4k. At scale 1 the 16 px box
        // starts 8 px above its tick (2 against 10), so the centred number sits on the tick.
        const auto top = static_cast<int> (textTop + textSpan * static_cast<float> (k) / static_cast<float> (rows));
        g.drawText (juce::String (topDb - k * numberStepDb), textX, top, static_cast<int> (textBoxWidth),
                    static_cast<int> (textBoxHeight), juce::Justification::centred, true);
    }
}
