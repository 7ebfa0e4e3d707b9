#pragma once

// The user interface's colour palette (ARGB). Kept apart from the engine's constants so that the audio
// engine never depends on the graphics module.

#include <juce_graphics/juce_graphics.h>

static const juce::Colour ZAN_YELLOW { 0xFFFFE700 };
static const juce::Colour ZAN_BEIGE { 0xFFFFFFD2 };
static const juce::Colour ZAN_RED { 0xFFFF6523 };
static const juce::Colour LINES_COLOUR { 0xFF504F4E };
static const juce::Colour ZAN_PINK { 0xFFFF69B4 };
static const juce::Colour ZAN_GREEN { 0xFF559851 };
static const juce::Colour ZAN_GREY { 0xFF3C3C3C };
static const juce::Colour INACTIVE_BUTTON { 0xFF878875 };
static const juce::Colour INACTIVE_KNOB { 0xFF674033 };
static const juce::Colour INACTIVE_SLIDER_VALUE_PATH { 0xFF674033 };
static const juce::Colour SLIDER_PATH { 0xFF202020 };
static const juce::Colour _ZAN_BACKGROUND { 0xFF313436 };
static const juce::Colour VALUE_LABEL { 0xFFA4A68D };
static const juce::Colour PRESET_COMBO_SYMBOL { 0x66FFFFD2 };
static const juce::Colour PRESET_COMBO_BACKGROUND { 0xFF878875 };
static const juce::Colour PRESET_MENU_INACTIVE_TEXT { 0x80FFFFD2 }; // a menu entry that cannot be chosen
static const juce::Colour BUTTON_TEXT_OFF { 0xFF313436 };
static const juce::Colour YUB_ORANGE { 0xFFFBA81C }; // accent of the edition logo

// Colours of the panel while processing is switched off.
static const juce::Colour INACTIVE_TILE{ 0xFF9A9C85 };        // button tiles, ruler texts, switch thumbs
static const juce::Colour INACTIVE_NAME{ 0xFF7D7E6B };        // product name and edition logo
static const juce::Colour INACTIVE_AHEAD_THUMB{ 0xFFB2B294 }; // look-ahead thumb while look-ahead is on
static constexpr juce::uint8 DIMMED_ALPHA = 0x80;             // red fills while processing is off
static constexpr float INACTIVE_LOGO_OPACITY = 0.4f;
