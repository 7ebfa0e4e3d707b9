#pragma once

/** The conversions from parameter values to what the signal path uses. Pure functions, shared by the
    parameter listeners, the recall and the tests. */
namespace ParameterCurves
{
/** Decibels to a linear gain, the decibels first rounded to two decimals (halves away from zero). */
float gainFromDecibels (float dB) noexcept;

/** The ratio knob (0 to 9.9) to a ratio: 1..10, 10..infinity, then negative ratios; 10000 is infinity. */
float ratioFromKnob (float knob) noexcept;

/** A ratio to the ratio knob: ratios up to 1:1 give 0, ratios from 99.99 up and from -99.99 down give the
    infinity position 8, and ratios between -1 and 0 the knob's top end. */
float ratioKnobFromRatio (float ratio) noexcept;

/** The lock-time knob (0 to 50) to a hold time in ms, and back. */
float holdMsFromKnob (float knob) noexcept;
float holdKnobFromMs (float ms) noexcept;

/** The dry/wet percentage to the wet factor and the dry factor, each rounded to thousandths. */
float wetFromPercent (float percent) noexcept;
float dryFromWet (float wet) noexcept;

/** The threshold in dB on the normalised level scale (0 dBFS is 1, -96 dBFS is 0). */
float thresholdToScale (float dB) noexcept;

/** The look-ahead switch position (0 to 20) to a time in ms. */
float lookAheadMsFromPosition (float position) noexcept;

/** The look-ahead time in ms to the step of the switch (a multiple of 0.01) whose time lies nearest, so that the
    time of every step gives that step back. */
float lookAheadSwitchPosition (float ms) noexcept;

/** Look-ahead time and zoom as read from a state or a preset, brought into their ranges. */
float sanitiseLookAheadMs (float ms) noexcept;
float sanitiseZoom (float dB) noexcept;

/** The side-chain filter must stay below Nyquist to remain stable. */
float safeFilterFrequency (float hz, float sampleRate) noexcept;
} // namespace ParameterCurves
