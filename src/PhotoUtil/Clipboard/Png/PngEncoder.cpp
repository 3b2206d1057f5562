#include "PhotoUtil/Clipboard/Png/PngEncoder_p.h"

#include "PhotoUtil/Clipboard/Png/EncodeWorkers_p.h"
#include "PhotoUtil/Clipboard/Png/PngChunks_p.h"

#include <QBuffer>
#include <QColorSpace>
#include <QIODevice>
#include <QImageWriter>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include <zlib.h>

namespace Vexaro::PhotoUtil {

namespace {

using Png::AppendBigEndian;
using Png::AppendChunk;

std::atomic<uint64_t> g_encodeCount{0};

// Below Qt's threshold for converting on its thread pool.
constexpr qsizetype ConversionBytes = 60 * 1024;
std::atomic<int> g_running{0};

// Counts the encodes that are running, for the tests of replaced copies.
struct Running
{
    Running() { g_running.fetch_add(1); }
    ~Running() { g_running.fetch_sub(1); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

// How a picture's rows are read: the format the band is in once converted,
// and the PNG colour type written.
struct Layout
{
    QImage::Format bandFormat; // the rows as they are read (after Qt's conversion, if any)
    bool alpha;                // RGBA (colour type 6) or RGB (colour type 2)
};

bool LayoutOf(QImage::Format format, Layout& layout)
{
    switch (format) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // Qt's writer makes premultiplied pixels straight with the same conversion.
        layout = {QImage::Format_ARGB32, true};
        return true;
    case QImage::Format_RGB32:
        layout = {QImage::Format_RGB32, false};
        return true;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        layout = {QImage::Format_RGBA8888, true};
        return true;
    case QImage::Format_RGB888:
        layout = {QImage::Format_RGB888, false};
        return true;
    default:
        return false;
    }
}

// The profile's name as a PNG keyword: Latin-1 letters and single spaces, at
// most 79 of them; Qt's writer names a profile without description "Custom".
QByteArray ProfileKeyword(const QString& description)
{
    QByteArray keyword;
    for (const QChar c : description) {
        const ushort u = c.unicode();
        const bool printable = (u > 32 && u < 127) || (u > 160 && u < 256);
        if (printable) {
            keyword.append(static_cast<char>(u));
        } else if (u == ' ' && !keyword.isEmpty() && !keyword.endsWith(' ')) {
            keyword.append(' ');
        }
        if (keyword.size() == 79) {
            break;
        }
    }
    while (keyword.endsWith(' ')) {
        keyword.chop(1);
    }
    return keyword.isEmpty() ? QByteArrayLiteral("Custom") : keyword;
}

bool AppendColourSpace(QByteArray& out, const QImage& image)
{
    const QColorSpace space = image.colorSpace();
    if (!space.isValid()) {
        return true;
    }
    const QByteArray profile = space.iccProfile();
    if (profile.isEmpty()) {
        return true;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
    QByteArray data = ProfileKeyword(space.description());
#else
    // Qt 5 keeps a profile's description to itself; readers look at the
    // profile, not at its name.
    QByteArray data = ProfileKeyword(QString());
#endif
    data.append('\0');
    data.append('\0'); // deflate
    uLongf size = compressBound(static_cast<uLong>(profile.size()));
    std::vector<Bytef> compressed(size);
    if (compress2(compressed.data(), &size, reinterpret_cast<const Bytef*>(profile.constData()),
                  static_cast<uLong>(profile.size()), Z_BEST_COMPRESSION) != Z_OK) {
        return false;
    }
    data.append(reinterpret_cast<const char*>(compressed.data()), static_cast<int>(size));
    AppendChunk(out, "iCCP", data.constData(), static_cast<size_t>(data.size()));
    return true;
}

void AppendHeader(QByteArray& out, const QImage& image, bool alpha)
{
    out.append(Png::Signature());
    char header[13];
    const uint32_t width = static_cast<uint32_t>(image.width());
    const uint32_t height = static_cast<uint32_t>(image.height());
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<char>(width >> (24 - 8 * i));
        header[4 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    header[8] = 8;             // bits per channel
    header[9] = alpha ? 6 : 2; // RGBA or RGB
    header[10] = 0;            // deflate
    header[11] = 0;            // adaptive filtering, one filter byte a row
    header[12] = 0;            // not interlaced
    AppendChunk(out, "IHDR", header, sizeof header);
}

void AppendResolution(QByteArray& out, const QImage& image)
{
    // Qt's writer records the resolution whenever the picture has one.
    if (image.dotsPerMeterX() <= 0 && image.dotsPerMeterY() <= 0) {
        return;
    }
    QByteArray data;
    AppendBigEndian(data, static_cast<uint32_t>(std::max(0, image.dotsPerMeterX())));
    AppendBigEndian(data, static_cast<uint32_t>(std::max(0, image.dotsPerMeterY())));
    data.append('\1'); // per metre
    AppendChunk(out, "pHYs", data.constData(), static_cast<size_t>(data.size()));
}

// One picture's encode, shared by the threads that work on its bands.
struct Job
{
    Job(const QImage& picture, const Layout& pictureLayout, const Png::Settings& chosen,
        const std::atomic<bool>* cancelled)
        : image(picture), layout(pictureLayout), settings(chosen), cancel(cancelled)
    {
        channels = layout.alpha ? 4 : 3;
        rowBytes = static_cast<size_t>(image.width()) * channels;
        rowsPerBand = static_cast<int>(std::max<size_t>(1, settings.bandBytes / std::max<size_t>(1, rowBytes)));
        bands = (image.height() + rowsPerBand - 1) / rowsPerBand;
        compressed.resize(static_cast<size_t>(bands));
        adlers.resize(static_cast<size_t>(bands));
    }

    void Band(int band)
    {
        const bool go = !failed.load() && (cancel == nullptr || !cancel->load());
        if (!go || !EncodeBand(band)) {
            failed.store(true);
        }
    }

    // Rows of the picture in the layout the filters read.
    QImage BandRows(int first, int count) const
    {
        const QImage view(image.constBits() + static_cast<qsizetype>(first) * image.bytesPerLine(), image.width(),
                          count, image.bytesPerLine(), image.format());
        if (view.format() == layout.bandFormat) {
            return view;
        }
        return view.convertToFormat(layout.bandFormat);
    }

    // The row's pixels as PNG lays them out: R, G, B (and A) bytes.
    void ToPngBytes(const uchar* source, uchar* out) const
    {
        const int width = image.width();
        switch (layout.bandFormat) {
        case QImage::Format_ARGB32:
        case QImage::Format_RGB32: {
            const auto* pixels = reinterpret_cast<const QRgb*>(source);
            for (int x = 0; x < width; ++x) {
                const QRgb p = pixels[x];
                *out++ = static_cast<uchar>(qRed(p));
                *out++ = static_cast<uchar>(qGreen(p));
                *out++ = static_cast<uchar>(qBlue(p));
                if (layout.alpha) {
                    *out++ = static_cast<uchar>(qAlpha(p));
                }
            }
            break;
        }
        default:
            // RGBA8888 and RGB888 are PNG's byte order already.
            std::memcpy(out, source, rowBytes);
            break;
        }
    }

    void FilterRow(Png::Filter filter, const uchar* row, const uchar* above, uchar* out) const
    {
        *out++ = static_cast<uchar>(filter);
        const size_t bpp = static_cast<size_t>(channels);
        switch (filter) {
        case Png::Filter::None:
            std::memcpy(out, row, rowBytes);
            break;
        case Png::Filter::Sub:
            for (size_t i = 0; i < rowBytes; ++i) {
                out[i] = static_cast<uchar>(row[i] - (i >= bpp ? row[i - bpp] : 0));
            }
            break;
        case Png::Filter::Up:
            for (size_t i = 0; i < rowBytes; ++i) {
                out[i] = static_cast<uchar>(row[i] - above[i]);
            }
            break;
        case Png::Filter::Paeth:
            for (size_t i = 0; i < rowBytes; ++i) {
                const int a = i >= bpp ? row[i - bpp] : 0;
                const int b = above[i];
                const int c = i >= bpp ? above[i - bpp] : 0;
                const int p = a + b - c;
                const int pa = std::abs(p - a);
                const int pb = std::abs(p - b);
                const int pc = std::abs(p - c);
                const int predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                out[i] = static_cast<uchar>(row[i] - predictor);
            }
            break;
        }
    }

    bool EncodeBand(int band)
    {
        try {
            const int first = band * rowsPerBand;
            const int count = std::min(rowsPerBand, image.height() - first);
            const size_t filteredRow = rowBytes + 1;
            std::vector<uchar> filtered(filteredRow * static_cast<size_t>(count));
            std::vector<uchar> current(rowBytes);
            std::vector<uchar> previous(rowBytes, 0);
            // A band's first row looks at no row above (Sub where the filter
            // would): the bands can then be decoded apart, each on a core.
            const Png::Filter firstFilter = settings.filter == Png::Filter::None ? Png::Filter::None : Png::Filter::Sub;
            // The rows are converted a few at a time: Qt hands a conversion of
            // more than 64 KiB to its own thread pool, which this worker would
            // then wait for.
            const int step =
                std::max(1, static_cast<int>(ConversionBytes / std::max<qsizetype>(1, image.bytesPerLine())));
            for (int y = first; y < first + count;) {
                const int rows = std::min(step, first + count - y);
                const QImage chunk = BandRows(y, rows);
                if (chunk.isNull()) {
                    return false;
                }
                for (int r = 0; r < rows; ++r, ++y) {
                    ToPngBytes(chunk.constScanLine(r), current.data());
                    FilterRow(y == first ? firstFilter : settings.filter, current.data(), previous.data(),
                              filtered.data() + filteredRow * static_cast<size_t>(y - first));
                    current.swap(previous);
                }
            }
            adlers[static_cast<size_t>(band)] =
                adler32(adler32(0L, Z_NULL, 0), filtered.data(), static_cast<uInt>(filtered.size()));
            return Deflate(filtered, band == bands - 1, compressed[static_cast<size_t>(band)]);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    // The band as raw deflate blocks of its own: flushed to a byte boundary
    // so that the next band's blocks follow it, the last one final.
    bool Deflate(const std::vector<uchar>& in, bool last, QByteArray& out) const
    {
        z_stream stream{};
        if (deflateInit2(&stream, settings.level, Z_DEFLATED, -15, 8, settings.strategy) != Z_OK) {
            return false;
        }
        out.resize(static_cast<int>(deflateBound(&stream, static_cast<uLong>(in.size())) + 64));
        stream.next_in = const_cast<Bytef*>(in.data());
        stream.avail_in = static_cast<uInt>(in.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        const int flush = last ? Z_FINISH : Z_FULL_FLUSH;
        int result = Z_OK;
        for (;;) {
            result = deflate(&stream, flush);
            const bool complete = last ? result == Z_STREAM_END : (stream.avail_in == 0 && stream.avail_out > 0);
            if (complete || (result != Z_OK && result != Z_BUF_ERROR)) {
                break;
            }
            // The bound was not enough (it cannot happen with zlib's bound, but
            // the loop must not spin): give it more room.
            const int used = out.size() - static_cast<int>(stream.avail_out);
            out.resize(out.size() * 2);
            stream.next_out = reinterpret_cast<Bytef*>(out.data()) + used;
            stream.avail_out = static_cast<uInt>(out.size() - used);
        }
        const bool ok = last ? result == Z_STREAM_END : (result == Z_OK || result == Z_BUF_ERROR);
        out.resize(static_cast<int>(stream.total_out));
        deflateEnd(&stream);
        return ok;
    }

    QByteArray Assemble() const
    {
        QByteArray png;
        size_t total = 0;
        for (const QByteArray& band : compressed) {
            total += static_cast<size_t>(band.size()) + 12;
        }
        png.reserve(static_cast<int>(std::min<size_t>(total + 4096, static_cast<size_t>(INT32_MAX))));
        AppendHeader(png, image, layout.alpha);
        AppendResolution(png, image);
        if (!AppendColourSpace(png, image)) {
            return {};
        }
        // Where the bands lie, for a reader that decodes them apart; every
        // other reader passes the chunk over (ancillary, private).
        QByteArray layout;
        AppendBigEndian(layout, static_cast<uint32_t>(rowsPerBand));
        AppendBigEndian(layout, static_cast<uint32_t>(bands));
        AppendChunk(png, Png::BandsChunk, layout.constData(), static_cast<size_t>(layout.size()));
        // One zlib stream over all the bands: its header goes before the
        // first band, the checksum of everything after the last.
        uLong adler = adler32(0L, Z_NULL, 0);
        const size_t filteredRow = rowBytes + 1;
        for (int band = 0; band < bands; ++band) {
            const int rows = std::min(rowsPerBand, image.height() - band * rowsPerBand);
            adler = adler32_combine(adler, adlers[static_cast<size_t>(band)],
                                    static_cast<z_off_t>(filteredRow * static_cast<size_t>(rows)));
        }
        const char zlibHeader[2] = {'\x78', '\x01'};
        for (int band = 0; band < bands; ++band) {
            QByteArray data;
            if (band == 0) {
                data.append(zlibHeader, 2);
            }
            data.append(compressed[static_cast<size_t>(band)]);
            if (band == bands - 1) {
                AppendBigEndian(data, static_cast<uint32_t>(adler));
            }
            AppendChunk(png, "IDAT", data.constData(), static_cast<size_t>(data.size()));
        }
        AppendChunk(png, "IEND", nullptr, 0);
        return png;
    }

    const QImage image;
    const Layout layout;
    const Png::Settings settings;
    const std::atomic<bool>* const cancel;
    int channels = 4;
    size_t rowBytes = 0;
    int rowsPerBand = 1;
    int bands = 0;
    std::vector<QByteArray> compressed;
    std::vector<uLong> adlers;
    std::atomic<bool> failed{false};
};

QByteArray EncodeWithQt(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    if (!writer.write(image)) {
        return {};
    }
    return png;
}

} // namespace

namespace Png {

bool HasOwnLayout(QImage::Format format)
{
    Layout layout{};
    return LayoutOf(format, layout);
}

QByteArray Encode(const QImage& image, const Settings& settings, const std::atomic<bool>* cancel)
{
    if (image.isNull() || (cancel != nullptr && cancel->load())) {
        return {};
    }
    const Running running;
    Layout layout{};
    if (!LayoutOf(image.format(), layout)) {
        return EncodeWithQt(image);
    }
    Job job(image, layout, settings, cancel);
    if (settings.parallel) {
        ForEachOnWorkers(job.bands, [&job](int band) { job.Band(band); });
    } else {
        for (int band = 0; band < job.bands; ++band) {
            job.Band(band);
        }
    }
    if (job.failed.load()) {
        return {};
    }
    return job.Assemble();
}

} // namespace Png

void Png::CountEncode()
{
    g_encodeCount.fetch_add(1, std::memory_order_relaxed);
}

QByteArray EncodePng(const QImage& image)
{
    Png::CountEncode();
    return Png::Encode(image, Png::Settings{});
}

uint64_t PngEncodeCount()
{
    return g_encodeCount.load(std::memory_order_relaxed);
}

int Png::RunningEncodes()
{
    return g_running.load();
}

} // namespace Vexaro::PhotoUtil
