#!/usr/bin/env bash
# Runs a command under a private virtual X server, for the few tests that need a real display or window.
# A bare server has no window manager, so the window-manager atoms the framework looks up on start-up do not
# exist and it stops; they are interned first, by setting a property of each name on the root window. The
# server must not reset when the last client leaves, or each xprop call would take its atom with it.
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" sh -c '
  for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
              _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_STATE_FULLSCREEN \
              _NET_FRAME_EXTENTS _NET_WORKAREA _MOTIF_WM_HINTS _NET_WM_ALLOWED_ACTIONS \
              _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO; do
    xprop -root -f "$atom" 32a -set "$atom" "$atom"
  done
  exec "$@"' sh "$@"
