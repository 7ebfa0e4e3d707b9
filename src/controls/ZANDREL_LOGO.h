#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The maker's mark: seven filled outlines in yellow, rebuilt from design coordinates at every layout. */
class ZANDREL_LOGO : public juce::Component
{
public:
    /** Places the logo (each value truncated toward zero) and rebuilds its outlines for the editor scale.
        Values that are not finite, or a scale that is not positive, leave it empty. */
    void setLogoBounds (float x, float y, float w, float h, float const& scale);

    void paint (juce::Graphics& g) override;

    juce::Path logoPath1, logoPath2, logoPath3, logoPath4, logoPath5, logoPath6, logoPath7;
};
