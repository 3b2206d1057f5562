#!/usr/bin/python3
"""A GTK 3 program pasting a picture: Gtk.Clipboard.wait_for_image() (gdk-pixbuf
decoding what the clipboard's owner serves). Writes the picture's straight RGBA
rows, four bytes a pixel, to the file named, and "WIDTHxHEIGHT" to standard
output; exits 1 when no picture came."""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def main():
    image = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_image()
    if image is None:
        print("no picture")
        return 1
    width, height = image.get_width(), image.get_height()
    channels, stride = image.get_n_channels(), image.get_rowstride()
    pixels = image.get_pixels()
    rows = bytearray()
    for y in range(height):
        row = pixels[y * stride:y * stride + width * channels]
        if channels == 4:
            rows += row
        else:
            for x in range(width):
                rows += row[x * 3:x * 3 + 3] + b"\xff"
    with open(sys.argv[1], "wb") as out:
        out.write(rows)
    print(f"{width}x{height}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
