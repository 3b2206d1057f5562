#pragma once

// Reads back, on every core, a PNG that this library's writer made: another
// process of the suite pasting the private pixmap, or any program's copy of
// ours as image/png. Its bands (see Png::BandsChunk) inflate and unfilter
// apart, so the picture arrives in a fraction of the time of Qt's reader,
// which inflates the one stream on one thread.
//
// The bytes come from another program: everything is checked (chunk
// lengths and checksums, the layout the bands chunk claims, each band's size,
// the stream's checksum), and anything this reader does not read exactly as
// Qt's reader would (other chunks, other colour types, depths, interlacing)
// is left to Qt's reader. The caller measures the picture against the decode
// budget first.
//
// Internal: not installed.

#include <QByteArray>
#include <QImage>

namespace Vexaro::PhotoUtil::Png {

enum class BandedRead
{
    NotBanded, // not this writer's layout, or a chunk only Qt reads: use Qt's reader
    Read,      // the picture, as Qt's reader gives it (format, pixels, colour space, resolution)
    Damaged,   // it claimed to be banded and is not sound: use Qt's reader, which says why
};

BandedRead ReadBanded(const QByteArray& png, QImage& picture);

} // namespace Vexaro::PhotoUtil::Png
