#pragma once

// The program's named constants: parameter identifiers and names, the keys of the settings that travel
// with the saved state and the presets, defaults, level constants, strings and file locations.
// Everything here has internal linkage and is never changed after load.

#include "shared/NoFastMath.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <string>

// Keys of the settings that are not host parameters (root attributes of the state and of presets).
static const juce::String INP_SC_SLIDER_ID{ "INP_SLIDER_ID" };
static const juce::String INT_EXT_SC_ID{ "SIDECHAIN_SET_ID" };
static const juce::String AUDITION_ID{ "AUDITION_ID" };
static const juce::String AHE_ON_OFF_ID{ "AHE_ON_OFF_ID" };
static const juce::String AHE_ID{ "AHE_ID" };
static const juce::String IS_ALL_PRESET_VALUES_ID{ "IS_ALL_PRESET_VALUES_ID" };
static const juce::String INDEX_OF_CHOOSEN_PRESET_ID{ "INDEX_OF_CHOOSEN_PRESET_ID" };

// Parameter identifiers and host-visible names, in creation order.
static const juce::String INPUT_ID{ "INPUT_ID" };
static const juce::String INPUT_NAME{ "01. Input" };
static const juce::String OUTPUT_ID{ "OUTPUT_ID" };
static const juce::String OUTPUT_NAME{ "02. Output" };
static const juce::String THRESHOLD_ID{ "THRESHOLD_ID" };
static const juce::String THRESHOLD_NAME{ "03. Threshold" };
static const juce::String RATIO_ID{ "RATIO_ID" };
static const juce::String RATIO_NAME{ "04. Ratio" };
static const juce::String KNEE_ID{ "KNEE_ID" };
static const juce::String KNEE_NAME{ "05. Knee" };
static const juce::String ATTACK_ID{ "ATTACK_ID" };
static const juce::String ATTACK_NAME{ "06. Attack" };
static const juce::String RELEASE_ID{ "RELEASE_ID" };
static const juce::String RELEASE_NAME{ "07. Release" };
static const juce::String HOLD_ID{ "HOLD_ID" };
static const juce::String HOLD_NAME{ "08. Lock time" };
static const juce::String DIODE_ID{ "DIODE_ID" };
static const juce::String DIODE_NAME{ "09. Diode" };
static const juce::String FILTER_FREQ_ID{ "FILTER_FREQ_ID" };
static const juce::String FILTER_FREQ_NAME{ "10. SC filter freq." };
static const juce::String FEEDBACK_ID{ "FEEDBACK_ID" };
static const juce::String FEEDBACK_NAME{ "11. Feedback compression" };
static const juce::String DRYWET_ID{ "DRYWET_ID" };
static const juce::String DRYWET_NAME{ "12. Dry/Wet" };
static const juce::String MASTER_ID{ "MASTER_ID" };
static const juce::String MASTER_NAME{ "13. Master" };
static const juce::String ON_OFF_ID{ "ON_OFF_ID" };
static const juce::String ON_OFF_NAME{ "14. On/Off" };

// Parameter defaults.
static constexpr float V_DEF = 0.0f;
static constexpr float T_DEF = -6.0f;
static constexpr float R_DEF = 4.2144203f; // 10^(R_DEF / 7) is a ratio of 4:1
static constexpr float K_DEF = 0.0f;
static constexpr float AT_DEF = 10.0f;
static constexpr float RE_DEF = 100.0f;
static constexpr float HOLD_DEF = 0.0f;
static constexpr float DI_DEF = -0.7f;
static constexpr float F_DEF = 15.0f;
static constexpr float MIX_DEF = 100.0f;
static constexpr float MASTER_DEF = 0.0f;

// Level and maths constants.
static constexpr float _LOWEST_DBA = 1.5848925e-05f; // -96 dBFS as a linear amplitude
static const float _BIT_DEPTH = []
{
    const std::uint32_t bits = 0x30000000u; // 2^-31
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}();
static constexpr float dPi = 3.1415927f;
static constexpr float LARGEST_FINITE_RATIO = 99.99f; // a ratio of a larger size counts as infinite
static constexpr float FILTER_ON_HZ = 15.1f;          // below it the side-chain filter is off

// Strings.
static const juce::String dirSeparator{ "/" };
static const std::string infSymbol{ "\xe2\x88\x9e" };
static const juce::String juce_infSymbol{ juce::CharPointer_UTF8 (infSymbol.c_str()) };
static const std::string percentSymbol{ "%" };

// The name of the processor's one program. Hosts list it as a factory preset (VST3 program list, LV2
// preset label), and validators reject a program without a name.
static const juce::String ZAN_PROGRAM_NAME{ "Default" };

// Folder and file names, relative to the user's application-data folder.
static const juce::String ZANORVO_APP_SUPPORT{ "Application Support/Zandrel/zanOrvo_Yub/" };
static const juce::String ZANORVO_APP_SUPPORT_FILE{ "zanOrvo_Yub.zsx" };
static const juce::String ZANORVO_DEF_PRESETS_PATH{ "Audio/Presets/Zandrel/zanOrvo_Yub/" };
static const juce::String ZANORVO_DEF_PRESET_FILE{ "default.zpx" };
static const juce::String zanOrvoPreferencesTag{ "zanOrvoPreferencesTag" };
static const juce::String PRESET_FILE_EXTENSION{ ".zpx" };
// A save that rewrites a file in place (another user's preset in a shared folder) keeps the old text beside it,
// under the file's name followed by this, until the new text is whole. It names the preset it belongs to, so a
// user finds it, and it does not end in the preset extension, so the menu never lists it.
static const juce::String SAVE_COPY_SUFFIX{ ".save-backup" };

