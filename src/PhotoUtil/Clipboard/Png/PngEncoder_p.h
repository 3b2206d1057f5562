#pragma once

// The library's PNG writer for the clipboard and the tool: fast enough to keep
// up with the channel it feeds, and exact. A 15-megapixel photo takes Qt's PNG
// writer (zlib's default level, libpng's adaptive filters) seconds on one
// core; here the rows are filtered and deflated in bands on every core, each
// band compressed on its own and flushed to a byte boundary so that the bands
// join into one zlib stream (as pigz does), at zlib's fastest level with the
// "up" filter and run-length matching only (Z_RLE): its matches never reach
// back past a row, so cutting the rows into bands costs nothing in size. docs/benchmarks.md has the measurements behind
// the choice.
//
// Every reader decodes the bytes to the pixels that Qt's own PNG of the same
// picture decodes to: premultiplied pictures are made straight by Qt's own
// conversion, as Qt's writer does, and the colour type, depth, colour space
// (iCCP) and resolution (pHYs) are the ones Qt's writer chooses. Formats this
// writer does not lay out itself (indexed, grey, 16-bit, ...) go to Qt's writer.
//
// Internal: not installed.

#include <QByteArray>
#include <QImage>
#include <atomic>
#include <cstdint>

namespace Vexaro::PhotoUtil {

// The PNG bytes of the picture; empty when it is null or cannot be encoded.
// Thread-safe; the bands run on the library's workers and on the calling thread.
QByteArray EncodePng(const QImage& image);

// How many pictures EncodePng (and the copy's encodes) has been asked to
// encode in this process: the tests and the benchmarks count encodes with it.
uint64_t PngEncodeCount();

namespace Png {

enum class Filter : uint8_t
{
    None = 0,
    Sub = 1,
    Up = 2,
    Paeth = 4,
};

// How the bands are written; the defaults are what EncodePng uses, the others
// are there for the benchmark that compares them.
struct Settings
{
    int level = 1;                 // zlib's compression level
    Filter filter = Filter::Up;    // one filter for every row
    int strategy = 3;              // zlib's strategy: Z_RLE, runs only (fast, and as small here)
    size_t bandBytes = 256 * 1024; // raw bytes per band (at least one row); a worker holds about three
    bool parallel = true;          // bands on the workers too, or on the caller alone
};

// EncodePng with other settings. A set cancel flag makes the encode stop at
// its next band and give empty bytes.
QByteArray Encode(const QImage& image, const Settings& settings, const std::atomic<bool>* cancel = nullptr);

// Counts one encode asked for, in PngEncodeCount; EncodePng and the copy's
// encodes count themselves on the thread that asks, Encode does not.
void CountEncode();

// How many encodes are running right now (cancelled ones end at their next band).
int RunningEncodes();

// The chunk that tells where this writer's bands lie: rows per band and the
// number of bands, 32-bit big-endian each. Each band is one IDAT chunk, its
// deflate blocks end on a byte boundary and refer to nothing before it, and
// its first row is filtered without the row above.
inline constexpr char BandsChunk[5] = "bnDS";

// Whether the picture's format is laid out by this writer (else Qt's writes it).
bool HasOwnLayout(QImage::Format format);

} // namespace Png

} // namespace Vexaro::PhotoUtil
