#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** The text form shared by preset and preference files: XML declaration, an empty line, CR LF line ends,
    attribute lists wrapped past 60 characters. */
juce::XmlElement::TextFormat zanTextFormat();

/** The path with every link, "." and ".." resolved; empty when it cannot be resolved (a part of it is
    missing, or a link leads round in a circle). */
std::string canonicalPathOf (const juce::File& file);

/** Why writeXmlFileAtomically wrote nothing. */
enum class FileWriteProblem
{
    none,
    readOnly,        ///< the file is there but may not be written: its permissions, or a read-only disk
    readOnlyFolder,  ///< the folder may not be written, where the new file or the old file's copy must go
    notARegularFile, ///< a folder, a device, a pipe or a socket stands at the path
    brokenLink,      ///< a link that leads to nothing, or round in a circle
    failed           ///< the folder could not be made or written, or the disk is full
};

/** What writeXmlFileAtomically does where the target is a link. */
enum class AtLink
{
    writeThrough, ///< the file the link leads to takes the text; the link stays (the user made it)
    replace       ///< the link itself is replaced by the new file; what it led to is not touched
};

/** Writes the element to a hidden temporary file beside the target, syncs it, gives it the old file's
    owner, group and permissions and renames it over the target, creating missing parent folders. Where
    the new file cannot take the old one's owner or group (another user's file in a shared folder), the
    text is written into the old file itself, with a synced copy of the old text beside it until the new
    text is complete. A crash, a full disk or a failed rename never leaves a half-written or missing
    target. An existing target that this process may not write is left alone, so a file the user made
    read-only stays as it is; a link is written through or replaced as `atLink` says, a link written
    through in the folder of the file it leads to. Returns false on any failure, with the old file intact
    and, when `problem` is given, why. Never waits or retries, so it is safe on the message thread. */
bool writeXmlFileAtomically (const juce::XmlElement& xml, const juce::File& target, FileWriteProblem* problem = nullptr,
                             AtLink atLink = AtLink::writeThrough);

/** Renames `from` over `to` in one step and syncs the folder, so that after a crash `to` is either the
    old or the new file. Never copies: where the rename is impossible (another file system, a folder in
    the way) it returns false and both files stay as they were. */
bool renameFileOver (const juce::File& from, const juce::File& to);
