#!/usr/bin/env bash
# A short tour of photoutil, the PhotoUtil library's command-line host:
# the dialog filters, a picture copied by one process and pasted by another,
# what xclip sees of it, and scene items with zero bytes making the round trip.
#
#   bash scripts/demo.sh BUILD_FOLDER
#
# Starts a private X server (Xvfb) when there is no display, and stops it at
# the end. Exits 0 when every step did what it should.
set -euo pipefail

build="${1:-build}"
tool="$build/tools/photoutil/photoutil"
# The Qt 6 build names its tool photoutil6.
[ -x "$tool" ] || tool="$build/tools/photoutil/photoutil6"

step() { printf '\n== %s\n' "$*"; }
say() { printf '   %s\n' "$*"; }
fail() {
  printf '\ndemo: FAILED: %s\n' "$*" >&2
  exit 1
}
show() { sed 's/^/   | /' "$@"; }

[ -x "$tool" ] || fail "photoutil is not built in '$build' (run 'make demo', which builds it first)"
command -v xclip > /dev/null || fail "xclip is missing (scripts/install-deps.sh installs it)"

work="$(mktemp -d)"
background=()
xvfb_pid=""
cleanup() {
  local pid
  for pid in "${background[@]}"; do
    kill "$pid" 2> /dev/null || true
  done
  for pid in "${background[@]}"; do
    wait "$pid" 2> /dev/null || true
  done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2> /dev/null || true
    wait "$xvfb_pid" 2> /dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Waits until FILE contains TEXT, for at most SECONDS.
wait_for_text() {
  local file="$1" text="$2" seconds="$3" tries
  for ((tries = seconds * 20; tries > 0; tries--)); do
    if [ -f "$file" ] && grep -qF -- "$text" "$file"; then
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# Waits until the process PID has ended, for at most SECONDS.
wait_for_exit() {
  local pid="$1" seconds="$2" tries
  for ((tries = seconds * 20; tries > 0; tries--)); do
    if ! kill -0 "$pid" 2> /dev/null; then
      wait "$pid" 2> /dev/null || true
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# A picture in binary PPM, made here so the tour needs no image tool.
make_ppm() {
  local file="$1" width="$2" height="$3" shift_by="$4" x y row pixel
  {
    printf 'P6\n%d %d\n255\n' "$width" "$height"
    for ((y = 0; y < height; y++)); do
      row=""
      for ((x = 0; x < width; x++)); do
        printf -v pixel '\\x%02x\\x%02x\\x%02x' $(((x * 4 + shift_by) & 255)) $(((y * 5) & 255)) \
          $((((x + y) * 2 + shift_by) & 255))
        row+="$pixel"
      done
      printf "$row"
    done
  } > "$file"
}

# The clipboard commands must reach a real X server, never Qt's offscreen one.
unset QT_QPA_PLATFORM

step "A display for the clipboard"
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb > /dev/null || fail "there is no display and Xvfb is missing (scripts/install-deps.sh installs it)"
  # -displayfd: Xvfb takes the first free display and writes its number once it accepts clients.
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3> "$work/display" 2> "$work/xvfb.log" &
  xvfb_pid=$!
  for ((tries = 200; tries > 0; tries--)); do
    [ "$(wc -l < "$work/display")" -ge 1 ] && break
    kill -0 "$xvfb_pid" 2> /dev/null || break
    sleep 0.05
  done
  [ "$(wc -l < "$work/display")" -ge 1 ] || {
    show "$work/xvfb.log" >&2
    fail "Xvfb did not start"
  }
  export DISPLAY=":$(head -n 1 "$work/display")"
  say "No display was set, so the tour started its own X server (Xvfb) on $DISPLAY."
else
  say "Using the display $DISPLAY."
fi

step "The file-dialog filters the library builds from the format registry"
"$tool" formats > "$work/formats.txt" || fail "photoutil formats failed"
show "$work/formats.txt"

step "A sample picture"
make_ppm "$work/sample.ppm" 64 48 0
make_ppm "$work/private.ppm" 32 24 128
"$tool" load "$work/sample.ppm" "$work/sample.png" > "$work/load.txt" || fail "photoutil load could not read the sample"
"$tool" load "$work/private.ppm" "$work/private.png" > /dev/null || fail "photoutil load could not read the second sample"
say "Made a 64x48 PPM picture and loaded it through the library: $(cat "$work/load.txt"), saved as PNG."
say "Made a second, 32x24 picture to serve as this application's private pixmap."

step "Copying: one photoutil process puts the picture on the clipboard and keeps serving it"
"$tool" copy "$work/sample.png" --private "$work/private.png" > "$work/copy.log" 2>&1 &
copy_pid=$!
background+=("$copy_pid")
wait_for_text "$work/copy.log" "Copied" 10 || {
  show "$work/copy.log" >&2
  fail "photoutil copy did not take the clipboard"
}
show "$work/copy.log"
say "It runs in the background (process $copy_pid) until another program takes the clipboard."

step "Probing and pasting from a second photoutil process"
kind="$("$tool" probe)" || fail "photoutil probe failed"
say "probe says a paste would give: $kind"
[ "$kind" = "Image" ] || fail "probe should have said Image"

"$tool" paste "$work/pasted-private.png" > "$work/paste.txt" || fail "photoutil paste failed"
say "paste as the same application (name photoutil, number 1): $(cat "$work/paste.txt")"
[ "$(cat "$work/paste.txt")" = "Image 32x24" ] || fail "the same application should paste its private 32x24 pixmap"
say "  -> it got the private pixmap, which only the same name and number can see."

"$tool" --app-number 2 paste "$work/pasted.png" > "$work/paste.txt" || fail "photoutil paste failed"
say "paste as another application (number 2): $(cat "$work/paste.txt")"
"$tool" load "$work/sample.png" "$work/expected.png" > /dev/null
"$tool" load "$work/pasted.png" "$work/got.png" > /dev/null
cmp -s "$work/expected.png" "$work/got.png" || fail "the pasted picture differs from the copied one"
say "  -> it got the ordinary image, pixel for pixel the picture that was copied."

step "What xclip, a clipboard program nobody here wrote, sees"
xclip -selection clipboard -o -t TARGETS > "$work/targets.txt" || fail "xclip could not read the clipboard's targets"
say "The clipboard offers these formats: $(tr '\n' ' ' < "$work/targets.txt")"
grep -qx "image/png" "$work/targets.txt" || fail "image/png is not offered"
xclip -selection clipboard -o -t image/png > "$work/xclip.png" || fail "xclip could not read image/png"
say "xclip -o -t image/png read $(wc -c < "$work/xclip.png") bytes."
"$tool" load "$work/xclip.png" "$work/xclip-normal.png" > "$work/load.txt" || fail "what xclip read is no picture"
cmp -s "$work/expected.png" "$work/xclip-normal.png" || fail "xclip's PNG differs from the copied picture"
say "  -> a PNG of $(cat "$work/load.txt" | sed 's/^Image //'), with the same pixels as the copy."

step "Scene items: bytes with zeros inside, copied by one process and pasted by another"
printf 'a\0b\0c' > "$work/items.bin"
printf 'a\0b\0c' | "$tool" copy-items - > "$work/items.log" 2>&1 &
items_pid=$!
background+=("$items_pid")
wait_for_text "$work/items.log" "Copied" 10 || {
  show "$work/items.log" >&2
  fail "photoutil copy-items did not take the clipboard"
}
show "$work/items.log"
wait_for_exit "$copy_pid" 10 || fail "the first photoutil copy did not notice that the clipboard was taken"
say "The first copy noticed that another program took the clipboard and ended by itself:"
show "$work/copy.log"
kind="$("$tool" probe)" || fail "photoutil probe failed"
say "probe now says: $kind"
[ "$kind" = "SceneItems" ] || fail "probe should have said SceneItems"
"$tool" paste "$work/out.bin" > "$work/paste.txt" || fail "photoutil paste failed"
say "paste: $(cat "$work/paste.txt")"
cmp "$work/items.bin" "$work/out.bin" || fail "the pasted scene items differ from the copied bytes"
say "  -> every byte came back, zeros included: $(od -An -c "$work/out.bin" | tr -s ' ' | sed 's/^ //')"

step "Watching the clipboard while another program takes it"
"$tool" watch --count 1 --timeout 10 > "$work/watch.log" 2> "$work/watch.err" &
watch_pid=$!
background+=("$watch_pid")
wait_for_text "$work/watch.err" "Watching" 10 || fail "photoutil watch did not start"
printf 'hello from xclip' | xclip -selection clipboard -i -quiet > /dev/null 2>&1 &
background+=("$!")
wait_for_exit "$watch_pid" 10 || fail "photoutil watch saw no change"
say "xclip took the clipboard; photoutil watch printed: $(tr '\n' ' ' < "$work/watch.log")"
grep -qx "changed" "$work/watch.log" || fail "photoutil watch did not print changed"
wait_for_exit "$items_pid" 10 || fail "photoutil copy-items did not notice that the clipboard was taken"
say "The scene-items copy ended by itself too:"
show "$work/items.log"

step "Done"
say "Every step did what it should."
