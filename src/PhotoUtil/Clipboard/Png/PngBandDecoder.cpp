#include "PhotoUtil/Clipboard/Png/PngBandDecoder_p.h"

#include "PhotoUtil/Clipboard/Png/EncodeWorkers_p.h"
#include "PhotoUtil/Clipboard/Png/PngChunks_p.h"
#include "PhotoUtil/Clipboard/Png/PngEncoder_p.h"

#include <QColorSpace>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>
#include <zlib.h>

namespace Vexaro::PhotoUtil::Png {

namespace {

// A view into the PNG's bytes, which must outlive it. The type's fifth byte stays zero, so the
// type also reads as a string.
struct Chunk
{
    char type[5] = {};
    const uchar* data = nullptr;
    uint32_t size = 0;

    bool Is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
};

uint32_t BigEndian(const uchar* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// The chunks, every length within the bytes and every checksum right.
bool SplitChunks(const QByteArray& png, std::vector<Chunk>& chunks)
{
    const auto* bytes = reinterpret_cast<const uchar*>(png.constData());
    const size_t size = static_cast<size_t>(png.size());
    if (!png.startsWith(Signature())) {
        return false;
    }
    size_t at = 8;
    while (at < size) {
        // Twelve bytes are the length, type and checksum of a chunk without data; fewer cannot be
        // a chunk.
        if (size - at < 12) {
            return false;
        }
        Chunk chunk;
        chunk.size = BigEndian(bytes + at);
        std::memcpy(chunk.type, bytes + at + 4, 4);
        // Compared by subtraction, which cannot wrap after the test above, where adding 12 to a
        // huge length could.
        if (chunk.size > size - at - 12) {
            return false;
        }
        chunk.data = bytes + at + 8;
        // The checksum covers the type and the data but not the length, hence the start at the
        // type and the 4 extra bytes.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes + at + 4, static_cast<uInt>(chunk.size + 4));
        if (crc != BigEndian(chunk.data + chunk.size)) {
            return false;
        }
        chunks.push_back(chunk);
        at += 12 + static_cast<size_t>(chunk.size);
        if (chunk.Is("IEND")) {
            // Bytes after IEND are refused too.
            return at == size;
        }
    }
    return false;
}

// Whether the bands chunk comes before the first IDAT: looked for by the chunk
// lengths alone, so that another writer's PNG costs no checksum of its data.
bool ClaimsBands(const QByteArray& png)
{
    const auto* bytes = reinterpret_cast<const uchar*>(png.constData());
    const size_t size = static_cast<size_t>(png.size());
    // Starts after the signature without checking it. With fewer than 8 bytes the subtraction
    // would wrap, so ReadBanded tests the size before calling.
    for (size_t at = 8; size - at >= 12 && at < size;) {
        const uint32_t length = BigEndian(bytes + at);
        if (std::memcmp(bytes + at + 4, BandsChunk, 4) == 0) {
            return true;
        }
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0 || length > size - at - 12) {
            return false;
        }
        at += 12 + static_cast<size_t>(length);
    }
    return false;
}

// What Qt's reader makes of the picture's header chunks, learnt from a
// one-pixel PNG that carries them: the format, colour space and resolution it
// would give the whole picture, exactly as it would.
QImage QtsReadingOf(const std::vector<Chunk>& header, bool alpha)
{
    QByteArray chunks;
    for (const Chunk& chunk : header) {
        // Left out because OnePixelPng writes its own IHDR, one pixel in size.
        if (!chunk.Is("IHDR")) {
            AppendChunk(chunks, chunk.type, reinterpret_cast<const char*>(chunk.data), chunk.size);
        }
    }
    return QImage::fromData(OnePixelPng(alpha, chunks), "PNG");
}

// Picks the neighbour nearest to a + b - c. With a = 50, b = 60, c = 40 the estimate is 70, the
// distances are 20, 10 and 30, and b is chosen. Ties go to a, then b, as in the encoder; another
// order would restore wrong bytes.
uchar Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return static_cast<uchar>((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c));
}

// Undoes the row's filter in place; the row above is the unfiltered one, or
// none for a band's first row (which may then use only None or Sub).
bool Unfilter(uchar filter, uchar* row, const uchar* above, size_t rowBytes, size_t bpp)
{
    switch (filter) {
    case 0:
        return true;
    case 1:
        // The first pixel has no left neighbour, which counts as zero, so its bytes stay as they
        // are.
        for (size_t i = bpp; i < rowBytes; ++i) {
            // The sum wraps modulo 256, undoing the writer's wrapped subtraction: 200 - 100 stored
            // as 100 comes back as 100 + 100, and 44 - 200 stored as 100 as 100 + 200 = 300, that
            // is 44.
            row[i] = static_cast<uchar>(row[i] + row[i - bpp]);
        }
        return true;
    case 2:
        if (above == nullptr) {
            return false;
        }
        for (size_t i = 0; i < rowBytes; ++i) {
            row[i] = static_cast<uchar>(row[i] + above[i]);
        }
        return true;
    case 3:
        if (above == nullptr) {
            return false;
        }
        for (size_t i = 0; i < rowBytes; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0;
            // The neighbours are added as ints, so 255 + 255 halves to 255 instead of wrapping
            // first.
            row[i] = static_cast<uchar>(row[i] + ((left + above[i]) >> 1));
        }
        return true;
    case 4:
        if (above == nullptr) {
            return false;
        }
        for (size_t i = 0; i < rowBytes; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0;
            const int upLeft = i >= bpp ? above[i - bpp] : 0;
            row[i] = static_cast<uchar>(row[i] + Paeth(left, above[i], upLeft));
        }
        return true;
    default:
        return false;
    }
}

// One band's raw deflate bytes, without the zlib header or trailer, and the rows they fill. Only
// the thread decoding the band writes its checksum, which is read after all bands have returned.
struct Band
{
    const uchar* data = nullptr;
    size_t size = 0;
    int firstRow = 0;
    int rows = 0;
    uLong adler = 0;
};

} // namespace

