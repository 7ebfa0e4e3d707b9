#include "XmlParseGuard.h"

#include <cstring>
#include <limits>

namespace
{
size_t lengthUpToZero (const char* text, size_t numBytes)
{
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes));
    return zero != nullptr ? (size_t)(zero - text) : numBytes;
}
} // namespace

bool isSafeForXmlParser (const char* utf8, size_t numBytes, int markupLimit)
{
    if (utf8 == nullptr)
        return numBytes == 0;

    const auto length = lengthUpToZero (utf8, numBytes);

    if (length > (size_t)std::numeric_limits<int>::max() || !juce::CharPointer_UTF8::isValidString (utf8, (int)length))
        return false;

    // Where an XML declaration may stand: before anything but white space.
    size_t start = 0;
    while (start < length && juce::CharacterFunctions::isWhitespace (utf8[start]))
        ++start;

    const bool leadingDeclaration = length - start >= 5 && std::memcmp (utf8 + start, "<?xml", 5) == 0;
    int openings = 0;

    // Bytes, not code points: in UTF-8 no byte of a multi-byte sequence equals an ASCII character.
    for (size_t i = 0; i < length; ++i)
    {
        if (utf8[i] != '<')
            continue;

        const char next = i + 1 < length ? utf8[i + 1] : '\0';
        const char afterNext = i + 2 < length ? utf8[i + 2] : '\0';

        if (next == '/')
            continue;

        if (next == '!' && afterNext != '-' && afterNext != '[')
            return false; // <!DOCTYPE, <!ENTITY and the like; comments and CDATA sections are allowed

        if (next == '?' && !(leadingDeclaration && i == start))
            return false;

        if (++openings > markupLimit)
            return false;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const void* utf8, size_t numBytes)
{
    const auto* text = static_cast<const char*> (utf8);

    if (text == nullptr || !isSafeForXmlParser (text, numBytes))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (text, (int)lengthUpToZero (text, numBytes)));
}

std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file)
{
    juce::MemoryBlock data;

    if (!file.loadFileAsData (data))
        return nullptr;

    const auto* bytes = static_cast<const char*> (data.getData());
    auto size = data.getSize();

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    return parseXmlSafely (bytes, size);
}
