/*
 * Keeps a name's exact bytes through XML. escapeBytes writes each byte outside printable ASCII,
 * and '%' itself, as '%' and two hex digits, and unescapeBytes reverses that while refusing any
 * other form. setBytesAttribute adds the escaped form beside the plain text only where asXmlText
 * shows XML would change the bytes. getBytesAttribute trusts that form only while it still matches
 * the text.
 */
#include "EscapedBytes.h"

#include <string>

namespace
{
constexpr char escapeMark = '%';
constexpr char firstPlain = ' ';
constexpr char lastPlain = '~';
constexpr const char* hexDigits = "0123456789ABCDEF";
constexpr int bitsPerHexDigit = 4;
constexpr unsigned lowDigitMask = (1u << bitsPerHexDigit) - 1u;
constexpr size_t escapeLength = 3; // the mark and two digits

bool isPlain (char c)
{
    return c >= firstPlain && c <= lastPlain && c != escapeMark;
}

int hexValue (char c)
{
    return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char)c);
}
} // namespace

juce::String escapeBytes (const juce::String& text)
{
    const char* bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    std::string escaped;

    for (size_t i = 0; i < size; ++i)
    {
        const auto byte = (unsigned)(unsigned char)bytes[i];

        if (isPlain (bytes[i]))
        {
            escaped += bytes[i];
        }
        else
        {
            escaped += escapeMark;
            // For byte 0xE9: 0xE9 >> 4 is 14, giving 'E', and 0xE9 & 15 is 9, giving the escape
            // "%E9".
            escaped += hexDigits[byte >> bitsPerHexDigit];
            escaped += hexDigits[byte & lowDigitMask];
        }
    }

    return juce::String (escaped);
}

std::optional<juce::String> unescapeBytes (const juce::String& escaped)
{
    const char* text = escaped.toRawUTF8();
    const auto size = escaped.getNumBytesAsUTF8();
    std::string bytes;

    for (size_t i = 0; i < size; ++i)
    {
        if (isPlain (text[i]))
        {
            bytes += text[i];
            continue;
        }

        // A raw non-plain byte is refused, and so is a '%' too close to the end: at i = size - 2,
        // i + 3 exceeds size.
        if (text[i] != escapeMark || i + escapeLength > size)
            return std::nullopt;

        const int high = hexValue (text[i + 1]);
        const int low = hexValue (text[i + 2]);

        // A zero byte would end the text early: no name holds one.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;

        bytes += (char)((high << bitsPerHexDigit) | low);
        // Steps over the two digits; the loop's own increment steps past the mark.
        i += escapeLength - 1;
    }

    return juce::String::fromUTF8 (bytes.data(), (int)bytes.size());
}

juce::String asXmlText (const juce::String& bytes)
{
    return juce::String (bytes.toUTF32());
}

void setBytesAttribute (juce::XmlElement& element, const juce::Identifier& textName, const juce::Identifier& bytesName,
                        const juce::String& bytes)
{
    element.setAttribute (textName, bytes);

    // Equal only when the bytes are valid UTF-8, so the text attribute alone brings them back.
    if (asXmlText (bytes) == bytes)
        element.removeAttribute (bytesName);
    else
        element.setAttribute (bytesName, escapeBytes (bytes));
}

juce::String getBytesAttribute (const juce::XmlElement& element, const juce::Identifier& textName,
                                const juce::Identifier& bytesName)
{
    const auto text = element.getStringAttribute (textName);

    // A byte form that fails to decode, or no longer maps to the text, is ignored and the text
    // wins.
    if (element.hasAttribute (bytesName))
        if (const auto bytes = unescapeBytes (element.getStringAttribute (bytesName));
            bytes.has_value() && asXmlText (*bytes) == text)
            return *bytes;

    return text;
}
