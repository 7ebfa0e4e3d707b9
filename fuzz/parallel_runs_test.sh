#!/usr/bin/env bash
# Runs a fuzz target in libFuzzer's parallel mode, several processes in one working folder, as a user speeds
# up a long run. Every process must start with a HOME of its own there, and none may be left behind.
set -euo pipefail
target=$(realpath "$1") seeds=$(realpath "$2")
jobs=8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cd "$work"
if ! "$target" "$work/corpus" "$seeds" -jobs=$jobs -workers=$jobs -runs=100 > runner.log 2>&1; then
  cat runner.log fuzz-*.log 2>/dev/null | tail -n 40
  echo "a parallel run failed"
  exit 1
fi
homes=$(cat fuzz-*.log | sed -n 's/^fuzz: HOME //p')
if [ "$(printf '%s\n' "$homes" | sort -u | wc -l)" -ne "$jobs" ]; then
  printf 'the runs used these HOMEs:\n%s\n' "$homes"
  echo "$jobs parallel runs did not each have a HOME of their own"
  exit 1
fi
left=$(find "$work" -maxdepth 1 -name 'fuzz-home*')
if [ -n "$left" ]; then
  echo "left behind: $left"
  exit 1
fi
echo "$jobs parallel runs passed, each with a HOME of its own"
