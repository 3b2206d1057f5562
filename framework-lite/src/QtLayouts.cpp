#include "QtLayouts.h"

#include <QtGlobal>

namespace Vexaro::Lite {

QImage::Format QtFormatOf(PixFmt format)
{
    switch (format) {
    case PIX_FMT_RGB24:
        return QImage::Format_RGB888;
    case PIX_FMT_BGR24:
        return QImage::Format_BGR888;
    case PIX_FMT_PAL8:
        return QImage::Format_Indexed8;
    case PIX_FMT_RGBA:
        return QImage::Format_RGBA8888;
    case PIX_FMT_BGRA:
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        // A 0xAARRGGBB word is B, G, R, A in memory only on a little-endian machine.
        return QImage::Format_ARGB32;
#else
        return QImage::Format_Invalid;
#endif
    default:
        return QImage::Format_Invalid;
    }
}

} // namespace Vexaro::Lite
