#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

namespace PhotoUtilTool {

// Loads an image file through the library's loader. On failure the pixmap is
// null and reason says why: a missing file, or the loader's own record.
QPixmap LoadPicture(const QString& path, QString& reason);

// The pixmap as PNG bytes; empty when Qt cannot encode it.
QByteArray EncodePng(const QPixmap& pixmap);

// "WxH".
QString SizeText(const QPixmap& pixmap);

} // namespace PhotoUtilTool
