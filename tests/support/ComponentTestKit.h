#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// Helpers for driving and looking at components without a window: synthesised mouse events and painting
// into images.

/** A mouse event at `position` of a press that went down at `downPosition`, both in `component`'s
    coordinates, from the main mouse source, at `now`. */
inline juce::MouseEvent mouseEventFrom (juce::Component& component, juce::Point<float> downPosition,
                                        juce::Point<float> position, juce::ModifierKeys modifiers = {}, int clicks = 1,
                                        bool dragged = false, juce::Time now = juce::Time::getCurrentTime())
{
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             downPosition,
             now,
             clicks,
             dragged };
}

/** A mouse event at `position`, in `component`'s coordinates, from the main mouse source, at `now`. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                      juce::ModifierKeys modifiers = {}, int clicks = 1, bool dragged = false,
                                      juce::Time now = juce::Time::getCurrentTime())
{
    return mouseEventFrom (component, position, position, modifiers, clicks, dragged, now);
}

/** Presses and releases the mouse at `position` of `parent` on whichever child the framework's hit testing
    finds there, as a window would. `parent` must be visible, as a window's content is. Returns the component
    that took the click. */
inline juce::Component* clickAt (juce::Component& parent, juce::Point<int> position)
{
    auto* hit = parent.getComponentAt (position);
    if (hit != nullptr)
    {
        const auto local = hit->getLocalPoint (&parent, position).toFloat();
        hit->mouseDown (mouseEventAt (*hit, local));
        hit->mouseUp (mouseEventAt (*hit, local));
    }
    return hit;
}

/** What `component` paints, at its own size, on a transparent background. */
inline juce::Image paintedImage (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** True when no pixel of the image has any opacity. */
inline bool isFullyTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

/** Compares a painted pixel with the expected colour, each channel within `tolerance`. */
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                           int tolerance = 3)
{
    const auto actual = image.getPixelAt (x, y);
    const auto near = [&] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= tolerance; };
    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed()) &&
        near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}
