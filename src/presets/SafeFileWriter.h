#pragma once

#include <juce_core/juce_core.h>

/** The text form shared by preset and preference files: XML declaration, an empty line, CR LF line ends,
    attribute lists wrapped past 60 characters. */
juce::XmlElement::TextFormat zanTextFormat();

/** Writes the element to a temporary file beside the target and renames it over the target, creating
    missing parent folders. A crash or a full disk never leaves a half-written file. Returns false on any
    failure, with the old file intact. */
bool writeXmlFileAtomically (const juce::XmlElement& xml, const juce::File& target);
