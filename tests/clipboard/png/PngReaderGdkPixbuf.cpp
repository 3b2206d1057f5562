// gdk-pixbuf pulls in GLib, whose headers use names that Qt's keywords take
// ("signals"): this file does without them.
#define QT_NO_KEYWORDS
#include "PngReaders.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace PhotoUtilTest {

// Feeds the whole array to a loader fixed to PNG, so bytes of another format fail here. A failed
// write or close, or samples that are not 8 bits, leaves the result at 0x0.
StraightPixels DecodeWithGdkPixbuf(const QByteArray& png)
{
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
    if (loader == nullptr) {
        g_clear_error(&error);
        return {};
    }
    StraightPixels pixels;
    const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.constData()),
                                                 static_cast<gsize>(png.size()), &error) != FALSE;
    // A loader must be closed before its last unref, even after a failed write. In that case error
    // is already set, and GLib wants an empty one, hence the null.
    const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr) != FALSE;
    // The loader keeps ownership of this pixbuf, so the pixels are copied out before the unref
    // below.
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf != nullptr && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
        const int channels = gdk_pixbuf_get_n_channels(pixbuf);
        pixels.width = gdk_pixbuf_get_width(pixbuf);
        pixels.height = gdk_pixbuf_get_height(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        const guchar* bytes = gdk_pixbuf_read_pixels(pixbuf);
        pixels.rgba.reserve(static_cast<size_t>(pixels.width) * pixels.height * 4);
        for (int y = 0; y < pixels.height; ++y) {
            // Rows may be padded: three RGB pixels take 9 bytes, but with a stride of 12 row 2
            // starts at byte 24.
            const guchar* row = bytes + static_cast<size_t>(y) * stride;
            for (int x = 0; x < pixels.width; ++x) {
                const guchar* p = row + static_cast<size_t>(x) * channels;
                pixels.rgba.insert(pixels.rgba.end(), {p[0], p[1], p[2], channels == 4 ? p[3] : guchar(255)});
            }
        }
    }
    g_clear_error(&error);
    g_object_unref(loader);
    return pixels;
}

} // namespace PhotoUtilTest
