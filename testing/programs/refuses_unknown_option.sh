#!/bin/sh
# refuses_unknown_option.sh PROGRAM: PROGRAM --bogus-opt opens no window: it
# names the option, prints its usage on standard error and ends with 2.
set -u
program="$1"
folder="$(mktemp -d)" || exit 1
trap 'rm -rf "$folder"' EXIT
(cd "$folder" && QT_QPA_PLATFORM=offscreen timeout 60 "$program" --bogus-opt >"$folder/out" 2>"$folder/err")
status=$?
if [ "$status" -ne 2 ]; then
    echo "$program --bogus-opt ended with $status"
    exit 1
fi
if ! grep -q 'unknown option --bogus-opt' "$folder/err" || ! grep -q '^usage: ' "$folder/err"; then
    echo "$program --bogus-opt did not say why, with its usage:"
    cat "$folder/err"
    exit 1
fi
