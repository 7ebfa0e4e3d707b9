#include "XmlParseGuard.h"

#include "shared/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
size_t lengthUpToZero (const char* text, size_t numBytes)
{
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes));
    return zero != nullptr ? (size_t)(zero - text) : numBytes;
}

/** Skips leading zeros, then counts the digits that follow. */
int significantDigits (juce::String::CharPointerType& p)
{
    while (*p == '0')
        ++p;

    int count = 0;

    for (; p.isDigit(); ++p)
        ++count;

    return count;
}

bool attributesAreSafeForNumberReaders (const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (!isSafeForNumberReaders (element.getAttributeValue (i)))
            return false;

    // The depth is bounded by the markup limit that the text passed before it was parsed.
    for (auto* child : element.getChildIterator())
        if (!child->isTextElement() && !attributesAreSafeForNumberReaders (*child))
            return false;

    return true;
}

XmlFileProblem problemFromErrno()
{
    return errno == ENOENT || errno == ENOTDIR ? XmlFileProblem::missing : XmlFileProblem::unreadable;
}

/** Reads a whole regular file of at most maxBytes. Anything else is refused before it is opened, and
    again after, since the path may have been replaced in between. */
XmlFileProblem readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    const auto path = file.getFullPathName();
    struct stat info
    {
    };

    if (path.isEmpty())
        return XmlFileProblem::missing;

    if (::stat (path.toRawUTF8(), &info) != 0)
        return problemFromErrno();

    if (!S_ISREG (info.st_mode))
        return XmlFileProblem::notARegularFile;

    // Non-blocking: a named pipe put there since the test above would otherwise wait for a writer.
    const FileDescriptor in (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));

    if (in.fd < 0)
        return problemFromErrno();

    if (::fstat (in.fd, &info) != 0)
        return XmlFileProblem::unreadable;

    if (!S_ISREG (info.st_mode))
        return XmlFileProblem::notARegularFile;

    if (info.st_size > maxBytes)
        return XmlFileProblem::tooLarge;

    // One byte more than allowed, so that a file that grows while it is read is still caught.
    const auto capacity = (size_t)maxBytes + 1;
    data.setSize (capacity);
    size_t total = 0;

    while (total < capacity)
    {
        const auto got = ::read (in.fd, static_cast<char*> (data.getData()) + total, capacity - total);

        if (got == 0)
            break;

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            return XmlFileProblem::unreadable;
        }

        total += (size_t)got;
    }

    if (total > (size_t)maxBytes)
        return XmlFileProblem::tooLarge;

    data.setSize (total);
    return XmlFileProblem::none;
}
} // namespace

bool isSafeForNumberReaders (const juce::String& text)
{
    // The same steps as the framework's double reader: blanks, a sign, digits with one point, an exponent.
    auto p = text.getCharPointer().findEndOfWhitespace();

    if (*p == '-' || *p == '+')
        ++p;

    bool mantissaDigits = p.isDigit();

    while (p.isDigit())
        ++p;

    if (*p == '.')
    {
        ++p;
        mantissaDigits = mantissaDigits || p.isDigit();

        while (p.isDigit())
            ++p;
    }

    if (!mantissaDigits || (*p != 'e' && *p != 'E'))
        return true;

    ++p;

    if (*p == '-' || *p == '+')
        ++p;

    return significantDigits (p) <= XML_EXPONENT_DIGITS_MAX;
}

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

    auto document = juce::parseXML (juce::String::fromUTF8 (text, (int)lengthUpToZero (text, numBytes)));

    // Checked on the parsed values, not on the text: character references can spell digits.
    if (document != nullptr && !attributesAreSafeForNumberReaders (*document))
        return nullptr;

    return document;
}

std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file, XmlFileProblem* problem,
                                                      juce::int64 maxBytes)
{
    juce::MemoryBlock data;
    auto found = readRegularFile (file, maxBytes, data);
    auto report = [problem, &found]
    {
        if (problem != nullptr)
            *problem = found;
    };

    if (found != XmlFileProblem::none)
    {
        report();
        return nullptr;
    }

    const auto* bytes = static_cast<const char*> (data.getData());
    auto size = data.getSize();

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    auto document = parseXmlSafely (bytes, size);
    found = document != nullptr ? XmlFileProblem::none : XmlFileProblem::notXml;
    report();
    return document;
}
