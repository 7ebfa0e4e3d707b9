#pragma once

#include "shared/ZanConstants.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The most markup openings ('<' not followed by '/') that a document handed to the framework's XML
    parser may hold. The program's own states, presets and preferences hold about twenty. */
static constexpr int XML_MARKUP_LIMIT = 256;

/** Tells whether bytes may be handed to the framework's XML parser.

    - Valid UTF-8 up to the first zero byte: the parser walks the text by code points, and a multi-byte
      sequence cut off by the end of the text makes it step past the end of its buffer.
    - No document type declaration: its entities expand into elements that the text does not show, and
      a SYSTEM identifier makes the file-based parser open the file it names.
    - No processing instruction but a leading XML declaration: one followed by text inside an element
      sends the parser into an endless loop.
    - At most markupLimit openings. The parser, the element destructor and the value-tree conversion
      recurse once per nesting level, so a deeply nested document overflows the stack of whatever thread
      reads it (a host may restore a state on a thread with a small stack). Every level starts with a
      '<', so bounding the openings bounds the depth without following the parser through quotes,
      comments and broken tags, where a depth count could be fooled.
*/
bool isSafeForXmlParser (const char* utf8, size_t numBytes, int markupLimit = XML_MARKUP_LIMIT);

/** Tells whether the framework's double reader can take a text safely, as any attribute may be read as
    a number (by the program, or by the parameter tree when a document becomes its state). The reader
    accumulates the exponent in an int, which overflows on a long exponent. A text that starts, after
    blanks and a sign, with a number whose exponent has more than XML_EXPONENT_DIGITS_MAX significant
    digits is refused; any other text, numbers or not, is safe. */
bool isSafeForNumberReaders (const juce::String& text);

/** Parses bytes as an XML document when isSafeForXmlParser allows it and every attribute value passes
    isSafeForNumberReaders; null otherwise, or when they do not parse. The text up to the first zero
    byte is parsed; nothing the document names is opened. */
std::unique_ptr<juce::XmlElement> parseXmlSafely (const void* utf8, size_t numBytes);

/** Why parseXmlFileSafely gave no document. */
enum class XmlFileProblem
{
    none,
    missing,         ///< nothing at that path
    notARegularFile, ///< a folder, a device, a pipe or a socket: never opened for reading
    unreadable,      ///< the file exists but could not be read
    tooLarge,        ///< larger than the limit
    notXml           ///< read, but not a document the program can take
};

/** Reads a regular file of at most maxBytes and parses it as parseXmlSafely does; a UTF-8 byte-order
    mark is skipped. Pipes and devices are refused without blocking. When `problem` is given it receives
    why no document came back (none when one did). */
std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file, XmlFileProblem* problem = nullptr,
                                                      juce::int64 maxBytes = XML_FILE_BYTES_MAX);
