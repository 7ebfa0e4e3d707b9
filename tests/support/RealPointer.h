#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "XConnection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <initializer_list>

/** The X server's own pointer and keyboard, driven through its test extension: events reach a window exactly
    as a user's do, with the server's hit testing, crossing events and keyboard focus. Each call waits until
    the server has sent its events on; the caller then runs the message loop to let the framework see them. */
class RealPointer
{
public:
    bool isValid() const { return display.isValid(); }

    void moveTo (juce::Point<int> onScreen)
    {
        XTestFakeMotionEvent (display, -1, onScreen.x, onScreen.y, CurrentTime);
        flush();
    }

    void click (juce::Point<int> onScreen)
    {
        moveTo (onScreen);
        pressAndRelease();
    }

    /** The first button pressed where the pointer is, and held: a drag moves it with `moveTo`. */
    void press()
    {
        XTestFakeButtonEvent (display, Button1, True, CurrentTime);
        flush();
    }

    void release()
    {
        XTestFakeButtonEvent (display, Button1, False, CurrentTime);
        flush();
    }

    void doubleClick (juce::Point<int> onScreen)
    {
        moveTo (onScreen);
        pressAndRelease();
        pressAndRelease();
    }

    /** Types plain characters (digits, letters, '.', '-') and then presses Return. */
    void typeAndReturn (const char* text)
    {
        for (auto* c = text; *c != 0; ++c)
            pressKey (keysymFor (*c));
        pressKey (XK_Return);
    }

    /** Presses and releases each key in turn, as the arrows and Return that move through a menu. */
    void pressKeys (std::initializer_list<KeySym> keys)
    {
        for (const auto key : keys)
            pressKey (key);
    }

private:
    void pressAndRelease()
    {
        XTestFakeButtonEvent (display, Button1, True, CurrentTime);
        XTestFakeButtonEvent (display, Button1, False, CurrentTime);
        flush();
    }

    void pressKey (KeySym keysym)
    {
        const auto code = XKeysymToKeycode (display, keysym);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        flush();
    }

    static KeySym keysymFor (char c)
    {
        switch (c)
        {
        case '.':
            return XK_period;
        case '-':
            return XK_minus;
        case ' ':
            return XK_space;
        default:
            return (KeySym)(unsigned char)c; // digits and lower-case letters are their own keysyms
        }
    }

    void flush() { XSync (display, False); }

    XConnection display;
};
