#!/usr/bin/env bash
# installed_tree_test.sh BUILD_DIR: installs the build into a temporary
# DESTDIR under /usr, as the .deb does, and then uses the installed files
# alone, from an unrelated folder, with a clean environment (no
# LD_LIBRARY_PATH, no GST_PLUGIN_PATH) and a temporary XDG_DATA_HOME:
#   - nothing is installed outside the prefix, and every library the
#     installed programs, libraries and plug-ins need is found (through their
#     RPATH) in the installed tree or the system, none in the build tree;
#   - every installed program answers --help;
#   - the desktop entries pass desktop-file-validate, their programs and
#     icons are installed, and the export type is known to shared-mime-info;
#   - GStreamer, looking only at its system folders (the installed one
#     among them) with a registry of its own, lists every element of every
#     plug-in, and playbin plays an exported AVI that the installed
#     zr-export-clip writes;
#   - the installed tray program lays out its user's working folder from the
#     installed data, and orvik-probe logs on, from that folder, to the
#     installed tk-recorder serving the installed demo scenario.
set -euo pipefail
build="$(cd "${1:?usage: installed_tree_test.sh BUILD_DIR}" && pwd)"
# shellcheck source=/dev/null
source "$build/installed_parts.sh"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/zr-installed-XXXXXX")"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "installed tree: $*" >&2
  exit 1
}

dest="$scratch/dest"
prefix=/usr
root="$dest$prefix"
DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || {
  cat "$scratch/install.log" >&2
  fail "cmake --install failed"
}
[[ "$(ls -A "$dest")" == "${prefix#/}" ]] || fail "files outside $prefix: $(ls -A "$dest")"

home="$scratch/home"
xdg="$scratch/xdg"
elsewhere="$scratch/elsewhere"
mkdir -p "$home" "$xdg" "$elsewhere"
cd "$elsewhere"
# What a desktop session gives a program, and nothing of the build's.
clean=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$xdg" XDG_RUNTIME_DIR="$scratch/run"
       QT_QPA_PLATFORM=offscreen ZR_AUDIO_DEVICE=null TZ=UTC
       ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1}")
mkdir -p "$scratch/run" && chmod 700 "$scratch/run"

# Libraries: found, and none from the build tree.
elf_files=()
for p in $programs; do elf_files+=("$root/$bin_dir/$p"); done
for p in $plugins; do elf_files+=("$root/$gst_dir/$p"); done
for f in "$root/$library_dir"/*.so; do elf_files+=("$f"); done
for f in "${elf_files[@]}"; do
  [[ -f "$f" ]] || fail "not installed: $f"
  libs="$(env -i ldd "$f" 2>&1)" || fail "ldd $f: $libs"
  if grep -q "not found" <<<"$libs"; then fail "$f needs what is not there: $(grep 'not found' <<<"$libs")"; fi
  if grep -qF "$build" <<<"$libs"; then fail "$f takes libraries from the build tree: $(grep -F "$build" <<<"$libs")"; fi
done

for p in $programs; do
  out="$("${clean[@]}" "$root/$bin_dir/$p" --help 2>&1)" || fail "$p --help ended with $?: $out"
  grep -q '^usage: ' <<<"$out" || fail "$p --help printed no usage: $out"
done

# The desktop: entries, the programs and icons they name, the export type.
entries=("$root/share/applications"/zr-*.desktop)
((${#entries[@]} == 3)) || fail "desktop entries: ${entries[*]}"
desktop-file-validate "${entries[@]}" || fail "desktop-file-validate refused an entry"
for entry in "${entries[@]}"; do
  program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
  icon="$(sed -n 's/^Icon=//p' "$entry")"
  [[ -x "$root/$bin_dir/$program" ]] || fail "$entry starts $program, which is not installed"
  for size in 16 32 48 64 128 256; do
    [[ -f "$root/share/icons/hicolor/${size}x$size/apps/$icon.png" ]] || fail "$entry: no $size px icon $icon"
  done
done
grep -q '^MimeType=.*application/x-zr-export;' "$root/share/applications/zr-tavelo.desktop" || fail "Tavelo takes no .exp"
cp -r "$root/share/mime" "$scratch/mime"
update-mime-database "$scratch/mime" >/dev/null 2>&1 || fail "update-mime-database refused the export type"
grep -q '^application/x-zr-export:\*\.exp$' "$scratch/mime/globs" || fail "*.exp is not the export type"

# GStreamer: the system folders only (the installed one first), a registry
# of its own, scanned in this process. A sanitizer build's plug-ins need
# their runtime loaded first in a program that is not built with it.
system_gst="/usr/$gst_dir"
gst=(env GST_PLUGIN_SYSTEM_PATH_1_0="$root/$gst_dir:$system_gst" GST_REGISTRY_1_0="$scratch/registry.bin"
     GST_REGISTRY_FORK=no)
first_plugin="$root/$gst_dir/${plugins%% *}"
if readelf -d "$first_plugin" | grep -q 'NEEDED.*libasan'; then
  gst+=(LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)"
        ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0)
fi
for p in $plugins; do
  name="${p#libgst}"
  name="${name%.so}"
  listing="$("${clean[@]}" "${gst[@]}" gst-inspect-1.0 "$name" 2>&1)" || fail "gst-inspect-1.0 $name: $listing"
  grep -qF "$root/$gst_dir/$p" <<<"$listing" || fail "$name is not the installed plug-in: $listing"
  elements="$(sed -n 's/^  \([a-z0-9]*\): .*/\1/p' <<<"$listing")"
  [[ -n "$elements" ]] || fail "$name lists no element: $listing"
  for element in $elements; do
    "${clean[@]}" "${gst[@]}" gst-inspect-1.0 "$element" >/dev/null 2>&1 || fail "gst-inspect-1.0 $element failed"
  done
