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

// Paints the whole window at the smallest, design and largest size, switched on and off. With
// ZAN_EDITOR_SNAPSHOTS naming a folder, the images are written there for a person to look at.
TEST_F (EditorLook, PaintsTheWholeWindowAtEverySizeOnAndOff)
{
    auto& ed = openEditor();
    const juce::Point<int> sizes[] = { { 532, 315 }, { 710, 421 }, { 1420, 842 } };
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
} // namespace
