#!/usr/bin/env bash
# A short tour of photoutil, the PhotoUtil library's command-line host:
# the dialog filters, a picture copied by one process and pasted by another
# right after the copy returns, what xclip sees of it, scene items with zero
# bytes making the round trip, and serving that ends when the clipboard is
# taken or cleared.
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

# Runs photoutil probe: its answer on standard output, and its exit status,
# which a script can test (0 Image, 3 NoData, 4 SceneItems, 1 an error).
probe() {
  local status=0
  kind="$("$tool" probe)" || status=$?
  case "$kind:$status" in
    Image:0 | NoData:3 | SceneItems:4) ;;
    *) fail "photoutil probe said '$kind' with exit status $status" ;;
  esac
  probe_status=$status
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
  : > "$work/display"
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
"$tool" load "$work/sample.ppm" "$work/sample.png" 2> "$work/load.txt" || fail "photoutil load could not read the sample"
"$tool" --quiet load "$work/private.ppm" "$work/private.png" || fail "photoutil load could not read the second sample"
say "Made a 64x48 PPM picture and loaded it through the library: $(cat "$work/load.txt"), saved as PNG."
say "Made a second, 32x24 picture to serve as this application's private pixmap."
"$tool" --quiet load "$work/sample.ppm" "$work/sample.jpg" || fail "photoutil load could not write a JPEG"
[ "$(head -c 2 "$work/sample.jpg" | od -An -tx1 | tr -d ' \n')" = "ffd8" ] || fail "sample.jpg is no JPEG"
say "The output's name picks the format: sample.jpg begins with JPEG's marker ff d8."

step "Copying: photoutil returns once the clipboard is its own, and serves it from the background"
"$tool" copy "$work/sample.png" --private "$work/private.png" 2> "$work/copy.log" || {
  show "$work/copy.log" >&2
  fail "photoutil copy did not take the clipboard"
}
show "$work/copy.log"
say "It exited with 0 only after taking the clipboard (as xclip -i does); a background process serves it"
say "until another program takes or clears the clipboard."

step "Probing and pasting from a second photoutil process, right after the copy"
probe
say "probe says a paste would give: $kind (exit status $probe_status, so 'if photoutil probe' holds)"
[ "$kind" = "Image" ] || fail "probe should have said Image"

"$tool" paste "$work/pasted-private.png" 2> "$work/paste.txt" || fail "photoutil paste failed"
say "paste as the same application (name photoutil, number 1): $(cat "$work/paste.txt")"
[ "$(cat "$work/paste.txt")" = "Image 32x24" ] || fail "the same application should paste its private 32x24 pixmap"
say "  -> it got the private pixmap, which only the same name and number can see."

"$tool" --app-number 2 paste "$work/pasted.png" 2> "$work/paste.txt" || fail "photoutil paste failed"
say "paste as another application (number 2): $(cat "$work/paste.txt")"
"$tool" --quiet load "$work/sample.png" "$work/expected.png"
"$tool" --quiet load "$work/pasted.png" "$work/got.png"
cmp -s "$work/expected.png" "$work/got.png" || fail "the pasted picture differs from the copied one"
say "  -> it got the ordinary image, pixel for pixel the picture that was copied."
"$tool" --quiet --app-number 2 paste > "$work/stdout.png" || fail "photoutil paste to standard output failed"
"$tool" --quiet load - "$work/stdout-normal.png" < "$work/stdout.png" || fail "paste wrote no picture to standard output"
cmp -s "$work/expected.png" "$work/stdout-normal.png" || fail "the picture on standard output differs"
say "Without OUT, paste writes the PNG to standard output ($(wc -c < "$work/stdout.png") bytes); reports go to standard error."

step "What xclip, a clipboard program nobody here wrote, sees"
xclip -selection clipboard -o -t TARGETS > "$work/targets.txt" || fail "xclip could not read the clipboard's targets"
say "The clipboard offers these formats: $(tr '\n' ' ' < "$work/targets.txt")"
grep -qx "image/png" "$work/targets.txt" || fail "image/png is not offered"
xclip -selection clipboard -o -t image/png > "$work/xclip.png" || fail "xclip could not read image/png"
say "xclip -o -t image/png read $(wc -c < "$work/xclip.png") bytes."
"$tool" load "$work/xclip.png" "$work/xclip-normal.png" 2> "$work/load.txt" || fail "what xclip read is no picture"
cmp -s "$work/expected.png" "$work/xclip-normal.png" || fail "xclip's PNG differs from the copied picture"
say "  -> a PNG of $(sed 's/^Image //' "$work/load.txt"), with the same pixels as the copy."
"$tool" types > "$work/types.txt" || fail "photoutil types failed"
say "photoutil types lists the same, without the selection protocol's own targets: $(tr '\n' ' ' < "$work/types.txt")"
"$tool" --quiet paste -t image/bmp > "$work/raw.bmp" || fail "photoutil paste -t image/bmp failed"
say "paste -t image/bmp wrote the owner's bytes as they are: $(head -c 2 "$work/raw.bmp") ... $(wc -c < "$work/raw.bmp") bytes."

step "Scene items: bytes with zeros inside, copied from standard input and pasted by another process"
printf 'a\0b\0c' > "$work/items.bin"
# --foreground: this one serves in the tour's own background job, so the tour sees how it ends.
printf 'a\0b\0c' | "$tool" copy-items --foreground > "$work/items.log" 2>&1 &
items_pid=$!
background+=("$items_pid")
wait_for_text "$work/items.log" "Copied" 10 || {
  show "$work/items.log" >&2
  fail "photoutil copy-items did not take the clipboard"
}
show "$work/items.log"
probe
say "probe now says: $kind, exit status $probe_status (the picture's background server saw the clipboard taken and ended)"
[ "$kind" = "SceneItems" ] || fail "probe should have said SceneItems"
"$tool" paste "$work/out.bin" 2> "$work/paste.txt" || fail "photoutil paste failed"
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
say "The scene-items copy ended by itself:"
show "$work/items.log"
text="$("$tool" paste -t text/plain 2> /dev/null)" || fail "photoutil paste -t text/plain failed"
say "paste -t text/plain reads what xclip serves: $text"
[ "$text" = "hello from xclip" ] || fail "paste -t text/plain should have given xclip's text"

step "Another program clears the clipboard"
printf 'x\0y' | "$tool" copy-items --foreground > "$work/cleared.log" 2>&1 &
cleared_pid=$!
background+=("$cleared_pid")
wait_for_text "$work/cleared.log" "Copied" 10 || fail "photoutil copy-items did not take the clipboard"
if command -v xsel > /dev/null; then
  xsel --clipboard --clear
  say "xsel --clipboard --clear left the clipboard without an owner."
else
  "$tool" clear
  say "photoutil clear left the clipboard without an owner (xsel is missing)."
fi
wait_for_exit "$cleared_pid" 10 || fail "photoutil copy-items kept serving a cleared clipboard"
show "$work/cleared.log"
probe
say "probe: $kind (exit status $probe_status)"
[ "$kind" = "NoData" ] || fail "probe should have said NoData"
if "$tool" paste > /dev/null 2> "$work/nodata.txt"; then
  fail "paste of an empty clipboard should fail"
fi
say "paste exits with 1: $(cat "$work/nodata.txt")"

step "Done"
say "Every step did what it should."
