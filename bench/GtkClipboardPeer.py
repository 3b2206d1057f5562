#!/usr/bin/python3
"""A GTK 3 program reading the clipboard, for the benchmarks' cross-process cases.

Says "ready" once the X server knows it, then takes one command a line on standard
input:
    read TYPE   -> read T0 T1 SIZE PNG_WIDTH PNG_HEIGHT   (or "error ...")
T0 and T1 are CLOCK_MONOTONIC in nanoseconds around Gtk.Clipboard.wait_for_contents,
which returns once the last byte is in; the size a PNG's header gives, 0 0 for
bytes that are no PNG. GTK asks the clipboard's owner of the moment on every read
and keeps nothing of a content another program owns, so a read told to start after
a copy reaches that copy.
"""
import sys
import time

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def answer(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def png_size(raw):
    if len(raw) < 24 or raw[:8] != b"\x89PNG\r\n\x1a\n" or raw[12:16] != b"IHDR":
        return 0, 0
    return int.from_bytes(raw[16:20], "big"), int.from_bytes(raw[20:24], "big")


def main():
    display = Gdk.Display.get_default()
    if display is None:
        answer("error GTK cannot open the display")
        return 1
    clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
    display.sync()  # a round trip: the server knows this client from here on
    answer("ready")
    for line in sys.stdin:
        words = line.split()
        if len(words) != 2 or words[0] != "read":
            answer("error unknown command " + line.strip())
            continue
        start = time.monotonic_ns()
        data = clipboard.wait_for_contents(Gdk.Atom.intern(words[1], False))
        end = time.monotonic_ns()
        raw = data.get_data() if data is not None else None
        if not raw:
            answer("error no bytes under " + words[1])
            continue
        width, height = png_size(raw)
        answer(f"read {start} {end} {len(raw)} {width} {height}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
