#!/usr/bin/env bash
# Lists and describes the LV2 bundle with lilv's tools, renders a test signal through it with a small
# lilv host and checks with sox that the output is compressed, neither silent nor unchanged.
# The host sets a 4:1 ratio 30 dB below full scale through the parameters' control ports. Look-ahead is no
# host parameter: for it the instance starts from the user's default preset (the same compression), placed
# in a fresh HOME, with the ports left at their defaults. A first start in that HOME writes the factory
# presets, which removes any user default preset, so one instance runs before the preset is placed.
# Usage: lv2_render_test.sh BUNDLE_DIR PLUGIN_URI RENDER_PROGRAM
set -euo pipefail

bundle=$1
uri=$2
render=$3
here=$(cd "$(dirname "$0")" && pwd)
rate=48000

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in lv2ls lv2info sox; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
[ -d "$bundle" ] || fail "no bundle at $bundle (build the zanOrvo_Yub_LV2 target first)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export HOME="$work/home"
unset XDG_CONFIG_HOME
preset="$HOME/.config/Application Support/Zandrel/zanOrvo_Yub/default.zpx"
mkdir -p "$(dirname "$preset")"

# Only this bundle is visible, wherever it was built.
export LV2_PATH="$work/lv2"
mkdir -p "$LV2_PATH"
ln -s "$bundle" "$LV2_PATH/"

lv2ls | grep -qxF "$uri" || fail "lv2ls does not list $uri"
lv2info "$uri" > "$work/info.txt" || fail "lv2info cannot describe $uri"
grep -Eq "Name: +zanOrvo_Yub$" "$work/info.txt" || fail "lv2info shows no name zanOrvo_Yub"
grep -Eq "Author: +Zandrel$" "$work/info.txt" || fail "lv2info shows no author Zandrel"
grep -Eq "Has latency: +yes" "$work/info.txt" || fail "no latency port: hosts could not compensate the look-ahead"
for symbol in audio_in_1 audio_in_2 audio_in_3 audio_in_4 audio_out_1 audio_out_2 enabled THRESHOLD_ID ON_OFF_ID; do
  grep -Eq "Symbol: +$symbol$" "$work/info.txt" \
    || fail "no port $symbol (stereo in and out, stereo side-chain, enable, the parameters)"
done

# One second 40 dB below full scale (under the threshold), then one second at -6 dBFS; both channels.
sox -n -r $rate -c 1 -t f32 "$work/quiet.raw" synth 1 sine 1000 vol 0.01
sox -n -r $rate -c 1 -t f32 "$work/loud.raw" synth 1 sine 1000 vol 0.5
cat "$work/quiet.raw" "$work/loud.raw" > "$work/mono.raw"
raw=(-t f32 -r $rate -c 1)
sox -M "${raw[@]}" "$work/mono.raw" "${raw[@]}" "$work/mono.raw" -t f32 "$work/in.raw"

# Renders with the given default preset (none when empty) and controls, keeping the control outputs.
run() {
  local name=$1 preset_text=$2; shift 2
  rm -f "$preset"
  [ -z "$preset_text" ] || printf '%s' "$preset_text" > "$preset"
  "$render" "$uri" $rate 2 "$work/in.raw" "$work/$name.raw" "$@" > "$work/$name.controls" \
    || fail "rendering ($name) failed"
  sox -t f32 -r $rate -c 2 "$work/$name.raw" "$work/$name.wav"
}

# RMS level in dB of the second half of a section (0: quiet, 1: loud), first channel.
rms() { sox "$1" -n remix 1 trim "$2.5" 0.5 stats 2>&1 | awk '/RMS lev dB/ { print $4 }'; }
finite() { ! sox "$1" -n stats 2>&1 | grep -Eiq "nan|[^-]inf"; }
latency() { awk '$1 == "latency" { print $2 }' "$work/$1.controls"; }

compressing=$(cat "$here/hard_compression.zpx")
ports=(THRESHOLD_ID=-30 RATIO_ID=4.2144203 ATTACK_ID=1 RELEASE_ID=50)
run first_start ""
run plain "" "${ports[@]}"
run bypassed "" "${ports[@]}" enabled=0
run ahead "${compressing/AHE_ON_OFF_ID=\"0\"/AHE_ON_OFF_ID=\"1\"}"
sox -t f32 -r $rate -c 2 "$work/in.raw" "$work/in.wav"

for name in plain bypassed ahead; do
  finite "$work/$name.wav" || fail "$name output holds samples that are not finite"
done
[ "$(latency plain)" = "0" ] || fail "latency $(latency plain) with look-ahead off, expected 0"
[ "$(latency ahead)" = "1920" ] || fail "latency $(latency ahead) with look-ahead on at 48 kHz, expected 1920"

in_quiet=$(rms "$work/in.wav" 0);     in_loud=$(rms "$work/in.wav" 1)
out_quiet=$(rms "$work/plain.wav" 0); out_loud=$(rms "$work/plain.wav" 1)
ahead_loud=$(rms "$work/ahead.wav" 1); by_loud=$(rms "$work/bypassed.wav" 1)
echo "input quiet $in_quiet dB, loud $in_loud dB; output quiet $out_quiet dB, loud $out_loud dB;" \
     "look-ahead loud $ahead_loud dB; bypassed loud $by_loud dB"

awk -v iq="$in_quiet" -v il="$in_loud" -v oq="$out_quiet" -v ol="$out_loud" -v al="$ahead_loud" -v bl="$by_loud" '
  function off(a, b) { return a - b > 0 ? a - b : b - a }
  BEGIN {
    if (ol == "-inf" || ol < -60) { print "FAIL: output is silent"; exit 1 }
    if (off(oq, iq) > 1) { print "FAIL: a signal under the threshold changed level"; exit 1 }
    if (il - ol < 10) { print "FAIL: 24 dB over a 4:1 threshold was reduced by less than 10 dB"; exit 1 }
    if (il - al < 10) { print "FAIL: with look-ahead, 24 dB over a 4:1 threshold was reduced by less than 10 dB"; exit 1 }
    if (off(bl, il) > 0.2) { print "FAIL: bypassed output differs in level from the input"; exit 1 }
  }' || exit 1

echo "PASS: $uri is listed, described, compresses, reports its latency and bypasses"
