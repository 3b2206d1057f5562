#pragma once

#include <PhotoUtil/PhotoUtilExport.h>
#include <framework/DataVideo.h>

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <boost/intrusive_ptr.hpp>

namespace Vexaro::PhotoUtil {

/// Image conversion between Qt and the media framework. Holds no data.
class PHOTOUTIL_EXPORT ImageUtils
{
public:
    // Hosts assign the class, as they did its earlier form: the exported copy
    // and move assignments stay, and only return the object (it holds no data).
    ImageUtils& operator=(const ImageUtils&) { return *this; }
    ImageUtils& operator=(ImageUtils&&) noexcept { return *this; }

    /// The picture as a new frame in its own layout (or 32-bit ARGB); empty on failure (logged).
    static boost::intrusive_ptr<Proc::IDataVideo> ImageToFrame(const QImage& image);
    /// The file decoded into a frame; empty when it cannot be read (one WARNING record).
    static boost::intrusive_ptr<Proc::IDataVideo> LoadFrame(const QString& path);
    /// LoadFrame then the framework's frame-to-pixmap conversion; null when nothing loads, and null
    /// without a QGuiApplication (one WARNING record; Qt itself ends a process that makes any pixmap,
    /// even a null one, before an application object exists).
    static QPixmap LoadPixmap(const QString& path);
    /// Encoded image bytes decoded into a pixmap; null when they decode to nothing, and null without
    /// a QGuiApplication as above.
    static QPixmap LoadPixmap(const QByteArray& bytes);
};

} // namespace Vexaro::PhotoUtil
