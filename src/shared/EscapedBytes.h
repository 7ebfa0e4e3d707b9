#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** A text's bytes written with printable ASCII alone: every byte outside ' ' to '~', and '%' itself, as '%'
    and two upper-case hex digits. Any XML reader gives such a text back unchanged, whereas a name that is no
    valid UTF-8 comes back from XML with replacement characters in place of its bytes. */
juce::String escapeBytes (const juce::String& text);

/** The bytes that escapeBytes wrote; nothing when the text is not of that form. */
std::optional<juce::String> unescapeBytes (const juce::String& escaped);

/** The text that XML gives back for these bytes: each sequence that is no valid UTF-8 read as a replacement
    character. */
juce::String asXmlText (const juce::String& bytes);
