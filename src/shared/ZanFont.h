#pragma once

#include <juce_graphics/juce_graphics.h>

/** The user interface's font, made once from the embedded TrueType face (it carries the infinity sign
    that the ratio's value text needs). Call on the message thread. */
const juce::Font& zanFontPlain();
