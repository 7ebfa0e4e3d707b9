// Bytes from a host's saved session: restored into a prepared processor, which must go on producing
// finite output, and save a state that it reads back just as well.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::startFramework();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t numBytes)
{
    auto processor = fuzz::makePreparedProcessor();
    processor->setStateInformation (data, (int)numBytes);
    fuzz::requireFiniteOutput (*processor);

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    fuzz::require (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize()) != nullptr,
                   "saved state does not read back");
    processor->setStateInformation (saved.getData(), (int)saved.getSize());
    fuzz::requireFiniteOutput (*processor);
    return 0;
}
