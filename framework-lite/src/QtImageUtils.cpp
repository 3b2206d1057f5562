// The bridge from frames to Qt: no per-pixel work, only row copies into a QImage
// of the frame's own layout.

#include "QtLayouts.h"

#include <framework/Plane.h>
#include <framework/QtImageUtils.h>

#include <QVector>
#include <cstdint>
#include <new>

namespace Vexaro::Util {
namespace {

using Proc::Details::PlaneTemplate;

constexpr int PaletteEntries = 256;
constexpr int32_t PaletteBytes = PaletteEntries * 4;

// The frame's palette: 256 little-endian 0xAARRGGBB words.
QVector<QRgb> ReadPalette(const PlaneTemplate<1>& palette)
{
    QVector<QRgb> table(PaletteEntries);
    const uint8_t* entry = palette.GetData();
    for (int index = 0; index < PaletteEntries; ++index, entry += 4) {
        table[index] = qRgba(entry[2], entry[1], entry[0], entry[3]);
    }
    return table;
}

} // namespace

ImageUtils::ImageUtils() = default;

QPixmap ImageUtils::FrameToPixmap(const boost::intrusive_ptr<Proc::IDataVideo>& frame) const
{
    if (!frame) {
        return {};
    }
    const QImage::Format format = Lite::QtFormatOf(frame->GetPixFmt());
    const Conf::FrameInfo info = frame->GetFrameInfo();
    if (format == QImage::Format_Invalid || info.width <= 0 || info.height <= 0) {
        return {};
    }
    const Proc::IDataVideo& source = *frame;
    const PlaneTemplate<1> pixels = source.GetPlane(0);
    const int64_t rowLength = static_cast<int64_t>(info.width) * (QImage::toPixelFormat(format).bitsPerPixel() / 8);
    // A plane smaller than the frame's geometry cannot be shown.
    if (!pixels.GetData() || pixels.GetRowLength() < rowLength || pixels.GetRows() < info.height) {
        return {};
    }

    QImage image(info.width, info.height, format);
    if (image.isNull()) {
        throw std::bad_alloc();
    }
    if (format == QImage::Format_Indexed8) {
        if (source.GetPlaneCount() < 2) {
            return {};
        }
        const PlaneTemplate<1> palette = source.GetPlane(1);
        if (!palette.GetData() || palette.GetRowLength() < PaletteBytes || palette.GetRows() < 1) {
            return {};
        }
        image.setColorTable(ReadPalette(palette));
    }
    const auto length = static_cast<int32_t>(rowLength);
    Proc::CopyPlane(PlaneTemplate<1>(pixels.GetData(), pixels.GetStride(), length, info.height, 0, false),
                    PlaneTemplate<0>(image.bits(), image.bytesPerLine(), length, info.height, 0, false));
    return QPixmap::fromImage(std::move(image));
}

PixFmt FindPixelFormat(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
        return PIX_FMT_RGB24;
    case QImage::Format_BGR888:
        return PIX_FMT_BGR24;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
        return PIX_FMT_RGBA;
    case QImage::Format_ARGB32:
    case QImage::Format_RGB32:
        // Both hold 0xAARRGGBB words (RGB32 with 0xFF alpha): B, G, R, A on little-endian machines.
        return Lite::QtFormatOf(PIX_FMT_BGRA) == QImage::Format_ARGB32 ? PIX_FMT_BGRA : PIX_FMT_NONE;
    default:
        // Format_Indexed8 has PAL8's layout in plane 0, but a plane copy leaves the
        // colour table behind: such pictures go through 32-bit ARGB instead.
        return PIX_FMT_NONE;
    }
}

QString Utf8ToQString(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace Vexaro::Util
