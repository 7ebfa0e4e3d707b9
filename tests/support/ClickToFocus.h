#pragma once

#include "XConnection.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <thread>

/** A host that takes the keyboard focus for its own window around an embedded editor at every click in it, as
    Qtractor does under openbox (it embeds editors without XEmbed, so the focus stays on the host's window): a
    passive grab on the host's window catches each press, the given window takes the focus, and the press goes on
    to the window under the pointer. The plug-in sees the focus move before the press, the order in which a host
    that runs the plug-in's events at its own pace (an LV2 host's idle calls) delivers them. The grab's connection
    is served by a thread of its own. */
class ClickToFocus
{
public:
    ClickToFocus (::Window hostWindowIn, ::Window focusedWindowIn)
        : hostWindow (hostWindowIn), focusedWindow (focusedWindowIn)
    {
        if (!display.isValid())
            return;

        XGrabButton (display, AnyButton, AnyModifier, hostWindow, False, ButtonPressMask, GrabModeSync, GrabModeAsync,
                     None, None);
        wakeWindow = XCreateWindow (display, XDefaultRootWindow (display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                                    nullptr, 0, nullptr);
        XSync (display, False);
        serving = std::thread ([this] { serve(); });
    }

    ~ClickToFocus()
    {
        if (!display.isValid())
            return;

        // A message to a window of the grab's own connection wakes the thread up to stop.
        XConnection waker;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = wakeWindow;
        event.xclient.format = 32;
        stopping = true;
        XSendEvent (waker, wakeWindow, False, NoEventMask, &event);
        XSync (waker, False);
        serving.join();
    }

    ClickToFocus (const ClickToFocus&) = delete;
    ClickToFocus& operator= (const ClickToFocus&) = delete;

    bool isValid() const { return display.isValid(); }

private:
    static constexpr int replayDelayMs = 200;

    void serve()
    {
        while (!stopping)
        {
            XEvent event{};
            XNextEvent (display, &event);

            if (event.type == ButtonPress)
            {
                XSetInputFocus (display, focusedWindow, RevertToParent, CurrentTime);
                XSync (display, False);
                std::this_thread::sleep_for (std::chrono::milliseconds (replayDelayMs));
                XAllowEvents (display, ReplayPointer, CurrentTime);
                XSync (display, False);
            }
        }
    }

    XConnection display;
    ::Window hostWindow, focusedWindow, wakeWindow = 0;
    std::atomic<bool> stopping{ false };
    std::thread serving;
};
