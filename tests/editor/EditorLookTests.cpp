#include "support/ComponentTestKit.h"
#include "support/EditorRig.h"

#include "shared/ZanConstants.h"
#include "shared/ZanPalette.h"

#include <map>

namespace
{
class EditorLook : public EditorRig
{
};

// Paints the whole window at the smallest, design and largest size and one between, switched on and off. With
// ZAN_EDITOR_SNAPSHOTS naming a folder, the images are written there for a person to look at.
TEST_F (EditorLook, PaintsTheWholeWindowAtEverySizeOnAndOff)
{
    auto& ed = openEditor();
    const juce::Point<int> sizes[] = { { 532, 315 }, { 710, 421 }, { 912, 541 }, { 1420, 842 } };
    const auto folder = juce::SystemStats::getEnvironmentVariable ("ZAN_EDITOR_SNAPSHOTS", {});
    auto* onOff = processor->valueTreeState.getParameter (ON_OFF_ID);

    for (const auto size : sizes)
    {
        ed.setSize (size.x, size.y);
        std::map<bool, juce::Image> images;
        for (const bool on : { true, false })
        {
            onOff->setValueNotifyingHost (on ? 1.0f : 0.0f);
            const auto image = paintedImage (ed);
            ASSERT_EQ (image.getWidth(), size.x);
            EXPECT_TRUE (pixelIs (image, size.x / 2, size.y - 2, _ZAN_BACKGROUND)) << size.toString();
            images[on] = image;

            if (folder.isNotEmpty())
            {
                const auto name = "editor-" + juce::String (size.x) + "x" + juce::String (size.y) +
                                  (on ? "-on" : "-off") + ".png";
                juce::FileOutputStream out (juce::File (folder).getChildFile (name));
                out.setPosition (0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream (images[on], out);
            }
        }

        // Switching off recolours the panel: the threshold knob's body no longer shows the active red.
        auto* knob = find ("thresholdSlider");
        ASSERT_NE (knob, nullptr);
        const auto centre = knob->getBounds().getCentre().translated (0, knob->getHeight() / 3);
        EXPECT_NE (images[true].getPixelAt (centre.x, centre.y), images[false].getPixelAt (centre.x, centre.y))
            << size.toString();
    }
    onOff->setValueNotifyingHost (1.0f);
}

/** True when any pixel of `area` in the image has more than faint opacity. */
bool hasInk (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0x40)
                return true;
    return false;
}

// The gain-reduction ruler's top value lies on its own top edge. Resized as a user or a host does it, at sizes
// where the scale's arithmetic lands a rounding error away from that edge, and at their neighbours, the ruler
// still shows its "0" and the tick beside it.
TEST_F (EditorLook, TheGainReductionRulerShowsItsTopAtEverySize)
{
    struct Case
    {
        int height;
        float zoom;
    };
    const Case cases[] = { { 540, -48.0f }, { 541, -48.0f }, { 542, -48.0f }, { 585, -48.0f }, { 586, -48.0f },
                           { 587, -48.0f }, { 675, -48.0f }, { 676, -48.0f }, { 677, -48.0f }, { 729, -48.0f },
                           { 730, -48.0f }, { 731, -48.0f }, { 418, -60.0f }, { 419, -60.0f }, { 420, -60.0f },
                           { 541, -6.0f },  { 842, -60.0f } };
    auto& ed = openEditor();
    auto* zoomSwitch = dynamic_cast<juce::Slider*> (find ("zoomSwitch"));
    auto* ruler = find ("sideGrRuler");
    ASSERT_NE (zoomSwitch, nullptr);
    ASSERT_NE (ruler, nullptr);

    for (const auto& c : cases)
    {
        ed.setSize (juce::roundToInt (static_cast<float> (c.height) * ZAN_DESIGN_WIDTH / ZAN_DESIGN_HEIGHT), c.height);
        zoomSwitch->setValue (c.zoom, juce::sendNotificationSync);
        const float s = static_cast<float> (c.height) * ZAN_SCALE_PER_PIXEL;
        const auto box = static_cast<int> (20.0f * s);
        const auto tickStart = static_cast<int> (25.0f * s);
        const auto image = paintedImage (*ruler);
        const auto size = juce::String (ed.getWidth()) + "x" + juce::String (c.height);
        EXPECT_TRUE (hasInk (image, { 0, 0, tickStart, box })) << "no \"0\" at " << size << ", zoom " << c.zoom;
        EXPECT_TRUE (hasInk (image, { tickStart + 1, 0, static_cast<int> (28.0f * s) - tickStart - 1, box }))
            << "no top tick at " << size << ", zoom " << c.zoom;
    }
}
} // namespace
