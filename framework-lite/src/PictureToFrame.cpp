/*
 * Turns a decoded QImage into a frame in three steps: choose a pixel format, let Qt convert the
 * picture to it, then copy the rows into plane 0. The caller's frame is the target when it matches
 * the converted picture; otherwise a new one is created. Format and conversion failures throw
 * before any frame is written.
 */
#include "PictureToFrame.h"

#include "FrameFactory.h"
#include "QtLayouts.h"

#include <framework/Exception.h>
#include <framework/Plane.h>

#include <algorithm>
#include <boost/exception/info.hpp>

namespace Vexaro::Lite {
namespace {

using Proc::Details::PlaneTemplate;

bool HasAlpha(PixFmt format)
{
    return format == PIX_FMT_RGBA || format == PIX_FMT_BGRA;
}

// Indexed output would need a palette search; the decoders here always give packed pixels.
bool IsPacked(PixFmt format)
{
    return format != PIX_FMT_PAL8 && QtFormatOf(format) != QImage::Format_Invalid;
}

PixFmt ChooseFormat(const QImage& picture, const std::vector<PixFmt>& outputFormats, bool keepAlpha)
{
    const std::vector<PixFmt> offered = SupportedPixFmts();
    const bool needsAlpha = keepAlpha && picture.hasAlphaChannel();
    // List order is preference order. With {RGB24, BGRA}, both usable, a picture whose alpha must
    // be kept gets BGRA, and any other picture gets RGB24.
    for (PixFmt format : outputFormats) {
        if (IsPacked(format) && (!needsAlpha || HasAlpha(format)) &&
            std::find(offered.begin(), offered.end(), format) != offered.end()) {
            return format;
        }
    }
    throw Exception() << TagDescription("No output pixel format fits the picture");
}

bool Matches(const boost::intrusive_ptr<Proc::IDataVideo>& frame, PixFmt format, const QImage& picture)
{
    // A null frame counts as no match, so callers may pass one to ask for a new frame.
    if (!frame || frame->GetPixFmt() != format) {
        return false;
    }
    const Conf::FrameInfo info = frame->GetFrameInfo();
    return info.width == picture.width() && info.height == picture.height();
}

} // namespace

boost::intrusive_ptr<Proc::IDataVideo> PictureToFrame(const QImage& picture, const std::vector<PixFmt>& outputFormats,
                                                      bool keepAlpha,
                                                      const boost::intrusive_ptr<Proc::IDataVideo>& reuse)
{
    const PixFmt format = ChooseFormat(picture, outputFormats, keepAlpha);
    const QImage converted = picture.convertToFormat(QtFormatOf(format));
    if (converted.isNull()) {
        throw Exception() << TagDescription("Cannot convert the picture");
    }
    boost::intrusive_ptr<Proc::IDataVideo> frame = reuse;
    if (!Matches(frame, format, converted)) {
        frame = CreateFrame(format, Conf::FrameInfo{converted.width(), converted.height(), 1, 1});
    }
    // Pixel bytes only, without row padding: an RGB24 picture 10 pixels wide has 10 * (24 / 8) =
    // 30 bytes per row, while Qt may space rows 32 bytes apart. The stride is therefore passed
    // separately.
    const int32_t rowLength = converted.width() * (converted.depth() / 8);
    Proc::CopyPlane(
        PlaneTemplate<1>(converted.constBits(), converted.bytesPerLine(), rowLength, converted.height(), 0, false),
        frame->GetPlane(0));
    return frame;
}

} // namespace Vexaro::Lite