// Preset menu ids and the bounds of the preset folder scan.
static constexpr int PRESET_NONE_ID = 0;    // nothing selected
static constexpr int PRESET_DEFAULT_ID = 1; // "Default"; the presets follow from 2 on
// The disabled note that ends a list cut short. The framework reserves 0 for "nothing chosen" and gives its
// action items (the "Options") -1; the presets count up from 2.
static constexpr int PRESET_NOTE_ID = -2;
static constexpr int PRESET_SCAN_DEPTH_MAX = 64; // deeper than any preset tree a user keeps
static constexpr int PRESET_SCAN_PRESETS_MAX = 10000;
// What one scan may read in all, links followed: a link to the home folder or to /proc would otherwise be
// walked whole, on the UI thread, at every opening of the editor. A crowded preset folder (10,000 presets in
// 100 folders beside 100,000 other files) stays well inside both.
static constexpr int PRESET_SCAN_FOLDERS_MAX = 2000;
static constexpr int PRESET_SCAN_NAMES_MAX = 250000;
// A folder holding more names than this is read after every folder holding fewer, so that one crowded folder
// cannot use up what the others need; every folder of that crowded preset folder fits in it.
static constexpr int PRESET_SCAN_SLICE_NAMES = 4096;
// The folders that a note of a cut list names, before it only counts the others.
static constexpr int PRESET_SCAN_NOTE_FOLDERS_MAX = 3;

// The attribute that marks a state or preset as this program's own, and the value it must carry.
static const juce::String PLUGIN_NAME_ATTRIBUTE{ "PlugNameAtt" };
static const juce::String ZAN_ORVO_YUB_NAME{ "zanOrvoYub" };

// Limits applied to numbers read from saved states, presets and preferences.
static constexpr float AHEAD_MS_MAX = 20.0f; // look-ahead time range, ms
static constexpr float ZOOM_DB_MIN = -60.0f; // level display zoom range, dB
static constexpr float ZOOM_DB_MAX = -6.0f;
static constexpr double LOOK_AHEAD_SECONDS = 0.04; // fixed look-ahead delay, also the reported latency
// Switching look-ahead crossfades between the plain and the delayed audio over this time: short enough to
// pass as a switch, long enough that no click is heard.
static constexpr double LOOK_AHEAD_CROSSFADE_SECONDS = 0.005;

// Limits applied to documents before the framework reads them.
static constexpr int XML_EXPONENT_DIGITS_MAX = 4;          // beyond 9999 an exponent makes a double 0 or infinite
static constexpr juce::int64 XML_FILE_BYTES_MAX = 1 << 20; // a preset or preferences file holds a few kilobytes

// Editor geometry: every design size is given at 710 x 421 and multiplied by the scale (height / 421).
static constexpr float ZAN_DESIGN_WIDTH = 710.0f;
static constexpr float ZAN_DESIGN_HEIGHT = 421.0f;
static constexpr float ZAN_SCALE_PER_PIXEL = 0.002375297f; // 1 / 421 in single precision
static constexpr float ZAN_WIDE_LINE_HEIGHT = 780.0f;      // from this height up, lines are 2 pixels wide

// Editor window: the limits of its size and the meters' refresh period.
static constexpr int ZAN_MIN_WIDTH = 532;
static constexpr int ZAN_MIN_HEIGHT = 315;
static constexpr int ZAN_MAX_WIDTH = 1420;
static constexpr int ZAN_MAX_HEIGHT = 842;
static constexpr int METER_TIMER_MS = 40;

// Controls of the editor: the step of the switches without parameter, how finely shift moves each kind of
// control, and the tolerance (in the control's units) within which a value still counts as the preset's.
static constexpr double SWITCH_STEP = 0.01;
static constexpr float FADER_FINE_FACTOR = 0.075f;
static constexpr float KNOB_FINE_FACTOR = 0.1f;
static constexpr float KNEE_FINE_FACTOR = 0.2f;
static constexpr float KNEE_WHEEL_FINE_FACTOR = 0.4f;
static constexpr float RATIO_INFINITY_POSITION = 8.0f; // the ratio knob's value where the ratio becomes infinite
static constexpr float PRESET_VALUE_TOLERANCE = 0.001f;

// Level display zoom: the zoom shown when a saved one lies outside the range, the zoom and label step the
// display starts with, and the label steps by zoom (dB).
static constexpr float ZOOM_DB_FALLBACK = -24.0f;
static constexpr float ZOOM_DB_INITIAL = -48.0f;
static constexpr float ZOOM_LABEL_STEP_INITIAL = 6.0f;
static constexpr float ZOOM_COARSE_BELOW = -40.0f; // below it labels every 6 dB, else 3
static constexpr float ZOOM_MEDIUM_BELOW = -16.0f; // below it (and not coarse) every 3 dB, else 2
static constexpr float ZOOM_FINE_FROM = -10.0f;    // from it up every 1 dB
static constexpr float ZOOM_LABEL_STEP_COARSE = 6.0f;
static constexpr float ZOOM_LABEL_STEP_MEDIUM = 3.0f;
static constexpr float ZOOM_LABEL_STEP_SMALL = 2.0f;
static constexpr float ZOOM_LABEL_STEP_FINE = 1.0f;

// The preset strip at scale 1: the previous tab, the preset box and the next tab side by side, all as high
// as a tab is wide; the strip is 2 tabs plus the box wide.
static constexpr float PRESET_TAB_WIDTH = 20.0f;
static constexpr float PRESET_BOX_WIDTH = 160.0f;
