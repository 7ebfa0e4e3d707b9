#!/usr/bin/env bash
# Runs a command under a virtual X server. The framework aborts on a bare server that no window manager has
# prepared, so the window-manager atom it asks for is created first.
set -euo pipefail
exec xvfb-run -a sh -c 'xprop -root -f WM_PROTOCOLS 32a -set WM_PROTOCOLS WM_DELETE_WINDOW && exec "$@"' sh "$@"