BandedRead ReadBanded(const QByteArray& png, QImage& picture)
{
    std::vector<Chunk> chunks;
    // The cheap tests come first, so the checksums are computed only for a PNG that claims bands.
    if (png.size() < 8 || !ClaimsBands(png) || !SplitChunks(png, chunks) || chunks.size() < 3 ||
        !chunks.front().Is("IHDR") || chunks.front().size != 13) {
        return BandedRead::NotBanded;
    }
    const uchar* ihdr = chunks.front().data;
    const uint32_t width = BigEndian(ihdr);
    const uint32_t height = BigEndian(ihdr + 4);
    const bool alpha = ihdr[9] == 6;
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu || ihdr[8] != 8 ||
        (ihdr[9] != 2 && ihdr[9] != 6) || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] != 0) {
        return BandedRead::NotBanded;
    }
    // The header chunks this reader lets Qt interpret (through QtsReadingOf),
    // the bands' layout, the bands, the end: anything else is Qt's to read.
    std::vector<Chunk> header{chunks.front()};
    const Chunk* layout = nullptr;
    std::vector<const Chunk*> idats;
    size_t i = 1;
    for (; i < chunks.size() && !chunks[i].Is("IDAT"); ++i) {
        if (chunks[i].Is(BandsChunk) && layout == nullptr && chunks[i].size == 8) {
            // Pointers into the vector stay valid because it no longer grows.
            layout = &chunks[i];
        } else if (chunks[i].Is("pHYs") || chunks[i].Is("iCCP")) {
            header.push_back(chunks[i]);
        } else {
            return BandedRead::NotBanded;
        }
    }
    for (; i < chunks.size() && chunks[i].Is("IDAT"); ++i) {
        idats.push_back(&chunks[i]);
    }
    if (layout == nullptr || i != chunks.size() - 1 || !chunks[i].Is("IEND")) {
        return BandedRead::NotBanded;
    }
    const uint32_t rowsPerBand = BigEndian(layout->data);
    const uint32_t bandCount = BigEndian(layout->data + 4);
    // Rounds up without overflowing: 100 rows in bands of 30 give 99 / 30 + 1 = 4. There must be
    // exactly one IDAT per band, as each is inflated alone.
    if (rowsPerBand == 0 || bandCount != (height - 1) / rowsPerBand + 1 || idats.size() != bandCount) {
        return BandedRead::Damaged;
    }
    // One zlib stream: its header opens the first band, its checksum closes the last.
    const Chunk& first = *idats.front();
    const Chunk& last = *idats.back();
    // A lone band's chunk holds both header and trailer, so it needs 6 bytes. The header must name
    // deflate, a window of at most 32 KiB and no preset dictionary, and divide by 31: 0x7801 is
    // 30721, or 31 x 991.
    if (first.size < 2 || last.size < 4 + (bandCount == 1 ? 2u : 0u) || (first.data[0] & 0x0f) != 8 ||
        (first.data[0] >> 4) > 7 || (first.data[1] & 0x20) != 0 || ((first.data[0] << 8) | first.data[1]) % 31 != 0) {
        return BandedRead::Damaged;
    }
    std::vector<Band> bands(bandCount);
    for (uint32_t b = 0; b < bandCount; ++b) {
        Band& band = bands[b];
        band.data = idats[b]->data + (b == 0 ? 2 : 0);
        band.size = idats[b]->size - (b == 0 ? 2 : 0) - (b + 1 == bandCount ? 4 : 0);
        band.firstRow = static_cast<int>(b * rowsPerBand);
        // The last band takes what is left: 100 rows in bands of 30 leave it 10.
        band.rows = static_cast<int>(std::min<uint32_t>(rowsPerBand, height - b * rowsPerBand));
    }

    const QImage reading = QtsReadingOf(header, alpha);
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // The pixels are written below as 32-bit QRgb values, so any other format Qt chooses is left
    // to Qt.
    if (reading.isNull() || reading.format() != format) {
        return BandedRead::NotBanded;
    }
    QImage image;
    try {
        image = QImage(static_cast<int>(width), static_cast<int>(height), format);
    } catch (const std::bad_alloc&) {
        return BandedRead::Damaged;
    }
    if (image.isNull()) {
        return BandedRead::Damaged;
    }
    // Detached here, on the calling thread: the bands write into its rows.
    uchar* const pixels = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const size_t bpp = alpha ? 4 : 3;
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    std::atomic<bool> sound{true};

    ForEachOnWorkers(static_cast<int>(bandCount), [&](int index) {
        // Once one band has failed the picture is lost, so the remaining ones are skipped.
        if (!sound.load()) {
            return;
        }
        Band& band = bands[static_cast<size_t>(index)];
        const bool isLast = index + 1 == static_cast<int>(bandCount);
        try {
            // Each row carries a filter byte before its pixels: 3 rows of 2 RGB pixels take 3 x 7
            // = 21 bytes.
            const size_t expected = (rowBytes + 1) * static_cast<size_t>(band.rows);
            // One byte more than the band holds: a band that inflates to more is not sound.
            std::vector<uchar> filtered(expected + 1);
            z_stream stream{};
            // Negative window bits mean raw deflate, since the zlib header and trailer were cut
            // off above.
            if (inflateInit2(&stream, -15) != Z_OK) {
                sound.store(false);
                return;
            }
            stream.next_in = const_cast<Bytef*>(band.data);
            stream.avail_in = static_cast<uInt>(band.size);
            stream.next_out = filtered.data();
            stream.avail_out = static_cast<uInt>(filtered.size());
            int result = Z_OK;
            while (result == Z_OK && stream.avail_in > 0 && stream.avail_out > 0) {
                result = inflate(&stream, Z_SYNC_FLUSH);
            }
            const bool ended = result == Z_STREAM_END;
            // Only the last band may end the stream. An end in an earlier one would stop an
            // ordinary reader there, so it is refused.
            const bool whole = stream.total_out == expected && stream.avail_in == 0 &&
                               (isLast ? ended : (result == Z_OK || result == Z_BUF_ERROR));
            inflateEnd(&stream);
            if (!whole) {
                sound.store(false);
                return;
            }
            // Taken before unfiltering, which changes the rows in place: the stream's checksum
            // covers the filtered bytes.
            band.adler = adler32(adler32(0L, Z_NULL, 0), filtered.data(), static_cast<uInt>(expected));
            const uchar* above = nullptr;
            for (int r = 0; r < band.rows; ++r) {
                uchar* row = filtered.data() + (rowBytes + 1) * static_cast<size_t>(r);
                if (!Unfilter(row[0], row + 1, above, rowBytes, bpp)) {
                    sound.store(false);
                    return;
                }
                above = row + 1;
                // Bands cover separate rows, so the threads write without a lock.
                auto* out = reinterpret_cast<QRgb*>(pixels + stride * (band.firstRow + r));
                const uchar* in = row + 1;
                for (uint32_t x = 0; x < width; ++x, in += bpp) {
                    out[x] = qRgba(in[0], in[1], in[2], alpha ? in[3] : 255);
                }
            }
        } catch (const std::bad_alloc&) {
            // Caught here because an exception leaving a worker thread would end the process.
            sound.store(false);
        }
    });
    if (!sound.load()) {
        return BandedRead::Damaged;
    }
    // Combined in picture order, whatever order the bands finished in; each step needs the length
    // of the piece it adds.
    uLong adler = adler32(0L, Z_NULL, 0);
    for (const Band& band : bands) {
        adler =
            adler32_combine(adler, band.adler, static_cast<z_off_t>((rowBytes + 1) * static_cast<size_t>(band.rows)));
    }
    if (adler != BigEndian(last.data + last.size - 4)) {
        return BandedRead::Damaged;
    }
    // This labels the pixels with the colour space and does not convert them.
    image.setColorSpace(reading.colorSpace());
    image.setDotsPerMeterX(reading.dotsPerMeterX());
    image.setDotsPerMeterY(reading.dotsPerMeterY());
    picture = std::move(image);
    return BandedRead::Read;
}

} // namespace Vexaro::PhotoUtil::Png