done
"${clean[@]}" "$root/$bin_dir/zr-export-clip" --private tkv2 --frames 12 "$scratch/clip.avi" >/dev/null 2>&1 ||
  fail "zr-export-clip wrote no AVI"
played="$("${clean[@]}" "${gst[@]}" timeout 120 gst-launch-1.0 -q playbin uri="file://$scratch/clip.avi" \
  video-sink=fakesink audio-sink=fakesink 2>&1)" || fail "playbin did not play the export: $played"

# The tray program lays out its user's folder from the installed data.
"${clean[@]}" "$root/$bin_dir/pexton" --headless --port 0 >"$scratch/pexton.log" 2>&1 </dev/null &
pids+=($!)
for _ in $(seq 200); do
  grep -q "listening on port" "$scratch/pexton.log" && break
  kill -0 "${pids[-1]}" 2>/dev/null || fail "pexton ended: $(cat "$scratch/pexton.log")"
  sleep 0.05
done
grep -q "listening on port" "$scratch/pexton.log" || fail "pexton did not start: $(cat "$scratch/pexton.log")"
work="$xdg/zr-suite/pexton"
for f in english.ini Language/English.ini res/english.ini Image/logo.bmp connect.ini demo.scenario Messages/box1.txt; do
  [[ -f "$work/$f" ]] || fail "the user's folder $work has no $f"
done
[[ -z "$(ls -A "$elsewhere")" ]] || fail "a program wrote into the folder it was started from: $(ls -A "$elsewhere")"

# orvik-probe, in that folder, against the installed recorder.
"${clean[@]}" "$root/$bin_dir/tk-recorder" --scenario "$root/share/zr-suite/demo/demo.scenario" --port 0 \
  >"$scratch/recorder.log" 2>&1 </dev/null &
pids+=($!)
port=""
for _ in $(seq 200); do
  port="$(sed -n 's/.*serving .* on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$scratch/recorder.log" | head -1)"
  [[ -n "$port" ]] && break
  kill -0 "${pids[-1]}" 2>/dev/null || fail "tk-recorder ended: $(cat "$scratch/recorder.log")"
  sleep 0.05
done
[[ -n "$port" ]] || fail "tk-recorder did not start: $(cat "$scratch/recorder.log")"
probe="$(cd "$work" && "${clean[@]}" timeout 120 "$root/$bin_dir/orvik-probe" --site "127.0.0.1:$port" \
  --user admin --password demo1234 2>&1)" || fail "orvik-probe failed: $probe"
grep -q "^all 1 sites ready" <<<"$probe" || fail "orvik-probe did not log on: $probe"
echo "installed tree: every check passed"
