#!/usr/bin/env bash
# The Standalone app on a machine without a sound card, run under a virtual X server (tests/support/with_xvfb.sh):
# with no JACK server either it tells the user that no audio device could be opened; with a JACK server running
# it plays through JACK (its ports are there, two more inputs than the sound card's for the side-chain) and shows
# no such message, and a key played into inputs 3-4 compresses the signal on inputs 1-2 once the side-chain is on.
# Usage: standalone_devices_test.sh <Standalone executable> <side_chain_probe executable>
set -euo pipefail

app=$1
probe=$2
message_title="No audio device"
skip=77

if grep -q '[0-9] \[' /proc/asound/cards 2>/dev/null; then
  echo "SKIP: this machine has a sound card, which the app would open"
  exit $skip
fi

work=$(mktemp -d)
app_pid=""
jack_pid=""
cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  [ -z "$jack_pid" ] || kill "$jack_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh home for the app's settings and presets, and a JACK server name of the test's own, so that a server
# another program runs on this machine is not seen.
export HOME=$work/home
export JACK_DEFAULT_SERVER=zan-standalone-test-$$
export JACK_NO_START_SERVER=1
mkdir -p "$HOME"

window_shown() { xwininfo -root -tree | grep -q "\"$1\""; }
app_jack_ports() { jack_lsp 2>/dev/null | grep -c '^zanOrvo_Yub:' || true; }
app_jack_inputs() { jack_lsp 2>/dev/null | grep -c '^zanOrvo_Yub:in_' || true; }
app_on_jack() { [ "$(app_jack_ports)" -gt 0 ]; }

# Polls a command for up to 20 seconds.
wait_for() {
  for _ in $(seq 200); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

start_app() {
  "$app" >"$work/app-$1.log" 2>&1 &
  app_pid=$!
  if ! wait_for window_shown zanOrvo_Yub; then
    echo "FAILED: the app's window did not open ($1)"
    cat "$work/app-$1.log"
    exit 1
  fi
}

app_gone_from_jack() { ! app_on_jack; }

stop_app() {
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  # The server drops a client that has gone a little later: a new start must not meet the old ports.
  if jack_lsp >/dev/null 2>&1 && ! wait_for app_gone_from_jack; then
    echo "FAILED: the app's JACK ports outlived it"
    exit 1
  fi
}

# No sound card and no JACK server: the user is told.
start_app no-device
if ! wait_for window_shown "$message_title"; then
  echo "FAILED: with no audio device the app showed no \"$message_title\" message"
  xwininfo -root -tree | grep '"' || true
  exit 1
fi
echo "no device: the app says \"$message_title\""
stop_app

# A JACK server: the app opens JACK by itself and has nothing to tell.
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jack_pid=$!
if ! wait_for jack_lsp >/dev/null 2>&1; then
  echo "FAILED: the JACK server did not start"
  cat "$work/jackd.log"
  exit 1
fi
start_app jack
if ! wait_for app_on_jack; then
  echo "FAILED: with a JACK server running the app did not open JACK"
  cat "$work/app-jack.log"
  exit 1
fi
sleep 1
if window_shown "$message_title"; then
  echo "FAILED: the app opened JACK and still says \"$message_title\""
  exit 1
fi
echo "JACK: the app plays through JACK with $(app_jack_ports) ports and no message"
jack_lsp | grep '^zanOrvo_Yub:'
# The server's dummy card has two capture ports, as most sound cards have; the side-chain's pair comes after them.
if [ "$(app_jack_inputs)" -ne 4 ]; then
  echo "FAILED: the app offers $(app_jack_inputs) inputs through JACK; the side-chain needs inputs 3 and 4"
  exit 1
fi
stop_app

# The side-chain switched on and the input not muted, as a user leaves them: a key on inputs 3-4 compresses.
"$probe" settings "$HOME/.config/zanOrvo_Yub.settings"
start_app side-chain
if ! wait_for app_on_jack; then
  echo "FAILED: the app did not open JACK again"
  cat "$work/app-side-chain.log"
  exit 1
fi
if ! "$probe" key zanOrvo_Yub; then
  cat "$work/app-side-chain.log"
  exit 1
fi
echo "JACK: a key on inputs 3-4 compresses the signal on inputs 1-2"
stop_app
