#pragma once

#include <framework/DataVideo.h>
#include <framework/FrameworkExport.h>
#include <framework/PixFmt.h>

#include <QImage>
#include <QPixmap>
#include <QString>
#include <boost/intrusive_ptr.hpp>
#include <string>

namespace Vexaro::Util {

// The framework's bridge from frames to Qt.
class VEXARO_FRAMEWORK_EXPORT ImageUtils
{
public:
    ImageUtils();
    // A null pixmap for an empty frame or a pixel format Qt has no layout for.
    QPixmap FrameToPixmap(const boost::intrusive_ptr<Proc::IDataVideo>& frame) const;
};

// The PixFmt whose memory layout equals the QImage format's, or PIX_FMT_NONE.
// Format_Indexed8 is not mapped: a frame's palette lives in a plane of its own,
// which a copy of the picture's pixels would leave empty.
VEXARO_FRAMEWORK_EXPORT PixFmt FindPixelFormat(QImage::Format format);

VEXARO_FRAMEWORK_EXPORT QString Utf8ToQString(const std::string& text);

} // namespace Vexaro::Util
