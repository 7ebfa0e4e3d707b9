#!/usr/bin/env bash
# Installs the dependencies, builds the plug-in and installs it for the current user:
# VST3 in ~/.vst3, LV2 in ~/.lv2, the Standalone app in ~/.local/bin (started when a display is present).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-install"

bash "$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAN_BUILD_TESTS=OFF -DZAN_BUILD_BENCH=OFF
cmake --build "$build" --target zanOrvo_Yub_VST3 zanOrvo_Yub_LV2 zanOrvo_Yub_Standalone

artefacts="$build/src/zanOrvo_Yub_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/zanOrvo_Yub.vst3" "$HOME/.lv2/zanOrvo_Yub.lv2"
cp -R "$artefacts/VST3/zanOrvo_Yub.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/zanOrvo_Yub.lv2" "$HOME/.lv2/"
install -m 755 "$artefacts/Standalone/zanOrvo_Yub" "$HOME/.local/bin/zanOrvo_Yub"

echo "Installed: ~/.vst3/zanOrvo_Yub.vst3, ~/.lv2/zanOrvo_Yub.lv2, ~/.local/bin/zanOrvo_Yub"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  nohup "$HOME/.local/bin/zanOrvo_Yub" >/dev/null 2>&1 &
  echo "Started the Standalone app."
fi
