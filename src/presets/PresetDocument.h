#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class ZanOrvoAudioProcessor;

/** Builds the preset document of the running processor: the parameter tree's XML with the root
    attributes of the non-parameter settings. */
std::unique_ptr<juce::XmlElement> createPresetDocument (ZanOrvoAudioProcessor& processor);

/** Tests a parsed preset document and, when it is the program's own, makes it the processor's state and
    recalls every parameter. Numbers are brought into their ranges on the way; a parameter the document
    has no child for keeps its value; files that the document names are never touched. Returns false when
    the document was rejected. */
bool applyPresetDocument (ZanOrvoAudioProcessor& processor, const juce::XmlElement& document);
