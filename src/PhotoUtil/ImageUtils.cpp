// QImage to frame. The only pixel work is the framework's plane copy; a picture
// is converted by Qt only when the framework has no format for its layout.

#include "PhotoUtil/ImageUtils.h"

#include "PhotoUtil/Log_p.h"

#include <framework/FrameInfo.h>
#include <framework/Plane.h>
#include <framework/QtImageUtils.h>

#include <cstdint>
#include <exception>

namespace Vexaro::PhotoUtil {

boost::intrusive_ptr<Proc::IDataVideo> ImageUtils::ImageToFrame(const QImage& image)
{
    try {
        // A shallow copy, read through a const reference so that taking its pixels never detaches.
        QImage copy = image;
        PixFmt format = Util::FindPixelFormat(copy.format());
        if (format == PIX_FMT_NONE) {
            copy = copy.convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly);
            format = Util::FindPixelFormat(copy.format());
            if (format == PIX_FMT_NONE) {
                Log::Error(Log::Sites::ColorspaceNotSupported, "Colorspace not supported");
                return {};
            }
        }
        const QImage& pixels = copy;
        const Conf::FrameInfo info{pixels.width(), pixels.height(), 1, 1};
        boost::intrusive_ptr<Proc::IDataVideo> frame = Proc::DataVideoFF::Create(format, info);
        // Qt keeps a row's bytes within an int, so the 64-bit product always fits back.
        const auto rowLength = static_cast<int32_t>(static_cast<int64_t>(pixels.depth()) * pixels.width() / 8);
        const uchar* bits = pixels.bits();
        if (!bits) {
            return {};
        }
        const Proc::Details::PlaneTemplate<0> destination = frame->GetPlane(0);
        const Proc::Details::PlaneTemplate<1> source(bits, static_cast<int64_t>(pixels.bytesPerLine()), rowLength,
                                                     pixels.height(), 0, false);
        Proc::CopyPlane(source, destination);
        return frame;
    } catch (const std::exception& error) {
        Log::Warning(Log::Sites::ImageToFrameStdException, error.what());
    } catch (...) {
        Log::Warning(Log::Sites::ImageToFrameUnknownError, "Unknown error on QImage to frame conversion");
    }
    return {};
}

} // namespace Vexaro::PhotoUtil
