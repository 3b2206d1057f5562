/*
 * Compares frames and pixmaps with QImages, and writes GIF, TGA, SVG and gzip data straight into
 * byte arrays. The two format lookups answer with an invalid or none value for formats outside
 * their switch, and they are not inverses of each other. The GIF and TGA makers first convert the
 * picture to one fixed format so that their loops can read scan lines directly, and multi-byte
 * numbers go out low byte first whatever the host's order.
 */
#include "support/FrameTestUtils.h"

#include "support/PixelChecks.h"
#include "support/TestFiles.h"

#include <algorithm>
#include <cstdint>

namespace PhotoUtilTest {

using Vexaro::PixFmt;

// ARGB32 stands for BGRA because a 0xAARRGGBB word lies in memory as blue, green, red, alpha on a
// little-endian machine.
QImage::Format QtLayout(PixFmt format)
{
    switch (format) {
    case Vexaro::PIX_FMT_RGB24:
        return QImage::Format_RGB888;
    case Vexaro::PIX_FMT_BGR24:
        return QImage::Format_BGR888;
    case Vexaro::PIX_FMT_PAL8:
        return QImage::Format_Indexed8;
    case Vexaro::PIX_FMT_RGBA:
        return QImage::Format_RGBA8888;
    case Vexaro::PIX_FMT_BGRA:
        return QImage::Format_ARGB32;
    default:
        return QImage::Format_Invalid;
    }
}

// RGBX8888 and RGB32 keep a filler byte where the alpha would be, so they map like their alpha
// twins. Indexed8 falls to the default here, although QtLayout pairs it with PAL8.
PixFmt MappedPixFmt(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
        return Vexaro::PIX_FMT_RGB24;
    case QImage::Format_BGR888:
        return Vexaro::PIX_FMT_BGR24;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
        return Vexaro::PIX_FMT_RGBA;
    case QImage::Format_ARGB32:
    case QImage::Format_RGB32:
        return Vexaro::PIX_FMT_BGRA;
    default:
        return Vexaro::PIX_FMT_NONE;
    }
}

