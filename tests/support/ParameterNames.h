#pragma once

/** The fourteen parameter names as every host lists them, in host order: written out here, not taken from
    the constants, so that a renamed or reordered parameter fails the tests. */
inline const char* const hostParameterNames[] = { "01. Input",
                                                  "02. Output",
                                                  "03. Threshold",
                                                  "04. Ratio",
                                                  "05. Knee",
                                                  "06. Attack",
                                                  "07. Release",
                                                  "08. Lock time",
                                                  "09. Diode",
                                                  "10. SC filter freq.",
                                                  "11. Feedback compression",
                                                  "12. Dry/Wet",
                                                  "13. Master",
                                                  "14. On/Off" };
