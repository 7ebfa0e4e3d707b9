#include "support/ComponentTestKit.h"
#include "support/EditorRig.h"

#include "shared/ZanPalette.h"

namespace
{
class EditorLook : public EditorRig
{
};

// Paints the whole window at the smallest, design and largest size. With ZAN_EDITOR_SNAPSHOTS naming a
// folder, the images are written there for a person to look at.
TEST_F (EditorLook, PaintsTheWholeWindowAtEverySize)
{
    auto& ed = openEditor();
    const juce::Point<int> sizes[] = { { 532, 315 }, { 710, 421 }, { 1420, 842 } };
    const auto folder = juce::SystemStats::getEnvironmentVariable ("ZAN_EDITOR_SNAPSHOTS", {});
    for (const auto size : sizes)
    {
        ed.setSize (size.x, size.y);
        const auto image = paintedImage (ed);
        ASSERT_EQ (image.getWidth(), size.x);
        EXPECT_TRUE (pixelIs (image, size.x / 2, size.y - 2, _ZAN_BACKGROUND)) << size.toString();

        if (folder.isNotEmpty())
        {
            juce::FileOutputStream out (juce::File (folder).getChildFile ("editor-" + juce::String (size.x) + "x" +
                                                                          juce::String (size.y) + ".png"));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
}
} // namespace
