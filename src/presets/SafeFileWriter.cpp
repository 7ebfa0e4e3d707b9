#include "SafeFileWriter.h"

namespace
{
constexpr int attributeWrapLength = 60;
constexpr const char* crLf = "\r\n";
} // namespace

juce::XmlElement::TextFormat zanTextFormat()
{
    juce::XmlElement::TextFormat format;
    format.dtd = {};
    format.customHeader = {};
    format.customEncoding = {};
    format.addDefaultHeader = true;
    format.newLineChars = crLf;
    format.lineWrapLength = attributeWrapLength;
    return format;
}

bool writeXmlFileAtomically (const juce::XmlElement& xml, const juce::File& target)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    if (!target.getParentDirectory().createDirectory())
        return false;

    // Serialised in memory first: the framework's stream writer drops the result of a short write, so
    // only a byte count compared with the file on disk proves that everything arrived.
    juce::MemoryOutputStream text;
    xml.writeTo (text, zanTextFormat());

    // Hidden, so that a preset list never shows a temporary file left behind by a crash.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (!out.openedOk())
            return false;

        if (!out.write (text.getData(), text.getDataSize()))
            return false;

        out.flush(); // also syncs the file to the disk before the rename makes it visible

        if (out.getStatus().failed())
            return false;
    }

    if (temporary.getFile().getSize() != (juce::int64)text.getDataSize())
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
