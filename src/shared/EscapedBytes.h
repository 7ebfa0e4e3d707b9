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

/** Sets the attribute `textName` to `bytes` as text, which is all that files written before held and what
    older versions read. Only where XML would not give those bytes back does `bytesName` hold them besides,
    written with escapeBytes; a byte form that an element carries from before is removed otherwise. */
void setBytesAttribute (juce::XmlElement& element, const juce::Identifier& textName, const juce::Identifier& bytesName,
                        const juce::String& bytes);

/** What setBytesAttribute wrote: the exact bytes where the element holds them and they are still what
    `textName` says as text, else that text. An older version that wrote another value into `textName`
    carried the byte form along unchanged, and its value is the one that holds. */
juce::String getBytesAttribute (const juce::XmlElement& element, const juce::Identifier& textName,
                                const juce::Identifier& bytesName);
