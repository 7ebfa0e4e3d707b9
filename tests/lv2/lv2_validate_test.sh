#!/usr/bin/env bash
# Runs Debian's lv2_validate on the bundle's own files and fails on any error that KNOWN_ERRORS does not
# list. The listed ones lie in what the framework's generator writes; each is printed, so that a
# framework that mends them shows here.
# Usage: lv2_validate_test.sh BUNDLE_DIR PLUGIN_URI KNOWN_ERRORS
set -euo pipefail

bundle=$1
uri=$2
known=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in lv2_validate sord_validate; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
[ -d "$bundle" ] || fail "no bundle at $bundle (build the zanOrvo_Yub_LV2 target first)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# It exits non-zero whenever it reports an error; its summary line shows that it ran.
lv2_validate "$bundle"/*.ttl > "$work/report.txt" 2>&1 || true
summary=$(grep -E '^Found [0-9]+ errors? among' "$work/report.txt") || {
  cat "$work/report.txt"
  fail "lv2_validate did not run to its summary"
}

# One line per error: message | subject | predicate | object. Blank-node names change from run to run,
# and the plug-in's URI is written <plugin>.
awk '
  function flush() { if (record != "") print record; record = "" }
  /^error: /  { flush(); record = substr($0, 8); next }
  /^ +[^ ]/   { if (record != "") { sub(/^ +/, ""); record = record " | " $0 }; next }
  /^$/        { next }
              { flush() }
  END         { flush() }' "$work/report.txt" \
  | sed -E -e "s#${uri}#<plugin>#g" -e 's#\| b[0-9]+( |$)#| _:blank\1#g' | sort -u > "$work/found.txt"
grep -v -e '^#' -e '^$' "$known" | sort -u > "$work/known.txt"

comm -12 "$work/found.txt" "$work/known.txt" | sed 's/^/known (framework generator): /'
comm -13 "$work/found.txt" "$work/known.txt" | sed 's/^/no longer reported: /'
new=$(comm -23 "$work/found.txt" "$work/known.txt")
echo "$summary"
[ -z "$new" ] || fail "errors in the bundle beyond the framework's known ones:
$new"
echo "PASS: lv2_validate reports only the framework generator's known errors"
