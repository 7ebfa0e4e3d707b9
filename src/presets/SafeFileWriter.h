#pragma once

#include <juce_core/juce_core.h>

/** The text form shared by preset and preference files: XML declaration, an empty line, CR LF line ends,
    attribute lists wrapped past 60 characters. */
juce::XmlElement::TextFormat zanTextFormat();

/** Writes the element to a hidden temporary file beside the target, syncs it, gives it the old file's
    permissions and renames it over the target, creating missing parent folders. A crash, a full disk or
    a failed rename never leaves a half-written or missing target. Returns false on any failure, with
    the old file intact. Never waits or retries, so it is safe on the message thread. */
bool writeXmlFileAtomically (const juce::XmlElement& xml, const juce::File& target);

/** Renames `from` over `to` in one step and syncs the folder, so that after a crash `to` is either the
    old or the new file. Never copies: where the rename is impossible (another file system, a folder in
    the way) it returns false and both files stay as they were. */
bool renameFileOver (const juce::File& from, const juce::File& to);
