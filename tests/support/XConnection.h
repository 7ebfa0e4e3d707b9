#pragma once

#include <X11/Xlib.h>

/** A connection of its own to the X server that DISPLAY names, closed with the object; null when there is no
    server. It stands wherever Xlib wants the Display. */
class XConnection
{
public:
    XConnection() : display (XOpenDisplay (nullptr)) {}

    ~XConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    XConnection (const XConnection&) = delete;
    XConnection& operator= (const XConnection&) = delete;

    bool isValid() const { return display != nullptr; }
    Display* get() const { return display; }
    operator Display*() const { return display; }

private:
    Display* const display;
};
