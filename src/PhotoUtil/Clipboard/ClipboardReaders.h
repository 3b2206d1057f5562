#pragma once

// The clipboard readers shared by the probe and the paste. Each one reads the
// clipboard's current content anew (nothing is cached: another application may
// replace it between two reads) and treats a missing clipboard object or a
// missing QMimeData as an empty clipboard.

#include <framework/DataVideo.h>

#include <QList>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <boost/intrusive_ptr.hpp>

class QClipboard;
class QMimeData;

namespace Vexaro::PhotoUtil {

// The application's clipboard, or null when no Qt GUI application object exists.
QClipboard* ApplicationClipboard();
// The clipboard's current content, or null.
const QMimeData* CurrentClipboardContent();

// One verbose record per format name, at the formats' verbosity.
void LogClipboardFormats();
bool HasClipboardFormat(const QString& type);
// True when some format name contains the fragment (case-sensitive).
bool HasFormatContaining(const QString& fragment);
// The type's bytes as a QByteArray variant; invalid when the type is absent.
QVariant ReadClipboardData(const QString& type);
// Qt's image data; invalid (and logged) when there is none.
QVariant ReadClipboardImage();
QList<QUrl> ReadClipboardUrls();

// The path of a file on this machine, or empty. A file URL naming a host other
// than "localhost", or whose path begins with two slashes, names a network share
// on Windows: opening it would reach a server chosen by whatever program filled
// the clipboard, so it is not a local file.
QString LocalFilePath(const QUrl& url);
bool IsOpenableLocalFile(const QUrl& url);
// The file's frame; empty when the URL is not an openable local file or the file does not load.
boost::intrusive_ptr<Proc::IDataVideo> LoadFrameFromUrl(const QUrl& url);

// An image value as a pixmap, as Qt's variant cast converts it; the value is
// consumed so that an image it alone holds becomes the pixmap without a copy.
QPixmap ImageValueToPixmap(QVariant&& value);

} // namespace Vexaro::PhotoUtil
