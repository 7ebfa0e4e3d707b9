#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// One step of the framework's message loop on Linux and Windows. Its public loop with a time limit,
// MessageManager::runDispatchLoopUntil, exists only where modal loops are permitted, and the program is
// built without them.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Delivers the message thread's messages for about `milliseconds`, as a host's event loop would. */
inline void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::currentTimeMillis() + milliseconds;

    do
    {
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::currentTimeMillis() < end);
}