::testing::AssertionResult FrameHoldsPicture(const Vexaro::Proc::IDataVideo& frame, const QImage& picture)
{
    const Vexaro::Conf::FrameInfo info = frame.GetFrameInfo();
    if (info.width != picture.width() || info.height != picture.height()) {
        return ::testing::AssertionFailure() << "frame is " << info.width << "x" << info.height << ", picture "
                                             << picture.width() << "x" << picture.height();
    }
    const auto plane = frame.GetPlane(0);
    // Depth is in bits: a 24-bit picture 5 pixels wide gives 24 * 5 / 8 = 15 bytes. Qt pads its
    // rows to 4 bytes, so bytesPerLine() would say 16 and cannot serve as the length.
    const int rowLength = picture.depth() * picture.width() / 8;
    if (plane.GetRowLength() != rowLength || plane.GetRows() != picture.height()) {
        return ::testing::AssertionFailure()
               << "plane row length " << plane.GetRowLength() << " rows " << plane.GetRows() << ", expected "
               << rowLength << " and " << picture.height();
    }
    for (int row = 0; row < picture.height(); ++row) {
        const uint8_t* frameRow = plane.GetOffsetPtr(0, row);
        const uchar* pictureRow = picture.constScanLine(row);
        for (int column = 0; column < rowLength; ++column) {
            if (frameRow[column] != pictureRow[column]) {
                return ::testing::AssertionFailure()
                       << "row " << row << " byte " << column << ": frame " << int(frameRow[column]) << ", picture "
                       << int(pictureRow[column]);
            }
        }
        // Starts at the first byte after the pixels: a 15-byte row in a 32-byte stride has bytes
        // 15 to 31 checked. The picture's own padding is not compared.
        for (int64_t column = rowLength; column < plane.GetStride(); ++column) {
            if (frameRow[column] != 0) {
                return ::testing::AssertionFailure()
                       << "row " << row << " padding byte " << column << " is " << int(frameRow[column]);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PixmapShows(const QPixmap& pixmap, const QImage& picture)
{
    if (pixmap.isNull()) {
        return ::testing::AssertionFailure() << "null pixmap";
    }
    const QImage shown = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // Making a pixmap may change the pixel format, so the expected picture takes the same trip;
    // otherwise a loss in that conversion would count as a difference.
    const QImage expected = QPixmap::fromImage(picture).toImage().convertToFormat(QImage::Format_ARGB32);
    return SamePixels(shown, expected);
}

namespace {

void AppendLe16(QByteArray& bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// Packs codes of a fixed width into GIF data sub-blocks, least significant bit first.
class CodeWriter
{
public:
    explicit CodeWriter(int width) : m_width(width) {}
    void Put(int code)
    {
        // Fewer than 8 bits are left from the call before, so a 9-bit code brings them to 16 at
        // most, well within the buffer. For codes 256 then 5, the first emits 0x00 and leaves a
        // single 1 bit; the second makes 5 << 1 | 1 = 11, emits 0x0B and leaves 2 bits.
        m_buffer |= uint32_t(code) << m_bits;
        m_bits += m_width;
        while (m_bits >= 8) {
            m_data.append(char(m_buffer & 0xFF));
            m_buffer >>= 8;
            m_bits -= 8;
        }
    }
    // Call it once, after the last code: leftover bits go out as a final byte with zeros on top. A
    // block's size must fit one byte, so 600 bytes become blocks of 255, 255 and 90, closed by an
    // empty block.
    QByteArray Finish()
    {
        if (m_bits > 0) {
            m_data.append(char(m_buffer & 0xFF));
        }
        QByteArray blocks;
        for (int offset = 0; offset < m_data.size(); offset += 255) {
            const QByteArray chunk = m_data.mid(offset, 255);
            blocks.append(char(chunk.size()));
            blocks.append(chunk);
        }
        blocks.append('\0');
        return blocks;
    }

private:
    int m_width;
    uint32_t m_buffer = 0;
    int m_bits = 0;
    QByteArray m_data;
};

} // namespace

QByteArray MakeGif(const QImage& picture)
{
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QVector<QRgb> table = indexed.colorTable();
    // The header announces 256 entries, so a shorter table is filled up with zeros, which are
    // written as black.
    table.resize(256);
    QByteArray gif("GIF89a");
    AppendLe16(gif, indexed.width());
    AppendLe16(gif, indexed.height());
    gif.append(char(0xF7)); // global table of 256 colours, 8 bits per channel
    gif.append('\0');
    gif.append('\0');
    for (QRgb colour : table) {
        gif.append(char(qRed(colour)));
        gif.append(char(qGreen(colour)));
        gif.append(char(qBlue(colour)));
    }
    gif.append(',');
    AppendLe16(gif, 0);
    AppendLe16(gif, 0);
    AppendLe16(gif, indexed.width());
    AppendLe16(gif, indexed.height());
    gif.append('\0');
    gif.append(char(8)); // minimum code size
    // Literal codes only, with a clear code often enough that the width stays 9 bits.
    constexpr int Clear = 256;
    constexpr int End = 257;
    CodeWriter writer(9);
    int sinceClear = 0;
    writer.Put(Clear);
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* row = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            // A decoder adds one table entry per literal after the first, from 258 on, and would
            // widen its codes on reaching 512. After 200 literals its next free entry is 457, so
            // clearing here comes in time.
            if (sinceClear == 200) {
                writer.Put(Clear);
                sinceClear = 0;
            }
            writer.Put(row[x]);
            ++sinceClear;
        }
    }
    writer.Put(End);
    gif.append(writer.Finish());
    gif.append(';');
    return gif;
}

QByteArray MakeTga(const QImage& picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QByteArray tga(18, '\0');
    tga[2] = 2; // uncompressed true colour
    // Sizes take two bytes, low byte first: a width of 300 is stored as 44, 1. Anything above
    // 65535 does not fit.
    tga[12] = char(argb.width() & 0xFF);
    tga[13] = char(argb.width() >> 8);
    tga[14] = char(argb.height() & 0xFF);
    tga[15] = char(argb.height() >> 8);
    tga[16] = 32;
    tga[17] = char(0x28); // 8 alpha bits, rows top-down
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            tga.append(char(qBlue(row[x])));
            tga.append(char(qGreen(row[x])));
            tga.append(char(qRed(row[x])));
            tga.append(char(qAlpha(row[x])));
        }
    }
    // The footer of a TrueVision 2.0 file, which Qt's reader insists on.
    tga.append(QByteArray(8, '\0'));
    // Appending a C string stops before its terminating zero, which is part of the signature and
    // so follows separately.
    tga.append("TRUEVISION-XFILE.");
    tga.append('\0');
    return tga;
}

QByteArray MakeSvg(int width, int height)
{
    // arg() fills every occurrence of the lowest marker left, so the width must come first. The
    // second rectangle has a fixed place and size and shows whole only from 4x3 pixels up.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" fill=\"#2080c0\"/>"
                          "<rect x=\"1\" y=\"1\" width=\"3\" height=\"2\" fill=\"#e04010\"/></svg>")
        .arg(width)
        .arg(height)
        .toUtf8();
}

namespace {

void AppendLe32(QByteArray& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.append(char((value >> shift) & 0xFF));
    }
}

} // namespace

QByteArray Gzip(const QByteArray& bytes)
{
    // The explicit length is needed because the header contains zero bytes, where a plain C string
    // would end.
    QByteArray gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    // Deflate's stored blocks, at most 65535 bytes each, the last one flagged.
    int offset = 0;
    // The condition comes last so that empty input still yields one flagged block of length 0. For
    // 70000 bytes the loop writes 65535 with flag 0, then 4465 with flag 1.
    do {
        const int length = static_cast<int>(std::min<qsizetype>(65535, bytes.size() - offset));
        gzip.append(char(offset + length == bytes.size() ? 1 : 0));
        AppendLe16(gzip, length);
        // The length is repeated with its bits inverted as a check for the reader: 5 goes out as
        // 05 00, then FA FF.
        AppendLe16(gzip, ~length & 0xFFFF);
        gzip.append(bytes.mid(offset, length));
        offset += length;
    } while (offset < bytes.size());
    // The trailer describes the uncompressed bytes: the checksum first, then the size modulo 2^32.
    AppendLe32(gzip, Crc32(bytes));
    AppendLe32(gzip, static_cast<uint32_t>(bytes.size()));
    return gzip;
}

} // namespace PhotoUtilTest
