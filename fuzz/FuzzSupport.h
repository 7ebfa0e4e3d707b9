#pragma once

#include "engine/ZanOrvoAudioProcessor.h"

#include <cstddef>
#include <cstdint>

// The entry points that libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t numBytes);

namespace fuzz
{
/** Gives the process its own empty HOME inside the working folder (removed at a normal exit) and starts
    the framework's message manager, which the parameter tree needs. Call once from LLVMFuzzerInitialize. */
void startFramework();

/** A processor with a connected stereo side-chain, prepared at 48 kHz. */
std::unique_ptr<ZanOrvoAudioProcessor> makePreparedProcessor();

/** Processes a few blocks of noise and aborts, so that the fuzzer keeps the input, when any output
    sample is not finite. */
void requireFiniteOutput (ZanOrvoAudioProcessor& processor);

/** Aborts with the message when the condition does not hold. */
void require (bool condition, const char* message);
} // namespace fuzz
