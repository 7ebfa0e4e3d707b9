#pragma once

#include <juce_core/juce_core.h>

/** The most markup openings ('<' not followed by '/') that a document handed to the framework's XML
    parser may hold. The program's own states, presets and preferences hold about twenty. */
static constexpr int XML_MARKUP_LIMIT = 256;

/** Tells whether an XML text may be handed to the framework's parser.

    The parser, the element destructor and the value-tree conversion each recurse once per level of
    element nesting, so a hostile document nested deeply enough overflows the stack of whatever thread
    reads it (a host may restore a state on a thread with a small stack). Every nesting level starts with
    a '<', so a bound on the openings bounds the depth without following the parser's rules for quotes,
    comments and broken tags, where a real depth count could be fooled.

    A document type declaration is refused as well: its entities expand into further elements that the
    text itself does not show, and a SYSTEM identifier makes the file-based parser open the file it names.
*/
bool isSafeForXmlParser (const juce::String& xmlText, int markupLimit = XML_MARKUP_LIMIT);
