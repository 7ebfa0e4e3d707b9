#include "controls/FeedbackButton_LAF.h"

namespace
{
// The icon is laid out in fractions of the tile: quarters across, sevenths down.
constexpr float leftQuarter = 0.25f;
constexpr float half = 0.5f;
constexpr float rightQuarter = 0.75f;
constexpr float upperLine = 0.2857143f;  // 2/7
constexpr float lowerLine = 0.71428573f; // 5/7
constexpr float bendRadius = 0.2142857f; // 3/14 of the height
constexpr float lineStartOffset = 2.0f;  // design units right of the left quarter
constexpr float iconLineWidth = 1.2f;
constexpr float arrowHeadSize = 5.0f;
} // namespace

void FeedbackButton_LAF::drawIcon (juce::Graphics& g) const
{
    g.strokePath (iconPath, iconStroke);
    g.fillPath (arrowPath);
}

void FeedbackButton_LAF::buildIcon (float w, float h, float scale)
{
    const auto s = scale;
    iconStroke.setStrokeThickness (iconLineWidth * s);

    juce::Path line;
    line.startNewSubPath (w * leftQuarter + lineStartOffset * s, h * upperLine);
    line.lineTo (w * rightQuarter, h * upperLine);
    line.lineTo (w * rightQuarter, h * lowerLine);
    line.lineTo (w * half, h * lowerLine);
    iconPath = line.createPathWithRoundedCorners (h * bendRadius);

    arrowPath.clear();
    arrowPath.addArrow ({ w * half, h * lowerLine, w * leftQuarter, h * lowerLine }, iconLineWidth * s,
                        arrowHeadSize * s, arrowHeadSize * s);
}
