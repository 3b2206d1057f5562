#pragma once

// The clipboard readers shared by the probe and the paste.
//
// The clipboard's content belongs to another program, which may be slow,
// silent, dying or hostile. One ClipboardReader serves one probe or one paste:
// it asks for the format list once and decides every presence test from that
// list, reads data anew on every read (another program may replace the content
// between two reads), and stops asking an owner that left a request unanswered
// or made Qt throw. A missing clipboard object or QMimeData reads as empty.

#include <framework/DataVideo.h>

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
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

class ClipboardReader
{
public:
    // Takes the format list: the one question to the owner that every probe
    // and paste asks. An owner that does not answer it leaves the list empty,
    // and nothing more is asked of it.
    ClipboardReader();

    const QStringList& Formats() const { return m_formats; }
    // One verbose record per format name, escaped, at the formats' verbosity.
    void LogFormats() const;

    bool HasFormat(const QString& type) const;
    // True when some format name contains the fragment (case-sensitive).
    bool HasFormatContaining(const QString& fragment) const;
    bool HasUrls() const;
    // Qt's image data, as QMimeData::hasImage() decides it from the list.
    bool HasImage() const;

    // The type's bytes as a QByteArray variant; invalid when the type is absent
    // or its owner no longer answers (this request included).
    QVariant ReadData(const QString& type);
    // Qt's image data: this process's own value as it is, or another
    // program's picture decoded within the decode budget. Invalid when there is
    // none (logged as unsupported data), when it is over the budget (logged as
    // such) or when the owner no longer answers.
    QVariant ReadImage();
    QList<QUrl> ReadUrls();

    // False once a request went unanswered or a read threw.
    bool OwnerAnswers() const { return !m_ownerSilent; }

private:
    // Runs one read of the clipboard; an exception becomes one WARNING record
    // and ends all further reads.
    template <typename Read> auto Guarded(Read read) -> decltype(read());
    // Runs one request; an empty answer that took as long as Qt's wait for an
    // owner means nothing came, and ends all further requests.
    template <typename Read> auto Timed(Read read) -> decltype(read());
    QVariant ReadForeignImage();
    // Another program's bytes decoded within the budget; a refusal ends the reads of image data.
    QVariant DecodeForeign(const QByteArray& bytes);
    // Whether the list holds a type under which Qt reads another program's picture.
    bool HasImageReadType() const;

    QStringList m_formats;
    bool m_foreign = false;     // the content is another program's, served through the platform
    bool m_ownerSilent = false; // stop asking
    bool m_imageRefused = false;
};

// The verbose record that the clipboard holds no image data Qt can give.
void LogNoImageData();

// The path of a file on this machine, or empty. A file URL naming a host other
// than "localhost", or whose path begins with two slashes, names a network share
// on Windows: opening it would reach a server chosen by whatever program filled
// the clipboard, so it is not a local file.
QString LocalFilePath(const QUrl& url);
// A local regular file (after links) that the catalogue opens.
bool IsOpenableLocalFile(const QUrl& url);
// The file's frame; empty when the URL is not an openable local file, the file
// declares more pixels than the decode budget allows, or it does not load.
boost::intrusive_ptr<Proc::IDataVideo> LoadFrameFromUrl(const QUrl& url);

// An image value as a pixmap, as Qt's variant cast converts it; the value is
// consumed so that an image it alone holds becomes the pixmap without a copy.
QPixmap ImageValueToPixmap(QVariant&& value);

} // namespace Vexaro::PhotoUtil
