#!/bin/sh
# answers_help.sh PROGRAM: PROGRAM --help writes its usage to standard output
# and ends with 0, without writing anything into the folder it runs in.
set -u
program="$1"
folder="$(mktemp -d)" || exit 1
out="$folder.usage"
trap 'rm -rf "$folder" "$out"' EXIT
(cd "$folder" && QT_QPA_PLATFORM=offscreen "$program" --help >"$out" 2>/dev/null)
status=$?
if [ "$status" -ne 0 ]; then
    echo "$program --help ended with $status"
    exit 1
fi
if ! grep -q '^usage: ' "$out"; then
    echo "$program --help printed no usage:"
    cat "$out"
    exit 1
fi
left="$(ls -A "$folder")"
if [ -n "$left" ]; then
    echo "$program --help wrote into its folder: $left"
    exit 1
fi
